#include "Job.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// The jobs started and not yet deleted.
struct StartedJobs
{
    QMutex mutex;
    std::vector<Job *> jobs;
};

StartedJobs &startedJobs()
{
    static StartedJobs started;
    return started;
}

// A few dozen reports a second keep a progress display moving without flooding
// the thread that shows it.
std::atomic<int> reportInterval{30};
} // namespace

Job::Job(Work work, QObject *parent) : QObject(parent), m_work(std::move(work)) {}

Job::~Job()
{
    if (m_thread) {
        requestStop();
        m_thread->wait();
        delete m_thread;
        StartedJobs &started = startedJobs();
        const QMutexLocker lock(&started.mutex);
        started.jobs.erase(std::find(started.jobs.begin(), started.jobs.end(), this));
    }
}

void Job::start()
{
    {
        StartedJobs &started = startedJobs();
        const QMutexLocker lock(&started.mutex);
        started.jobs.push_back(this);
    }
    m_thread = QThread::create([this] { m_outcome = m_work(*this, &m_message); });
    // Queued to the job's own thread, behind the progress reports sent before.
    connect(m_thread, &QThread::finished, this, &Job::finish);
    m_thread->start();
}

void Job::wait()
{
    if (m_thread)
        m_thread->wait();
}

bool Job::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}

void Job::stopAllAndWait()
{
    std::vector<Job *> jobs;
    {
        StartedJobs &started = startedJobs();
        const QMutexLocker lock(&started.mutex);
        jobs = started.jobs;
    }
    // All are asked first, so that they wind down side by side.
    for (Job *job : jobs)
        job->requestStop();
    for (Job *job : jobs)
        job->wait();
}

int Job::setReportInterval(int milliseconds)
{
    return reportInterval.exchange(milliseconds);
}

void Job::progress(qint64 done, qint64 total)
{
    if (m_sinceReport.isValid() && m_sinceReport.elapsed() < reportInterval.load(std::memory_order_relaxed) &&
        done < total)
        return;
    m_sinceReport.start();
    emit progressed(done, total);
}

void Job::finish()
{
    switch (m_outcome) {
    case Outcome::Succeeded:
        emit succeeded();
        break;
    case Outcome::Stopped:
        emit stopped();
        break;
    case Outcome::Failed:
        emit failed(m_message);
        break;
    }
    deleteLater();
}
