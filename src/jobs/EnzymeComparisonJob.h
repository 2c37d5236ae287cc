#pragma once

#include "EnzymeComparison.h"
#include "OverSiteTable.h"
#include "TableJob.h"

#include <memory>

class HitSet;

// Compares the enzymes over a hit set read with compareEnzymes on a worker thread:
// its site table, then the comparison over it.
class EnzymeComparisonJob final : public TableJob<EnzymeComparison>
{
public:
    // hits keeps sites (HitSet::keepsSites()).
    explicit EnzymeComparisonJob(std::shared_ptr<const HitSet> hits, QObject *parent = nullptr)
        : TableJob(
              [hits](WorkControl *control) {
                  return overSiteTable(hits, control, EnzymeComparison::aggregate);
              },
              parent)
    {
    }
    // The comparison, once succeeded() came.
    std::shared_ptr<const EnzymeComparison> comparison() const { return result(); }
};
