#include "SiteJob.h"

SiteJob::SiteJob(std::shared_ptr<const HitSet> hits, QObject *parent) : Job(parent), m_hits(std::move(hits))
{
}

Job::Outcome SiteJob::run(QString *)
{
    std::optional<SiteListing> listing = SiteListing::make(m_hits, this);
    if (!listing)
        return Outcome::Stopped;
    m_listing = std::make_shared<const SiteListing>(std::move(*listing));
    return Outcome::Succeeded;
}
