#pragma once

#include "WorkControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>

class QThread;

// Long work on a worker thread: a job runs once, reports its progress a few dozen
// times a second, and ends with exactly one of succeeded(), stopped() or failed().
// Its loops check the stop flag that requestStop() sets. The job lives in the
// thread that made it and deletes itself once its worker thread has ended, after
// every signal it sent has been delivered there.
class Job : public QObject, public WorkControl
{
    Q_OBJECT

public:
    explicit Job(QObject *parent = nullptr);
    ~Job() override;

    // Starts the work on a thread of its own.
    void start();
    // Waits until the worker thread has ended (the owner's last moment).
    void wait();
    // Asks the work to stop at its next check; safe from any thread.
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
    bool stopRequested() const override { return m_stop.load(std::memory_order_relaxed); }
    void progress(qint64 done, qint64 total) override;

signals:
    void progressed(qint64 done, qint64 total);
    void succeeded();
    void stopped();
    void failed(const QString &message);

protected:
    enum class Outcome { Succeeded, Stopped, Failed };
    // The work itself, on the worker thread. On Failed, *message says why.
    virtual Outcome run(QString *message) = 0;

private:
    void work();

    std::atomic<bool> m_stop{false};
    QElapsedTimer m_sinceReport;
    QThread *m_thread = nullptr;
};
