#include "Job.h"

#include <QThread>

Job::Job(QObject *parent) : QObject(parent) {}

Job::~Job()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void Job::start()
{
    m_thread = QThread::create([this] { m_outcome = run(&m_message); });
    // Queued to the job's own thread, behind the progress reports sent before.
    connect(m_thread, &QThread::finished, this, &Job::finish);
    m_thread->start();
}

void Job::wait()
{
    if (m_thread)
        m_thread->wait();
}

void Job::progress(qint64 done, qint64 total)
{
    // A few dozen reports a second keep a progress display moving without
    // flooding the thread that shows it.
    if (m_sinceReport.isValid() && m_sinceReport.elapsed() < 30 && done < total)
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
