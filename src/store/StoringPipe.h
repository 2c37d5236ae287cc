#pragma once

#include "FileScan.h"
#include "HitTableWriter.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>

class WorkControl;
struct sqlite3;

// Stores the hits of a reading while it goes on. The reading's filling thread hands
// over each batch of strains as it is added (HitSink): their rows are copied out of
// the set there and queued, a few batches at most. A storing thread meanwhile writes
// them into tempTable in one transaction (store()), which it commits once the
// reading is complete and the rows are wanted (finish()), and rolls back on
// abandon(), a stop or a failure.
class StoringPipe : public HitSink
{
public:
    // Whether a reading that ends within its first batch is stored too: with
    // nothing read after it to overlap, its storing may as well come afterwards.
    enum class Start { AtOnce, WhenReadingGoesOn };
    enum class Outcome { Committed, Stopped, Failed };

    explicit StoringPipe(Start start = Start::AtOnce) : m_start(start) {}

    // The filling thread: copies the rows and queues them, waiting while the queue
    // is full. Does nothing once the storing has given up.
    void strainsAdded(const HitSet &set, int first, int end, bool last) override;

    // Whether the pipe turned the reading down (a single batch with
    // WhenReadingGoesOn): it stores nothing, and store() ends at once.
    bool declined() const;
    // The reading is complete with that many strains: commit once their rows are
    // written. Called after the reading has ended, so no more rows come.
    void finish(int strains);
    // Roll back, or store nothing: the reading failed, stopped or was refused.
    void abandon();

    // The storing thread: runs the transaction on the connection, which the caller
    // holds throughout. The progress counts the strains written once finish() was
    // called; the last report, all of them, comes once committed. A stop is
    // noticed within a few tens of milliseconds and rolls back.
    Outcome store(sqlite3 *db, WorkControl &control);
    // SQLite's words for the failure, after Failed.
    QString errorText() const { return m_error; }

private:
    enum class Decision { None, Commit, Abandon };
    struct Batch
    {
        HitRows rows;
        int end; // the strains that the rows complete
    };
    // The storing side takes no more rows.
    void close();

    const Start m_start;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_queue;
    Decision m_decision = Decision::None;
    bool m_closed = false;
    bool m_declined = false;
    int m_strains = 0; // with finish()
    int m_nextId = 1;  // the filling thread's
    QString m_error;   // the storing thread's until it ends
};
