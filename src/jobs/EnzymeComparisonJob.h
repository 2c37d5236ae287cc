#pragma once

#include "EnzymeComparison.h"
#include "Job.h"

#include <memory>

class HitSet;

// Compares the enzymes over a hit set read with compareEnzymes on a worker thread:
// its site table, then the comparison over it.
class EnzymeComparisonJob : public Job
{
    Q_OBJECT

public:
    // hits keeps sites (HitSet::keepsSites()).
    explicit EnzymeComparisonJob(std::shared_ptr<const HitSet> hits, QObject *parent = nullptr);
    // The comparison, once succeeded() came.
    std::shared_ptr<const EnzymeComparison> comparison() const { return m_comparison; }

protected:
    Outcome run(QString *message) override;

private:
    std::shared_ptr<const HitSet> m_hits;
    std::shared_ptr<const EnzymeComparison> m_comparison;
};
