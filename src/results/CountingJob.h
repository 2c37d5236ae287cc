#pragma once

#include "Job.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

// The latest count a window started, and only that one: starting a newer count or
// stopping stops the older one, whose results are then never shown. Jobs get no
// parent: a job outlives a window closed while it counts and ends on its own
// (deleting a running job from its owner would wait on the GUI thread); it holds
// its own share of what it counts and deletes itself when it ends.
template <class JobType> class CountingJob
{
public:
    CountingJob() = default;
    // Stops the count under way, if any.
    ~CountingJob() { stop(); }
    CountingJob(const CountingJob &) = delete;
    CountingJob &operator=(const CountingJob &) = delete;

    // Stops any older count and starts `job`, a new one without a parent. When it
    // succeeds, onSucceeded(job) is called; when it stops or fails on its own,
    // onEnded() (if set). Either is called once isRunning() is false again, never
    // for a job that stop() or a newer start() stopped, nor once this is gone.
    void start(JobType *job, std::function<void(JobType *)> onSucceeded, std::function<void()> onEnded)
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
        job->start();
    }
    // Asks the count under way to stop and forgets it: it ends on its own and
    // deletes itself, and nothing of it is shown.
    void stop()
    {
        if (!m_job)
            return;
        QObject::disconnect(m_job, nullptr, &m_context, nullptr);
        m_job->requestStop();
        m_job = nullptr;
    }

    bool isRunning() const { return !m_job.isNull(); }
    // The count under way, null when none is.
    JobType *job() const { return m_job.data(); }

private:
    // The receiver of the job's ends: disconnecting it drops this count's calls
    // alone, and they go with this object.
    QObject m_context;
    QPointer<JobType> m_job;
};
