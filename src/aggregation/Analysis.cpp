#include "Analysis.h"

#include "HitSet.h"
#include "WorkControl.h"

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
std::shared_ptr<const Product> Analysis::Shelf<Product, Key>::get(const Key &key, WorkControl *control,
                                                                  Make make)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    std::unique_lock lock(m_mutex);
    Slot *slot = nullptr;
    for (Slot &kept : m_slots) {
        if (kept.key == key)
            slot = &kept;
    }
    if (!slot)
        slot = &m_slots.emplace_back(Slot{key, nullptr, false});
    while (slot->making) {
        if (control->stopRequested())
            return nullptr;
        m_changed.wait_for(lock, stopCheck);
    }
    if (slot->made)
        return slot->made;
    slot->making = true;
    lock.unlock();
    std::shared_ptr<const Product> made = make(control);
    lock.lock();
    slot->making = false;
    slot->made = made;
    m_changed.notify_all();
    return made;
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
