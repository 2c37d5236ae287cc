#include "TableJob.h"
#include "WindingDownJob.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace {
// A job that ends at once.
class QuickJob : public Job
{
public:
    explicit QuickJob(QObject *parent = nullptr)
        : Job([](WorkControl &, QString *) { return Outcome::Succeeded; }, parent)
    {
    }
};

// Rows of a table of numbers: those at least `filter`, from `sorted` when given
// (else every row, the sort being `descending`), a stop checked before anything.
struct NumberRows
{
    std::vector<int> shown;
    std::shared_ptr<const std::vector<int>> sorted;

    static std::optional<NumberRows> arrange(const std::vector<int> &table, bool descending, int filter,
                                             std::shared_ptr<const std::vector<int>> sorted,
                                             WorkControl *control)
    {
        if (control->stopRequested())
            return std::nullopt;
        if (!sorted) {
            std::vector<int> rows;
            for (int row = 0; row < int(table.size()); ++row)
                rows.insert(descending ? rows.begin() : rows.end(), row);
            sorted = std::make_shared<const std::vector<int>>(std::move(rows));
        }
        NumberRows arranged;
        for (int row : *sorted) {
            if (table[size_t(row)] >= filter)
                arranged.shown.push_back(row);
        }
        arranged.sorted = std::move(sorted);
        return arranged;
    }
};
using NumberRowsJob = RowsJob<std::vector<int>, NumberRows, bool, int>;

