#pragma once

#include "Job.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

// The latest job of one kind that its owner started, and only that one: starting a
// newer job, stop() or the owner's end stops the older one, whose results are then
// never heard of. Jobs get no parent: a job outlives an owner gone while it runs and
// ends on its own (deleting a running job from its owner would wait on the GUI
// thread); it holds its own share of what it reads and deletes itself when it ends.
template <class JobType> class LatestJob
{
public:
    LatestJob() = default;
    // Stops the job under way, if any.
    ~LatestJob() { stop(); }
    LatestJob(const LatestJob &) = delete;
    LatestJob &operator=(const LatestJob &) = delete;

    // Stops any older job and starts `job`, a new one without a parent. When it
    // succeeds, onSucceeded(job) is called; when it stops or fails on its own,
    // onEnded() (if set). Either is called once isRunning() is false again, never
    // for a job that stop() or a newer start() stopped, nor once this is gone.
    void start(JobType *job, std::function<void(JobType *)> onSucceeded, std::function<void()> onEnded = {})
    {
        follow(job, std::move(onSucceeded), std::move(onEnded));
        job->start();
    }
    // The same for a job its maker has just started, before the event loop has run
    // again (a job's end is told from there, so nothing of it is missed).
    void follow(JobType *job, std::function<void(JobType *)> onSucceeded, std::function<void()> onEnded = {})
    {
        stop();
        m_job = job;
        QObject::connect(job, &Job::succeeded, &m_context, [this, job, onSucceeded = std::move(onSucceeded)] {
            m_job = nullptr;
            onSucceeded(job);
        });
        const auto ended = [this, onEnded = std::move(onEnded)] {
            m_job = nullptr;
            if (onEnded)
                onEnded();
        };
        QObject::connect(job, &Job::stopped, &m_context, ended);
        QObject::connect(job, &Job::failed, &m_context, ended);
    }
    // Connects another signal of the job under way (its progress, say) to slot, a
    // connection that goes with the job as its ends do.
    template <class Signal, class Slot> void connect(Signal signal, Slot slot)
    {
        if (m_job)
            QObject::connect(m_job.data(), signal, &m_context, std::move(slot));
    }
    // Asks the job under way to stop and forgets it: it ends on its own and deletes
    // itself, and nothing of it is heard.
    void stop()
    {
        if (!m_job)
            return;
        QObject::disconnect(m_job, nullptr, &m_context, nullptr);
        m_job->requestStop();
        m_job = nullptr;
    }

    bool isRunning() const { return !m_job.isNull(); }
    // The job under way, null when none is.
    JobType *job() const { return m_job.data(); }

private:
    // The receiver of the job's signals: disconnecting it drops this job's calls
    // alone, and they go with this object.
    QObject m_context;
    QPointer<JobType> m_job;
};
