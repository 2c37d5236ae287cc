/*
 * Spreads work over threads in two ways. parallelFor() hands out chunk indices through an atomic
 * counter. BatchPipeline::run() moves slots through Free, Filled, Working and Ready states under
 * one mutex and condition variable. Both keep the first exception in FirstFailure and join every
 * helper thread, through the Helpers destructor or finish(), before rethrowing it. A thread that
 * cannot be started makes run() set quit and join the started ones before the error propagates.
 */
#include "ParallelWork.h"

#include "WorkControl.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

int workCores()
{
    // hardware_concurrency() returns 0 when it cannot tell, and the max turns that into 1.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

namespace {

// The first exception of any thread, kept to be thrown again by the caller.
class FirstFailure
{
public:
    void keep()
    {
        std::lock_guard lock(m_mutex);
        // Only the first exception is kept; later ones from other threads are dropped.
        if (!m_failure)
            m_failure = std::current_exception();
    }
    void rethrow() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::mutex m_mutex;
    std::exception_ptr m_failure;
};

// Starts up to `count` threads running run(); fewer when the system refuses more,
// as long as it gives at least `needed`. Joins them all when it goes.
class Helpers
{
public:
    ~Helpers() { join(); }
    template <class Run> void start(int count, int needed, Run run)
    {
        for (int i = 0; i < count; ++i) {
            try {
                m_threads.emplace_back(run);
            } catch (const std::system_error &) {
                // With needed 0, every refusal is accepted, since the calling thread can run the
                // work alone.
                if (int(m_threads.size()) >= needed)
                    return;
                throw;
            }
        }
    }
    void join()
    {
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    std::vector<std::thread> m_threads;
};

} // namespace

bool parallelFor(qsizetype count, qsizetype chunk, WorkControl *control,
                 const std::function<void(qsizetype begin, qsizetype end)> &work, LoopProgress progress)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    chunk = std::max<qsizetype>(chunk, 1);
    // Rounds up: count 10 with chunk 4 gives 3 chunks, [0,4), [4,8) and [8,10). A count of 0 or
    // below gives none.
    const qsizetype chunks = count > 0 ? (count - 1) / chunk + 1 : 0;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> done{0};
    std::atomic<bool> ended{false};
    FirstFailure failure;
    const auto run = [&](bool reporting) {
        // ended stops the other threads from taking chunks after a stop or an exception; a chunk
        // already running still finishes.
        while (!ended.load(std::memory_order_relaxed)) {
            if (control->stopRequested()) {
                ended = true;
                return;
            }
            // Each index is handed out once, and a thread that draws one past the last chunk just
            // ends.
            const qsizetype k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= chunks)
                return;
            const qsizetype begin = k * chunk;
            const qsizetype end = std::min(count, begin + chunk);
            try {
                work(begin, end);
            } catch (...) {
                failure.keep();
                ended = true;
                return;
            }
            // fetch_add returns the old value, so adding this chunk's size gives a total that
            // includes it.
            const qsizetype total = done.fetch_add(end - begin) + (end - begin);
            if (reporting)
                control->progress(total, count);
        }
    };
    const bool reporting = progress == LoopProgress::Reported;
    if (reporting)
        control->progress(0, count);
    {
        Helpers helpers;
        // Never more threads than chunks, so a single chunk starts no helper.
        const int threads = int(std::min<qsizetype>(workCores(), chunks));
        // Without helpers the calling thread does it all.
        helpers.start(threads - 1, 0, [&run] { run(false); });
        run(reporting);
    }
    failure.rethrow();
    // A stop or failure leaves done short of count. A negative count is compared as 0, so an empty
    // loop counts as complete.
    const bool complete = done.load() == std::max<qsizetype>(count, 0);
    if (reporting && complete)
        control->progress(count, count);
    return complete;
}

