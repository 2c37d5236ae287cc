#pragma once

#include "SiteListing.h"
#include "TableJob.h"

#include <memory>

// Aggregates a hit set into its site listing on a worker thread.
class SiteJob final : public TableJob<SiteListing>
{
public:
    explicit SiteJob(std::shared_ptr<const HitSet> hits, QObject *parent = nullptr)
        : TableJob([hits](WorkControl *control) { return SiteListing::make(hits, control); }, parent)
    {
    }
    // The listing, once succeeded() came.
    std::shared_ptr<const SiteListing> listing() const { return result(); }
};
