#pragma once

#include "GainLossTable.h"
#include "Job.h"

#include <memory>

// Compares every strain of a hit set with a reference on a worker thread.
class GainLossJob : public Job
{
    Q_OBJECT

public:
    // hits keeps sites (HitSet::keepsSites()); the reference's sites are in its
    // numbering.
    GainLossJob(std::shared_ptr<const HitSet> hits, SequenceSites reference, QObject *parent = nullptr);
    // The table, once succeeded() came.
    std::shared_ptr<const GainLossTable> table() const { return m_table; }

protected:
    Outcome run(QString *message) override;

private:
    std::shared_ptr<const HitSet> m_hits;
    SequenceSites m_reference;
    std::shared_ptr<const GainLossTable> m_table;
};