PipelineEnd BatchPipeline::run(int slotCount, int workers, WorkControl *control, const Stages &stages)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    // A zero or negative slot count still gives one slot, and negative workers mean no middle
    // stage.
    slotCount = std::max(slotCount, 1);
    workers = std::max(workers, 0);
    // A slot is free, filled (waiting for the middle stage), in the middle stage, or
    // ready to be consumed.
    enum class State { Free, Filled, Working, Ready };
    struct Slot
    {
        State state = State::Free;
        quint64 order = 0; // of filling
        bool last = false;
    };
    std::vector<Slot> slots(static_cast<size_t>(slotCount));
    std::deque<int> free;
    std::deque<int> filled;
    for (int slot = 0; slot < slotCount; ++slot)
        free.push_back(slot);
    std::mutex mutex;
    std::condition_variable changed;
    bool quit = false;     // the consumer is done: the others end at their next step
    bool producing = true; // more batches may be filled
    quint64 producedCount = 0;
    FirstFailure failure;
    // Used by the producer and the workers: it records the exception and sets quit, so every stage
    // ends at its next wait.
    const auto failed = [&] {
        failure.keep();
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        changed.notify_all();
    };

    const auto produce = [&] {
        for (;;) {
            int slot = -1;
            {
                std::unique_lock lock(mutex);
                // The producer waits for a slot that the consumer has freed, which keeps at most
                // slotCount batches under way.
                changed.wait(lock, [&] { return quit || !free.empty(); });
                if (quit)
                    break;
                slot = free.front();
                free.pop_front();
            }
            if (control->stopRequested())
                break;
            bool more = false;
            try {
                more = stages.produce(slot);
            } catch (...) {
                failed();
                break;
            }
            {
                std::lock_guard lock(mutex);
                Slot &filling = slots[size_t(slot)];
                // order lets the consumer take batches in fill order even when several workers
                // finish out of order. With no workers, a slot goes straight to Ready.
                filling.order = producedCount++;
                filling.last = !more;
                filling.state = workers > 0 ? State::Filled : State::Ready;
                if (workers > 0)
                    filled.push_back(slot);
            }
            changed.notify_all();
            if (!more)
                break;
        }
        {
            std::lock_guard lock(mutex);
            producing = false;
        }
        changed.notify_all();
    };

    const auto transform = [&] {
        for (;;) {
            int slot = -1;
            {
                std::unique_lock lock(mutex);
                // Waking on !producing lets the workers leave once the producer has ended and no
                // filled slot remains.
                changed.wait(lock, [&] { return quit || !filled.empty() || !producing; });
                if (quit || filled.empty())
                    return;
                slot = filled.front();
                filled.pop_front();
                slots[size_t(slot)].state = State::Working;
            }
            // A batch that will not be consumed needs no work.
            if (!control->stopRequested()) {
                try {
                    stages.transform(slot);
                } catch (...) {
                    failed();
                    return;
                }
            }
            {
                std::lock_guard lock(mutex);
                // A transform skipped for a stop still marks the slot Ready, so the consumer is
                // not left waiting and sees the stop itself.
                slots[size_t(slot)].state = State::Ready;
            }
            changed.notify_all();
        }
    };

    PipelineEnd end = PipelineEnd::Stopped;
    {
        Helpers helpers;
        const auto finish = [&] {
            {
                std::lock_guard lock(mutex);
                quit = true;
            }
            changed.notify_all();
            helpers.join();
        };
        try {
            // The producer must start. With workers above 0, at least one worker must start too. A
            // refusal leads to finish(), which joins whatever did start, before the error is
            // rethrown.
            helpers.start(1, 1, produce);
            helpers.start(workers, 1, transform);
        } catch (...) {
            finish();
            throw;
        }
        quint64 next = 0;
        for (;;) {
            int slot = -1;
            {
                std::unique_lock lock(mutex);
                const auto ready = [&] {
                    for (size_t s = 0; s < slots.size(); ++s) {
                        if (slots[s].state == State::Ready && slots[s].order == next)
                            return int(s);
                    }
                    return -1;
                };
                // Once nothing more comes without the last batch, the producer was
                // stopped or failed.
                changed.wait(lock, [&] {
                    slot = ready();
                    return quit || slot >= 0 || (!producing && next == producedCount);
                });
                if (slot < 0)
                    break;
            }
            if (control->stopRequested())
                break;
            try {
                const bool goOn = stages.consume(slot);
                // A batch that ends the pipeline is neither cleared nor freed.
                const bool last = slots[size_t(slot)].last;
                if (!goOn || last) {
                    // consume() returning false gives Ended even on the last batch; Done needs
                    // both goOn and last.
                    end = goOn ? PipelineEnd::Done : PipelineEnd::Ended;
                    break;
                }
                stages.clear(slot);
            } catch (...) {
                failure.keep();
                break;
            }
            {
                std::lock_guard lock(mutex);
                slots[size_t(slot)].state = State::Free;
                free.push_back(slot);
                ++next;
            }
            changed.notify_all();
        }
        // Sets quit and joins, so a producer waiting for a free slot or a worker waiting on filled
        // wakes and ends before run() returns.
        finish();
    }
    failure.rethrow();
    return end;
}
