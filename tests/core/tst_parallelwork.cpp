/*
 * Exercises parallelFor, which splits a count of indices into chunks run on several threads, and
 * BatchPipeline::run, which passes a fixed set of batch slots through a producer, a middle stage
 * and a consumer. The loop tests expect each index to be visited once, in well-formed chunks, with
 * progress reported only from the calling thread and never falling. A WorkControl whose
 * stopRequested says yes ends the work early, and an exception thrown on any thread or stage
 * reaches the caller. The pipeline tests expect batches to be consumed in production order even
 * when workers finish them out of order, each slot to reach the producer empty, and no more
 * batches in use than there are slots.
 */
#include "ParallelWork.h"
#include "StopAfterChecks.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Records what parallelFor() tells of its progress, from whichever thread.
class ProgressLog : public WorkControl
{
public:
    // May be called from any thread, so each report and its thread id are pushed under one lock,
    // keeping the two vectors the same length and in step.
    void progress(qint64 done, qint64 total) override
    {
        std::lock_guard lock(mutex);
        reports.push_back({done, total});
        threads.push_back(std::this_thread::get_id());
    }
    // Never asks to stop, so the loop runs to its end.
    bool stopRequested() const override { return false; }

    std::mutex mutex;
    std::vector<std::pair<qint64, qint64>> reports;
    std::vector<std::thread::id> threads;
};

// A pipeline's batch: a few numbers, each squared by the middle stage.
struct Numbers
{
    std::vector<int> values;
    std::vector<int> squares;
    // Empties both vectors so a slot can be filled afresh; batchesInOrder counts any batch that
    // reaches the producer not empty.
    void clear()
    {
        values.clear();
        squares.clear();
    }
};

// Spends a little time, more for some numbers than others, so that the batches of a
// parallel middle stage finish out of their order.
void busyFor(int n)
{
    // Unsigned: the sum may wrap, which it is free to do.
    volatile unsigned sink = 0;
    // Takes (n % 5) x 20000 steps: none for multiples of 5 and 80000 when n % 5 is 4. The volatile
    // store keeps the loop from being dropped as having no effect.
    for (int i = 0; i < (n % 5) * 20000; ++i)
        sink = sink + unsigned(i);
}

} // namespace

// The parallel loop and the batch pipeline: every index and every batch once, the
// pipeline's order kept, and a stop or a failure ending the work early.
class TestParallelWork : public QObject
{
    Q_OBJECT

private slots:
    void everyIndexOnce_data()
    {
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<qsizetype>("chunk");
        // Zero indices: the loop must still succeed and report 0 of 0 at the start and the end.
        QTest::addRow("no index") << qsizetype(0) << qsizetype(4);
        QTest::addRow("one index") << qsizetype(1) << qsizetype(1);
        QTest::addRow("a chunk larger than the count") << qsizetype(3) << qsizetype(100);
        // 1000 / 7 makes 143 chunks, the last holding the 6 indices from 994.
        QTest::addRow("more chunks than cores") << qsizetype(1000) << qsizetype(7);
        QTest::addRow("a chunk an index") << qsizetype(257) << qsizetype(1);
    }
    void everyIndexOnce()
    {
        QFETCH(qsizetype, count);
        QFETCH(qsizetype, chunk);
        // Atomic counters, because chunks on different threads increment them at the same time.
        std::vector<std::atomic<int>> visits(static_cast<size_t>(count));
        std::atomic<int> badChunks{0};
        ProgressLog log;
        const bool done = parallelFor(
            count, chunk, &log,
            [&](qsizetype begin, qsizetype end) {
                // A chunk is well formed only if it starts on a multiple of chunk, is not empty,
                // holds at most chunk indices and ends within count; with count 3 and chunk 100
                // only [0, 3) passes.
                if (begin % chunk != 0 || end - begin > chunk || end > count || begin >= end)
                    ++badChunks;
                for (qsizetype i = begin; i < end; ++i)
                    ++visits[size_t(i)];
            },
            LoopProgress::Reported);
        QVERIFY(done);
        QCOMPARE(badChunks.load(), 0);
        for (qsizetype i = 0; i < count; ++i)
            QCOMPARE(visits[size_t(i)].load(), 1);
        // From the calling thread only, rising from 0 to the count.
        QVERIFY(log.reports.size() >= 2);
        QCOMPARE(log.reports.front(), std::make_pair(qint64(0), qint64(count)));
        QCOMPARE(log.reports.back(), std::make_pair(qint64(count), qint64(count)));
        for (size_t i = 0; i < log.reports.size(); ++i) {
            QCOMPARE(log.threads[i], std::this_thread::get_id());
            if (i > 0)
                QVERIFY(log.reports[i].first >= log.reports[i - 1].first);
        }
    }

