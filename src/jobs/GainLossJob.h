#pragma once

#include "GainLossTable.h"
#include "TableJob.h"

#include <memory>

// Compares every strain of a hit set with a reference on a worker thread.
class GainLossJob final : public TableJob<GainLossTable>
{
public:
    // hits keeps sites (HitSet::keepsSites()); the reference's sites are in its
    // numbering.
    GainLossJob(std::shared_ptr<const HitSet> hits, SequenceSites reference, QObject *parent = nullptr)
        : TableJob([hits, reference = std::move(reference)](
                       WorkControl *control) { return GainLossTable::compare(hits, reference, control); },
                   parent)
    {
    }
    // The table, once succeeded() came.
    std::shared_ptr<const GainLossTable> table() const { return result(); }
};
