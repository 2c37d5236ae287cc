#include "Analysis.h"

#include "HitSet.h"
#include "WorkControl.h"

#include <algorithm>
#include <chrono>

namespace {

// How often a request that waits for another thread's making looks at its own
// stop flag.
constexpr std::chrono::milliseconds stopCheck{20};

template <class Product> std::shared_ptr<const Product> shared(std::optional<Product> made)
{
    return made ? std::make_shared<const Product>(std::move(*made)) : nullptr;
}

} // namespace

template <class Product, class Key>
template <class Make>
std::shared_ptr<const Product> Analysis::Shelf<Product, Key>::get(const Key &key, WorkControl *control, Make make)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    std::unique_lock lock(m_mutex);
    auto slot = std::find_if(m_slots.begin(), m_slots.end(), [&key](const Slot &kept) { return kept.key == key; });
    if (slot == m_slots.end())
        slot = m_slots.insert(m_slots.end(), Slot{key, nullptr, false, 0});
    else
        m_slots.splice(m_slots.end(), m_slots, slot); // used last
    ++slot->users;
    while (slot->making) {
        if (control->stopRequested()) {
            --slot->users;
            return nullptr;
        }
        m_changed.wait_for(lock, stopCheck);
    }
    if (!slot->made) {
        slot->making = true;
        lock.unlock();
        std::shared_ptr<const Product> made = make(control);
        lock.lock();
        slot->making = false;
        slot->made = std::move(made);
        m_changed.notify_all();
    }
    std::shared_ptr<const Product> made = slot->made;
    --slot->users;
    trim();
    return made;
}

template <class Product, class Key> void Analysis::Shelf<Product, Key>::trim()
{
    for (auto slot = m_slots.begin(); slot != m_slots.end() && m_slots.size() > m_most;) {
        if (slot->users == 0 && !slot->making)
            slot = m_slots.erase(slot);
        else
            ++slot;
    }
}

Analysis::Analysis(std::shared_ptr<const HitSet> hits) : m_hits(std::move(hits)) {}

std::shared_ptr<const SiteTable> Analysis::siteTable(WorkControl *control)
{
    return m_siteTables.get(0, control,
                            [this](WorkControl *c) { return shared(SiteTable::aggregate(m_hits, c)); });
}

std::shared_ptr<const SiteListing> Analysis::siteListing(WorkControl *control)
{
    return m_siteListings.get(0, control, [this](WorkControl *c) -> std::shared_ptr<const SiteListing> {
        std::shared_ptr<const SiteTable> sites = siteTable(c);
        return sites ? shared(SiteListing::over(std::move(sites), c)) : nullptr;
    });
}

std::shared_ptr<const YearTable> Analysis::yearTable(WorkControl *control)
{
    return m_yearTables.get(0, control, [this](WorkControl *c) -> std::shared_ptr<const YearTable> {
        std::shared_ptr<const SiteTable> sites = siteTable(c);
        return sites ? shared(YearTable::aggregate(std::move(sites), c)) : nullptr;
    });
}

std::shared_ptr<const PeptideTable> Analysis::peptideTable(bool carbamidomethylC, WorkControl *control)
{
    return m_peptideTables.get(
        carbamidomethylC, control,
        [this, carbamidomethylC](WorkControl *c) -> std::shared_ptr<const PeptideTable> {
            std::shared_ptr<const SiteTable> sites = siteTable(c);
            return sites ? shared(PeptideTable::aggregate(std::move(sites), carbamidomethylC, c)) : nullptr;
        });
}

std::shared_ptr<const EnzymeComparison> Analysis::enzymeComparison(WorkControl *control)
{
    return m_enzymeComparisons.get(
        0, control, [this](WorkControl *c) -> std::shared_ptr<const EnzymeComparison> {
            std::shared_ptr<const SiteTable> sites = siteTable(c);
            return sites ? shared(EnzymeComparison::aggregate(std::move(sites), c)) : nullptr;
        });
}

std::shared_ptr<const GainLossTable> Analysis::gainLoss(int referenceStrain, WorkControl *control)
{
    return m_gainLosses.get(referenceStrain, control, [this, referenceStrain](WorkControl *c) {
        SequenceSites reference = referenceStrain == numberingReference
                                      ? *m_hits->numberingReference()
                                      : m_hits->strainSites(referenceStrain);
        return shared(GainLossTable::compare(m_hits, std::move(reference), c));
    });
}

std::shared_ptr<const StrainProfile> Analysis::strainProfile(const ProfileSettings &settings,
                                                             WorkControl *control)
{
    return m_strainProfiles.get(
        settings, control, [this, &settings](WorkControl *c) -> std::shared_ptr<const StrainProfile> {
            std::shared_ptr<const SiteTable> sites = siteTable(c);
            if (!sites)
                return nullptr;
            StrainProfile::Settings made;
            made.holePercent = settings.holePercent;
            made.regions = settings.regions;
            if (m_hits->numberingReference() && !(made.changes = gainLoss(numberingReference, c)))
                return nullptr;
            return shared(StrainProfile::aggregate(std::move(sites), std::move(made), c));
        });
}

std::shared_ptr<const CountsByYear> Analysis::countsByYear(const ProfileSettings &settings,
                                                           WorkControl *control)
{
    return m_countsByYear.get(
        settings, control, [this, &settings](WorkControl *c) -> std::shared_ptr<const CountsByYear> {
            std::shared_ptr<const StrainProfile> profile = strainProfile(settings, c);
            return profile ? shared(CountsByYear::aggregate(std::move(profile), c)) : nullptr;
        });
}