// What a table job's computation shares with the test: it counts until asked to
// stop, then winds down and reads its input once more.
struct Counting
{
    QSemaphore started;
    std::atomic<bool> ended{false};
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
        QTest::addColumn<bool>("owned");
        QTest::newRow("one job") << 1 << false;
        QTest::newRow("three jobs") << 3 << false;
        // An owner still there at exit does not wait for its jobs by itself.
        QTest::newRow("three jobs with an owner") << 3 << true;
    }

    void stopAllAndWaitReturnsOnceEveryThreadHasEnded()
    {
        QFETCH(int, count);
        QFETCH(bool, owned);
        QObject owner;
        std::vector<QPointer<WindingDownJob>> jobs;
        std::vector<std::unique_ptr<QSignalSpy>> stopped;
        for (int i = 0; i < count; ++i) {
            // Without an owner, as the windows start theirs.
            auto *job = new WindingDownJob(owned ? &owner : nullptr);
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

    void aDeletedRunningJobIsStoppedAndWaitedFor_data()
    {
        QTest::addColumn<bool>("byParent");
        QTest::newRow("deleted itself") << false;
        QTest::newRow("deleted with its parent") << true;
    }

    // Whatever deletes a running job, the delete returns once its thread has ended,
    // and it needs no more than a stop: the work reads nothing the deletion took.
    void aDeletedRunningJobIsStoppedAndWaitedFor()
    {
        QFETCH(bool, byParent);
        auto owner = std::make_unique<QObject>();
        auto *job = new WindingDownJob(byParent ? owner.get() : nullptr);
        const std::shared_ptr<WindingDownJob::State> state = job->state;
        QSignalSpy ends(job, &Job::stopped);
        job->start();
        job->started.acquire();

        QElapsedTimer deleting;
        deleting.start();
        if (byParent)
            owner.reset();
        else
            delete job;

        QVERIFY(state->ended.load());
        // Asked to stop, it winds down (200 ms) rather than running on.
        QVERIFY(deleting.elapsed() < 5000);
        QCoreApplication::processEvents();
        QCOMPARE(ends.count(), 0);
        // Gone from the jobs the exit waits for.
        Job::stopAllAndWait();
    }

    // A table job's computation holds its own inputs: deleting the job while it runs
    // leaves them to the work until its end.
    void aDeletedTableJobsWorkKeepsItsInputs()
    {
        auto counting = std::make_shared<Counting>();
        auto input = std::make_shared<const std::vector<int>>(std::vector<int>{1, 2, 3});
        std::weak_ptr<const std::vector<int>> inputSeen = input;
        auto *job = new TableJob<int>([counting, input](WorkControl *control) -> std::optional<int> {
            counting->started.release();
            while (!control->stopRequested())
                QThread::msleep(1);
            QThread::msleep(100);
            const int sum = (*input)[0] + (*input)[1] + (*input)[2];
            counting->ended.store(sum == 6);
            return std::nullopt;
        });
        input.reset();
        job->start();
        counting->started.acquire();
        QVERIFY(!inputSeen.expired());

        delete job;

        QVERIFY(counting->ended.load());
        // Let go with the work, not before.
        QVERIFY(inputSeen.expired());
    }

    void aTableJobEndsAsItsComputationDoes_data()
    {
        QTest::addColumn<bool>("stopFirst");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("computes") << false << true;
        QTest::newRow("stopped before it starts") << true << false;
    }

    // The computation sees the job's stop flag, reports through it, and its table is
    // the job's result.
    void aTableJobEndsAsItsComputationDoes()
    {
        QFETCH(bool, stopFirst);
        QFETCH(bool, succeeds);
        auto *job = new TableJob<QString>([](WorkControl *control) -> std::optional<QString> {
            if (control->stopRequested())
                return std::nullopt;
            control->progress(3, 3);
            return QStringLiteral("table");
        });
        const QPointer<Job> guarded(job);
        QSignalSpy succeeded(job, &Job::succeeded);
        QSignalSpy stopped(job, &Job::stopped);
        QSignalSpy progressed(job, &Job::progressed);
        std::shared_ptr<const QString> table;
        connect(job, &Job::succeeded, this, [job, &table] { table = job->result(); });
        if (stopFirst)
            job->requestStop();
        job->start();

        QTRY_VERIFY(guarded.isNull());
        QCOMPARE(succeeded.count(), succeeds ? 1 : 0);
        QCOMPARE(stopped.count(), succeeds ? 0 : 1);
        QCOMPARE(progressed.count(), succeeds ? 1 : 0);
        if (succeeds) {
            QCOMPARE(progressed.at(0).at(0).toLongLong(), 3);
            QVERIFY(table);
            QCOMPARE(*table, QStringLiteral("table"));
        }
    }

    void aRowsJobArrangesWithWhatItWasGiven_data()
    {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("givenSorted");
        QTest::addColumn<std::vector<int>>("shown");
        // The table: 5, 1, 7, 3.
        QTest::newRow("ascending, all") << false << 0 << false << std::vector<int>{0, 1, 2, 3};
        QTest::newRow("descending, at least 3") << true << 3 << false << std::vector<int>{3, 2, 0};
        // Rows already sorted are taken as they are: no sort again.
        QTest::newRow("given sorted, at least 4") << false << 4 << true << std::vector<int>{2, 0};
    }

    void aRowsJobArrangesWithWhatItWasGiven()
    {
        QFETCH(bool, descending);
        QFETCH(int, filter);
        QFETCH(bool, givenSorted);
        QFETCH(std::vector<int>, shown);
        const auto table = std::make_shared<const std::vector<int>>(std::vector<int>{5, 1, 7, 3});
        const auto sorted =
            givenSorted ? std::make_shared<const std::vector<int>>(std::vector<int>{2, 0, 3, 1}) : nullptr;
        auto *job = new NumberRowsJob(table, descending, filter, sorted);
        QCOMPARE(job->table(), table);
        QCOMPARE(job->sort(), descending);
        QCOMPARE(job->filter(), filter);
        std::vector<int> arranged;
        std::shared_ptr<const std::vector<int>> sortedAfter;
        connect(job, &Job::succeeded, this, [job, &arranged, &sortedAfter] {
            // The rows are the taker's to move from.
            NumberRows &rows = job->rows();
            arranged = std::move(rows.shown);
            sortedAfter = std::move(rows.sorted);
            QVERIFY(rows.shown.empty());
        });
        job->start();

        QTRY_VERIFY(sortedAfter);
        QCOMPARE(arranged, shown);
        if (givenSorted)
            QCOMPARE(sortedAfter, sorted);
        else
            QCOMPARE(sortedAfter->size(), size_t(4));
    }
};

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
