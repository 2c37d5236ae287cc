#pragma once

#include "Job.h"
#include "SiteListing.h"

#include <memory>

// Aggregates a hit set into its site listing on a worker thread.
class SiteJob : public Job
{
    Q_OBJECT

public:
    explicit SiteJob(std::shared_ptr<const HitSet> hits, QObject *parent = nullptr);
    // The listing, once succeeded() came.
    std::shared_ptr<const SiteListing> listing() const { return m_listing; }

protected:
    Outcome run(QString *message) override;

private:
    std::shared_ptr<const HitSet> m_hits;
    std::shared_ptr<const SiteListing> m_listing;
};
