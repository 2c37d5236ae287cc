#pragma once

#include "OverSiteTable.h"
#include "TableJob.h"
#include "YearTable.h"

#include <memory>

class HitSet;

// Counts a hit set's sites year by year on a worker thread: its site table, then
// the year table over it.
class YearJob final : public TableJob<YearTable>
{
public:
    // hits keeps sites (HitSet::keepsSites()).
    explicit YearJob(std::shared_ptr<const HitSet> hits, QObject *parent = nullptr)
        : TableJob(
              [hits](WorkControl *control) { return overSiteTable(hits, control, YearTable::aggregate); },
              parent)
    {
    }
    // The table, once succeeded() came.
    std::shared_ptr<const YearTable> table() const { return result(); }
};
