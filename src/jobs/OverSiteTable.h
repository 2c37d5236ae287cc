#pragma once

#include "SiteTable.h"

#include <memory>
#include <optional>
#include <utility>

// The first step of a table counted over a hit set's sites: counts the site table,
// then hands it to next(sites, control). Nullopt when control asked to stop.
template <class Next>
auto overSiteTable(const std::shared_ptr<const HitSet> &hits, WorkControl *control, Next next)
    -> decltype(next(std::shared_ptr<const SiteTable>(), control))
{
    std::optional<SiteTable> sites = SiteTable::aggregate(hits, control);
    if (!sites)
        return std::nullopt;
    return next(std::make_shared<const SiteTable>(std::move(*sites)), control);
}
