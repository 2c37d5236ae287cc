#include "PeptideJob.h"

PeptideJob::PeptideJob(std::shared_ptr<const HitSet> hits, bool carbamidomethylC, QObject *parent)
    : Job(parent), m_hits(std::move(hits)), m_carbamidomethylC(carbamidomethylC)
{
}

PeptideJob::PeptideJob(std::shared_ptr<const SiteTable> sites, bool carbamidomethylC, QObject *parent)
    : Job(parent), m_sites(std::move(sites)), m_carbamidomethylC(carbamidomethylC)
{
}

Job::Outcome PeptideJob::run(QString *)
{
    std::shared_ptr<const SiteTable> sites = m_sites;
    if (!sites) {
        std::optional<SiteTable> counted = SiteTable::aggregate(m_hits, this);
        if (!counted)
            return Outcome::Stopped;
        sites = std::make_shared<const SiteTable>(std::move(*counted));
    }
    std::optional<PeptideTable> table = PeptideTable::aggregate(std::move(sites), m_carbamidomethylC, this);
    if (!table)
        return Outcome::Stopped;
    m_table = std::make_shared<const PeptideTable>(std::move(*table));
    return Outcome::Succeeded;
}
