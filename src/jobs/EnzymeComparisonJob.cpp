#include "EnzymeComparisonJob.h"

EnzymeComparisonJob::EnzymeComparisonJob(std::shared_ptr<const HitSet> hits, QObject *parent)
    : Job(parent), m_hits(std::move(hits))
{
}

Job::Outcome EnzymeComparisonJob::run(QString *)
{
    std::optional<SiteTable> sites = SiteTable::aggregate(m_hits, this);
    if (!sites)
        return Outcome::Stopped;
    std::optional<EnzymeComparison> comparison =
        EnzymeComparison::aggregate(std::make_shared<const SiteTable>(std::move(*sites)), this);
    if (!comparison)
        return Outcome::Stopped;
    m_comparison = std::make_shared<const EnzymeComparison>(std::move(*comparison));
    return Outcome::Succeeded;
}
