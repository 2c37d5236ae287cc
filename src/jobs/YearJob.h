#pragma once

#include "Job.h"
#include "YearTable.h"

#include <memory>

class HitSet;

// Counts a hit set's sites year by year on a worker thread: its site table, then
// the year table over it.
class YearJob : public Job
{
    Q_OBJECT

public:
    // hits keeps sites (HitSet::keepsSites()).
    explicit YearJob(std::shared_ptr<const HitSet> hits, QObject *parent = nullptr);
    // The table, once succeeded() came.
    std::shared_ptr<const YearTable> table() const { return m_table; }

protected:
    Outcome run(QString *message) override;

private:
    std::shared_ptr<const HitSet> m_hits;
    std::shared_ptr<const YearTable> m_table;
};
