#include "YearJob.h"

#include "HitSet.h"

YearJob::YearJob(std::shared_ptr<const HitSet> hits, QObject *parent) : Job(parent), m_hits(std::move(hits))
{
}

Job::Outcome YearJob::run(QString *)
{
    std::optional<SiteTable> sites = SiteTable::aggregate(m_hits, this);
    if (!sites)
        return Outcome::Stopped;
    std::optional<YearTable> years =
        YearTable::aggregate(std::make_shared<const SiteTable>(std::move(*sites)), this);
    if (!years)
        return Outcome::Stopped;
    m_table = std::make_shared<const YearTable>(std::move(*years));
    return Outcome::Succeeded;
}
