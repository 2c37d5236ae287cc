#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

class WorkControl;

// The two ways the analysis spreads work over the cores. Both start their threads
// when called and join every one of them before they return, whatever happens: no
// thread outlives the call, so the work may use whatever the caller holds on its
// stack. Both ask control (null: never stops) whether to stop, from any of their
// threads: WorkControl::stopRequested() must be safe to call from several threads
// at once, and a stop, once asked for, stays asked for. An exception thrown by the
// work stops the rest of it and is thrown again by the call, once its threads have
// ended.

// Whether parallelFor() reports its progress.
enum class LoopProgress { Silent, Reported };

// Runs work(begin, end) on the chunks [0, chunk), [chunk, 2 chunk), ... of [0, count),
// each once, on as many threads as there are cores and chunks (the calling thread is
// one of them). Threads take the next chunk as they finish one, so that uneven
// chunks spread evenly; chunks run in no particular order, and a chunk should be
// large enough that the work's set-up is small beside it. Every thread checks
// control before each chunk, so a stop ends the loop within a chunk per thread.
// Reported: the calling thread, and no other, tells control->progress(indices done,
// count): 0 first, then after each of its chunks, and count once every index is done.
// Returns true when every index was done, false when a stop came first.
bool parallelFor(qsizetype count, qsizetype chunk, WorkControl *control,
                 const std::function<void(qsizetype begin, qsizetype end)> &work,
                 LoopProgress progress = LoopProgress::Silent);

// How a pipeline ended.
enum class PipelineEnd {
    Done,    // the last batch was consumed
    Stopped, // control asked to stop first
    Ended    // consume() returned false
};

// Batches go round a fixed set of slots (the caller's, reused): a producer thread
// fills a free batch, `workers` threads of a middle stage work on filled ones, and
// the calling thread consumes them in the order they were filled, then clears each
// batch and frees it for the producer again. At most slots batches are under way,
// which bounds the memory however long the input.
//
// produce(slot) fills a cleared batch and returns whether more follow: the batch it
// filled goes on either way. transform(slot), when given, works on a filled batch;
// with one worker the batches pass it in their order, with more several at once.
// consume(slot) returns false to end the pipeline early. clear(slot) readies a batch
// for the next fill. A stop is checked before each batch is filled, transformed and
// consumed: a batch under way when it comes is not consumed.
class BatchPipeline
{
public:
    struct Stages
    {
        std::function<bool(int slot)> produce;
        std::function<void(int slot)> transform; // empty: no middle stage
        std::function<bool(int slot)> consume;
        std::function<void(int slot)> clear;
    };

    // slots: 1 or more; workers: 0 (no middle stage) or more.
    static PipelineEnd run(int slots, int workers, WorkControl *control, const Stages &stages);

    // The same over the caller's batches, which each have a clear(): Produce and
    // Consume take a Batch & and return bool, Transform takes a Batch &.
    template <class Batch, class Produce, class Transform, class Consume>
    static PipelineEnd run(std::vector<Batch> &batches, int workers, WorkControl *control, Produce produce,
                           Transform transform, Consume consume)
    {
        Stages stages;
        stages.produce = [&](int slot) { return produce(batches[size_t(slot)]); };
        if (workers > 0)
            stages.transform = [&](int slot) { transform(batches[size_t(slot)]); };
        stages.consume = [&](int slot) { return consume(batches[size_t(slot)]); };
        stages.clear = [&](int slot) { batches[size_t(slot)].clear(); };
        return run(int(batches.size()), workers, control, stages);
    }
};

// The number of cores the loops and the pipelines count on: 1 or more.
int workCores();
