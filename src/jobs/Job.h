#pragma once

#include "WorkControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

class QThread;

// Long work on a worker thread: a job runs once, reports its progress a few dozen
// times a second, and ends with exactly one of succeeded(), stopped() or failed().
// Its loops check the stop flag that requestStop() sets. The job lives in the
// thread that made it. Its end is told there, from the event loop, once the worker
// thread has ended and after every progress report: whoever started the job can
// still connect to it before returning to the event loop, however short the work.
// Then the job deletes itself.
//
// Every started job is known until it is deleted, so that the program's exit can
// stop and wait for those that nobody owns (stopAllAndWait()).
//
// The work is a function the job holds, not a part of a subclass: whatever the
// thread reads or writes belongs to that function (a share of it, say), and the job
// lets go of it only once the thread has ended. So a job may be deleted at any time,
// by its parent as well: a subclass part gone first takes nothing from the thread.
class Job : public QObject, public WorkControl
{
    Q_OBJECT

public:
    enum class Outcome { Succeeded, Stopped, Failed };
    // The work itself, on the worker thread. It checks control's stop flag and
    // reports its progress there; on Failed, *message says why.
    using Work = std::function<Outcome(WorkControl &control, QString *message)>;

    explicit Job(Work work, QObject *parent = nullptr);
    // Asks a worker thread that is still running to stop and waits until it has
    // ended: a job deleted while it runs tells no end.
    ~Job() override;

    // Starts the work on a thread of its own.
    void start();
    // Waits until the worker thread has ended (the owner's last moment).
    void wait();
    // Whether the worker thread has been started and has not ended yet.
    bool isRunning() const;
    // Asks every started job that is not yet deleted to stop, then waits until
    // each worker thread has ended. Their end signals follow from the event loop,
    // if it runs again. Called from the thread that made the jobs (which alone
    // deletes them), at exit: no worker thread outlives what it reads.
    static void stopAllAndWait();
    // Asks the work to stop at its next check; safe from any thread.
    void requestStop() { m_stop.store(true, std::memory_order_relaxed); }
    bool stopRequested() const override { return m_stop.load(std::memory_order_relaxed); }
    void progress(qint64 done, qint64 total) override;
    // Test seam: the least time between two reports of a job's progress, in
    // milliseconds; 0 reports every call, so that a test can meet each step.
    // Returns the interval before.
    static int setReportInterval(int milliseconds);

signals:
    void progressed(qint64 done, qint64 total);
    void succeeded();
    void stopped();
    void failed(const QString &message);

private:
    void finish();

    Work m_work;

    std::atomic<bool> m_stop{false};
    QElapsedTimer m_sinceReport;
    QThread *m_thread = nullptr; // owned
    // Set by the worker thread; read once it has ended.
    Outcome m_outcome = Outcome::Failed;
    QString m_message;
};
