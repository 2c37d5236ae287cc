#pragma once

#include "PeptideTable.h"
#include "OverSiteTable.h"
#include "TableJob.h"

#include <memory>

class HitSet;

// Aggregates the peptides of a hit set read with a peptide request on a worker
// thread: its site table (unless given one), then the peptide table over it.
class PeptideJob final : public TableJob<PeptideTable>
{
public:
    // hits keeps sites (HitSet::keepsSites()).
    PeptideJob(std::shared_ptr<const HitSet> hits, bool carbamidomethylC, QObject *parent = nullptr)
        : TableJob(
              [hits, carbamidomethylC](WorkControl *control) {
                  return overSiteTable(
                      hits, control,
                      [carbamidomethylC](std::shared_ptr<const SiteTable> sites, WorkControl *c) {
                          return PeptideTable::aggregate(std::move(sites), carbamidomethylC, c);
                      });
              },
              parent)
    {
    }
    // Over a site table already counted: the masses anew, say.
    PeptideJob(std::shared_ptr<const SiteTable> sites, bool carbamidomethylC, QObject *parent = nullptr)
        : TableJob(
              [sites, carbamidomethylC](WorkControl *control) {
                  return PeptideTable::aggregate(sites, carbamidomethylC, control);
              },
              parent)
    {
    }
    // The table, once succeeded() came.
    std::shared_ptr<const PeptideTable> table() const { return result(); }
};
