#pragma once

#include "Job.h"
#include "PeptideTable.h"

#include <memory>

class HitSet;

// Aggregates the peptides of a hit set read with a peptide request on a worker
// thread: its site table (unless given one), then the peptide table over it.
class PeptideJob : public Job
{
    Q_OBJECT

public:
    // hits keeps sites (HitSet::keepsSites()).
    PeptideJob(std::shared_ptr<const HitSet> hits, bool carbamidomethylC, QObject *parent = nullptr);
    // Over a site table already counted: the masses anew, say.
    PeptideJob(std::shared_ptr<const SiteTable> sites, bool carbamidomethylC, QObject *parent = nullptr);
    // The table, once succeeded() came.
    std::shared_ptr<const PeptideTable> table() const { return m_table; }

protected:
    Outcome run(QString *message) override;

private:
    std::shared_ptr<const HitSet> m_hits;
    std::shared_ptr<const SiteTable> m_sites;
    bool m_carbamidomethylC;
    std::shared_ptr<const PeptideTable> m_table;
};
