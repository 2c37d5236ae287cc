/*
 * Links a filling thread to a storing thread through a queue of copied row batches, one mutex and
 * one condition variable. strainsAdded() queues batches, and store() writes them in one
 * transaction. finish(), abandon() and close() set the decision or closed flag that both sides'
 * waits check. close() also empties the queue and wakes a blocked filler.
 */
#include "StoringPipe.h"

#include "WorkControl.h"

#include <chrono>

namespace {

// Batches queued at most: the reading waits rather than the memory grow.
constexpr size_t queuedBatches = 3;
// How often the storing thread, waiting for rows, looks at its stop flag.
constexpr std::chrono::milliseconds stopCheck(20);

} // namespace

void StoringPipe::strainsAdded(const HitSet &set, int first, int end, bool last)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed)
            return;
        // A first batch that is also the last, under WhenReadingGoesOn, is declined, and store()
        // then ends without writing.
        if (first == 0 && last && m_start == Start::WhenReadingGoesOn) {
            m_declined = true;
            m_closed = true;
            m_changed.notify_all();
            return;
        }
    }
    // Rows are copied outside the lock, and m_nextId is touched only by the filling thread.
    HitRows rows(m_nextId);
    for (int strain = first; strain < end; ++strain)
        rows.addStrain(set, strain);
    m_nextId = rows.nextId();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || m_queue.size() < queuedBatches; });
    if (m_closed)
        return;
    m_queue.push_back(Batch{std::move(rows), end});
    m_changed.notify_all();
}

bool StoringPipe::declined() const
{
    const std::lock_guard lock(m_mutex);
    return m_declined;
}

void StoringPipe::finish(int strains)
{
    const std::lock_guard lock(m_mutex);
    if (m_decision == Decision::None) {
        m_decision = Decision::Commit;
        m_strains = strains;
    }
    m_changed.notify_all();
}

void StoringPipe::abandon()
{
    const std::lock_guard lock(m_mutex);
    m_decision = Decision::Abandon;
    m_changed.notify_all();
}

void StoringPipe::close()
{
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    m_queue.clear();
    m_changed.notify_all();
}

StoringPipe::Outcome StoringPipe::store(sqlite3 *db, WorkControl &control)
{
    HitTableWriter writer(db);
    bool begun = false;
    bool failed = false;
    for (;;) {
        Batch batch;
        int strains = 0;
        {
            std::unique_lock lock(m_mutex);
            // The wait is timed because a stop request does not notify m_changed, so each wakeup
            // rechecks the stop.
            while (!control.stopRequested() && m_queue.empty() && m_decision == Decision::None && !m_declined)
                m_changed.wait_for(lock, stopCheck);
            if (control.stopRequested() || m_decision == Decision::Abandon || m_declined)
                break;
            if (m_queue.empty()) {
                // Everything read is written.
                lock.unlock();
                if (failed)
                    return Outcome::Failed;
                // When no rows came, begin() opens an empty transaction just so it can be
                // committed.
                if (!(begun || writer.begin()) || !writer.commit()) {
                    m_error = writer.errorText();
                    close();
                    return Outcome::Failed;
                }
                control.progress(m_strains, m_strains);
                return Outcome::Committed;
            }
            batch = std::move(m_queue.front());
            m_queue.pop_front();
            m_changed.notify_all();
            // Before finish(), strains is 0, so no progress is reported: no batch.end is below it.
            strains = m_decision == Decision::Commit ? m_strains : 0;
        }
        // After a failure, close() has cleared the queue and stopped the filler. The loop then
        // only waits for finish(), which returns Failed, or for abandon() or a stop, which return
        // Stopped.
        if (failed)
            continue;
        if (!begun) {
            // The transaction, and the write lock, from the first rows on.
            begun = writer.begin();
            failed = !begun;
        }
        if (!failed && !writer.write(batch.rows))
            failed = true;
        if (failed) {
            // Reported once the storing is asked for; meanwhile no lock is held and
            // the reading goes on alone.
            m_error = writer.errorText();
            writer.rollBack();
            close();
        } else if (batch.end < strains) {
            control.progress(batch.end, strains);
        }
    }
    writer.rollBack();
    close();
    return Outcome::Stopped;
}
