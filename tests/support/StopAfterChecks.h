#pragma once

#include "WorkControl.h"

#include <atomic>

// Asks to stop from the check after the `allowed`th on, and counts every check: the
// parallel loops and pipelines ask from each of their threads, so it is safe to
// ask from several at once.
class StopAfterChecks : public WorkControl
{
public:
    explicit StopAfterChecks(int allowed) : m_allowed(allowed) {}
    void progress(qint64, qint64) override {}
    bool stopRequested() const override { return m_asked.fetch_add(1) >= m_allowed; }
    int asked() const { return m_asked.load(); }

private:
    const int m_allowed;
    mutable std::atomic<int> m_asked{0};
};
