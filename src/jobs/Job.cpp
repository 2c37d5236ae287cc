#include "Job.h"

#include <QThread>

Job::Job(QObject *parent) : QObject(parent) {}

Job::~Job() = default;

void Job::start()
{
    m_thread = QThread::create([this] { work(); });
    // The job goes once the thread has ended: its last signals are queued before.
    connect(m_thread, &QThread::finished, this, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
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

void Job::work()
{
    QString message;
    switch (run(&message)) {
    case Outcome::Succeeded:
        emit succeeded();
        break;
    case Outcome::Stopped:
        emit stopped();
        break;
    case Outcome::Failed:
        emit failed(message);
        break;
    }
}
