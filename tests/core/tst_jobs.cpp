#include "WindingDownJob.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {
// A job that ends at once.
class QuickJob : public Job
{
public:
    using Job::Job;

protected:
    Outcome run(QString *) override { return Outcome::Succeeded; }
};
} // namespace

// At exit the program stops the jobs that nobody owns and waits for them: no
// worker thread outlives what it reads.
class TestJobs : public QObject
{
    Q_OBJECT

private slots:
    void stopAllAndWaitReturnsOnceEveryThreadHasEnded_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one job") << 1;
        QTest::newRow("three jobs") << 3;
    }

    void stopAllAndWaitReturnsOnceEveryThreadHasEnded()
    {
        QFETCH(int, count);
        std::vector<QPointer<WindingDownJob>> jobs;
        std::vector<std::unique_ptr<QSignalSpy>> stopped;
        for (int i = 0; i < count; ++i) {
            auto *job = new WindingDownJob; // no owner, as the windows start theirs
            stopped.push_back(std::make_unique<QSignalSpy>(job, &Job::stopped));
            job->start();
            job->started.acquire();
            QVERIFY(job->isRunning());
            jobs.emplace_back(job);
        }

        Job::stopAllAndWait();

        for (const QPointer<WindingDownJob> &job : jobs) {
            QVERIFY(job);
            QVERIFY(job->ended.load());
            QVERIFY(!job->isRunning());
        }
        // The ends are still told, from the event loop, and the jobs go.
        for (int i = 0; i < count; ++i) {
            QTRY_COMPARE(stopped[size_t(i)]->count(), 1);
            QTRY_VERIFY(jobs[size_t(i)].isNull());
        }
    }

    void deletedJobsAreNoLongerWaitedFor()
    {
        // One deletes itself after its end, one is deleted by its owner.
        QPointer<QuickJob> ownless = new QuickJob;
        QSignalSpy succeeded(ownless.data(), &Job::succeeded);
        ownless->start();
        {
            QObject owner;
            auto *owned = new QuickJob(&owner);
            owned->start();
            // As an owner does before it deletes a job of its own.
            owned->wait();
        }
        QTRY_COMPARE(succeeded.count(), 1);
        QTRY_VERIFY(ownless.isNull());

        // Neither is touched again: a running job is still the only one stopped.
        QPointer<WindingDownJob> running = new WindingDownJob;
        running->start();
        running->started.acquire();
        Job::stopAllAndWait();
        QVERIFY(running->ended.load());
        QTRY_VERIFY(running.isNull());
    }
};

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
