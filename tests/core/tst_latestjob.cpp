#include "LatestJob.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// A job that waits until the test lets it go, notes whether it was asked to stop,
// reports its progress once and ends as told: a job's outcome does not depend on
// the stop, so that only the owner can drop what it tells.
struct Gate
{
    QSemaphore open;
    std::atomic<bool> askedToStop{false};
};

Job *gatedJob(Gate &gate, Job::Outcome outcome = Job::Outcome::Succeeded)
{
    return new Job([&gate, outcome](WorkControl &control, QString *message) {
        gate.open.acquire();
        gate.askedToStop = control.stopRequested();
        control.progress(1, 1);
        *message = QStringLiteral("failed as told");
        return outcome;
    });
}

// What an owner heard of its jobs.
struct Heard
{
    int succeeded = 0;
    int ended = 0;
    Job *lastSucceeded = nullptr;
    bool runningWhenTold = false;
};

} // namespace

// Only the latest job an owner started is heard of: an older one, one stopped and
// one whose owner is gone end on their own, unheard.
class TestLatestJob : public QObject
{
    Q_OBJECT

private slots:
    void olderJobIsDropped()
    {
        Gate olderGate;
        Gate newerGate;
        Heard heard;
        LatestJob<Job> latest;
        Job *older = gatedJob(olderGate);
        const QPointer<Job> olderAlive(older);
        latest.start(
            older,
            [&heard](Job *job) {
                ++heard.succeeded;
                heard.lastSucceeded = job;
            },
            [&heard] { ++heard.ended; });
        Job *newer = gatedJob(newerGate);
        const QPointer<Job> newerAlive(newer);
        latest.start(
            newer,
            [&heard](Job *job) {
                ++heard.succeeded;
                heard.lastSucceeded = job;
            },
            [&heard] { ++heard.ended; });
        QCOMPARE(latest.job(), newer);
        // The older one ends last, and succeeds all the same.
        newerGate.open.release();
        QTRY_VERIFY(newerAlive.isNull());
        olderGate.open.release();
        QTRY_VERIFY(olderAlive.isNull());
        QVERIFY(olderGate.askedToStop);
        QVERIFY(!newerGate.askedToStop);
        QCOMPARE(heard.succeeded, 1);
        QCOMPARE(heard.lastSucceeded, newer);
        QCOMPARE(heard.ended, 0);
        QVERIFY(!latest.isRunning());
    }

    void endOnItsOwnIsHeard_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::addRow("stopped") << false;
        QTest::addRow("failed") << true;
    }
    void endOnItsOwnIsHeard()
    {
        QFETCH(bool, failing);
        Gate gate;
        Heard heard;
        LatestJob<Job> latest;
        Job *job = gatedJob(gate, failing ? Job::Outcome::Failed : Job::Outcome::Stopped);
        const QPointer<Job> alive(job);
        latest.start(
            job, [&heard](Job *) { ++heard.succeeded; },
            [&heard, &latest] {
                ++heard.ended;
                heard.runningWhenTold = latest.isRunning();
            });
        QVERIFY(latest.isRunning());
        gate.open.release();
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(heard.ended, 1);
        QCOMPARE(heard.succeeded, 0);
        QVERIFY(!heard.runningWhenTold);
    }

    // A job stopped, or whose owner went, is asked to stop and is heard of no more,
    // its progress neither.
    void stoppedJobIsUnheard_data()
    {
        QTest::addColumn<bool>("ownerGoes");
        QTest::addRow("stop()") << false;
        QTest::addRow("the owner goes") << true;
    }
    void stoppedJobIsUnheard()
    {
        QFETCH(bool, ownerGoes);
        Gate gate;
        Heard heard;
        int progressed = 0;
        auto latest = std::make_unique<LatestJob<Job>>();
        Job *job = gatedJob(gate);
        const QPointer<Job> alive(job);
        latest->start(
            job, [&heard](Job *) { ++heard.succeeded; }, [&heard] { ++heard.ended; });
        latest->connect(&Job::progressed, [&progressed](qint64, qint64) { ++progressed; });
        if (ownerGoes) {
            latest.reset();
        } else {
            latest->stop();
            QVERIFY(!latest->isRunning());
            QCOMPARE(latest->job(), nullptr);
        }
        gate.open.release();
        QTRY_VERIFY(alive.isNull());
        QVERIFY(gate.askedToStop);
        QCOMPARE(heard.succeeded, 0);
        QCOMPARE(heard.ended, 0);
        QCOMPARE(progressed, 0);
    }

    // A job its maker started, then handed over, is heard of as one started here,
    // its progress too.
    void followedJobIsHeard()
    {
        Gate gate;
        Heard heard;
        int progressed = 0;
        LatestJob<Job> latest;
        Job *job = gatedJob(gate);
        const QPointer<Job> alive(job);
        job->start();
        latest.follow(job, [&heard](Job *done) {
            ++heard.succeeded;
            heard.lastSucceeded = done;
        });
        latest.connect(&Job::progressed, [&progressed](qint64, qint64) { ++progressed; });
        gate.open.release();
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(heard.succeeded, 1);
        QCOMPARE(heard.lastSucceeded, job);
        QCOMPARE(progressed, 1);
        QVERIFY(!latest.isRunning());
    }
};

QTEST_GUILESS_MAIN(TestLatestJob)
#include "tst_latestjob.moc"