    // Each thread asks before each chunk: once the answer is yes no chunk starts,
    // so no more chunks run than checks were answered no.
    void stopEndsTheLoop_data()
    {
        QTest::addColumn<int>("allowed");
        // With 0 allowed, the first check already says stop, so no chunk may run.
        QTest::addRow("before anything") << 0;
        QTest::addRow("after a few chunks") << 5;
    }
    void stopEndsTheLoop()
    {
        QFETCH(int, allowed);
        // 100000 indices in chunks of 10 make 10000 chunks, far more than either row allows, so
        // only the stop can end the loop, and done must be false.
        constexpr qsizetype count = 100000;
        StopAfterChecks stop(allowed);
        std::atomic<int> chunks{0};
        const bool done = parallelFor(count, 10, &stop, [&](qsizetype, qsizetype) { ++chunks; });
        QVERIFY(!done);
        QVERIFY(chunks.load() <= allowed);
        // Each thread stops at its first yes.
        QVERIFY(stop.asked() <= allowed + workCores());
    }

    void failureIsThrownAgain()
    {
        // With chunks of one index, the chunk beginning at 3 throws on some worker, and the
        // runtime_error must come out of parallelFor on the calling thread, even with no
        // WorkControl.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 parallelFor(1000, 1, nullptr, [](qsizetype begin, qsizetype) {
                                     if (begin == 3)
                                         throw std::runtime_error("chunk 3");
                                 }));
    }

    void batchesInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("workers");
        QTest::addRow("no number") << 0 << 3 << 2;
        QTest::addRow("one number") << 1 << 3 << 2;
        // With no workers there is no middle stage: batches go from producer to consumer and
        // squares stays empty.
        QTest::addRow("no middle stage") << 200 << 3 << 0;
        QTest::addRow("one slot") << 50 << 1 << 1;
        QTest::addRow("one worker") << 200 << 4 << 1;
        // Five workers share three slots, so at most three batches exist at once and some workers
        // must wait.
        QTest::addRow("more workers than slots") << 200 << 3 << 5;
        QTest::addRow("several workers") << 500 << 6 << 4;
    }
    void batchesInOrder()
    {
        QFETCH(int, count);
        QFETCH(int, slotCount);
        QFETCH(int, workers);
        // Three numbers per batch: 200 numbers make 66 full batches and a 67th holding 198 and
        // 199.
        constexpr int perBatch = 3;
        // The only slots the pipeline gets, so mostInUse may never exceed slotCount.
        std::vector<Numbers> batches(static_cast<size_t>(slotCount));
        int next = 0;
        std::atomic<int> inUse{0};
        std::atomic<int> mostInUse{0};
        std::atomic<int> unclean{0};
        std::vector<int> consumed;
        std::vector<int> squares;
        const PipelineEnd end = BatchPipeline::run(
            batches, workers, nullptr,
            [&](Numbers &batch) {
                if (!batch.values.empty() || !batch.squares.empty())
                    ++unclean;
                const int now = ++inUse;
                mostInUse = std::max(mostInUse.load(), now);
                for (int i = 0; i < perBatch && next < count; ++i)
                    batch.values.push_back(next++);
                // Returns false once the last number is taken, so the batch holding it ends
                // production; with count 1, the one batch {0} returns false.
                return next < count;
            },
            [](Numbers &batch) {
                for (int value : batch.values) {
                    busyFor(value);
                    batch.squares.push_back(value * value);
                }
            },
            [&](Numbers &batch) {
                // Appending in call order, so consumed reads 0, 1, 2 and so on only if the
                // consumer sees batches in the order they were produced.
                consumed.insert(consumed.end(), batch.values.begin(), batch.values.end());
                squares.insert(squares.end(), batch.squares.begin(), batch.squares.end());
                // Decremented here, so a slot counts as in use from production to consumption.
                --inUse;
                return true;
            });
        QCOMPARE(end, PipelineEnd::Done);
        QCOMPARE(unclean.load(), 0);
        QVERIFY(mostInUse.load() <= slotCount);
        QCOMPARE(int(consumed.size()), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(consumed[size_t(i)], i);
            if (workers > 0)
                QCOMPARE(squares[size_t(i)], i * i);
        }
        if (workers == 0)
            QVERIFY(squares.empty());
    }

    // The producer never ends on its own: only a stop, or the consumer, ends the
    // pipeline, and the batches consumed are the first ones, in order.
    void pipelineEndsEarly_data()
    {
        QTest::addColumn<int>("allowed");
        QTest::addColumn<int>("refuseAt");
        QTest::addRow("stop before anything") << 0 << -1;
        QTest::addRow("stop after a few checks") << 12 << -1;
        QTest::addRow("the consumer refuses batch 5") << 0 << 5;
    }
    void pipelineEndsEarly()
    {
        QFETCH(int, allowed);
        QFETCH(int, refuseAt);
        // A consumer row gets a stop that 2^30 checks will not reach, so only the refusal ends it;
        // the other rows stop after allowed checks.
        StopAfterChecks stop(refuseAt >= 0 ? 1 << 30 : allowed);
        // Four slots and two workers, and each batch holds one number, so batch k holds k.
        std::vector<Numbers> batches(4);
        int next = 0;
        std::vector<int> consumed;
        const PipelineEnd end = BatchPipeline::run(
            batches, 2, &stop,
            [&next](Numbers &batch) {
                batch.values.push_back(next++);
                return true;
            },
            [](Numbers &batch) { batch.squares.push_back(batch.values.front() * batch.values.front()); },
            [&](Numbers &batch) {
                // Refuses before recording, so for refuseAt 5 exactly 0 to 4 are consumed and the
                // pipeline ends as Ended.
                if (batch.values.front() == refuseAt)
                    return false;
                consumed.push_back(batch.values.front());
                return true;
            });
        QCOMPARE(end, refuseAt >= 0 ? PipelineEnd::Ended : PipelineEnd::Stopped);
        if (refuseAt >= 0)
            QCOMPARE(int(consumed.size()), refuseAt);
        else
            QVERIFY(int(consumed.size()) <= allowed);
        for (size_t i = 0; i < consumed.size(); ++i)
            QCOMPARE(consumed[i], int(i));
    }

    void pipelineFailureIsThrownAgain_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addRow("producer") << 0;
        QTest::addRow("middle stage") << 1;
        QTest::addRow("consumer") << 2;
    }
    void pipelineFailureIsThrownAgain()
    {
        QFETCH(int, stage);
        // Three slots, so batch 7 comes only after slots have been reused.
        std::vector<Numbers> batches(3);
        int next = 0;
        // Throws only in the chosen stage and only for the batch holding 7, so the other stages
        // run normally until then.
        const auto failAt = [stage](int at, const Numbers &batch) {
            if (at == stage && batch.values.front() == 7)
                throw std::runtime_error("batch 7");
        };
        // No stop control, and a producer and consumer that always return true: the exception is
        // the only way out of run here.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, BatchPipeline::run(
                                                         batches, 2, nullptr,
                                                         [&](Numbers &batch) {
                                                             batch.values.push_back(next++);
                                                             failAt(0, batch);
                                                             return true;
                                                         },
                                                         [&](Numbers &batch) { failAt(1, batch); },
                                                         [&](Numbers &batch) {
                                                             failAt(2, batch);
                                                             return true;
                                                         }));
    }
};

QTEST_GUILESS_MAIN(TestParallelWork)
#include "tst_parallelwork.moc"
