#pragma once

#include "CountsByYear.h"
#include "EnzymeComparison.h"
#include "GainLossTable.h"
#include "PeptideTable.h"
#include "Regions.h"
#include "SiteListing.h"
#include "SiteTable.h"
#include "StrainProfile.h"
#include "YearTable.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class HitSet;
class WorkControl;

// Everything derived from one hit set, each table made once, on first request, and
// shared by every view and output that asks for it afterwards:
//
//     hit set -> site table -> site listing, years, peptides, enzyme comparison,
//                              gain and loss, strain profile -> counts by year
//
// A product is made on the thread that asks for it, through that thread's
// control: a request that comes while another thread makes the same product waits
// for it instead of making it twice. A stop request ends the making and the
// request gives null; the product is then made again on the next request, by
// whoever asks. The numbering, the enzyme and its missed cleavages are the hit
// set's own (a new reading gives a new analysis); products that take more
// parameters (the peptide masses, the reference strain, the regions, the hole
// threshold) are kept per value of them.
//
// Safe to use from any number of threads at once.
class Analysis
{
public:
    explicit Analysis(std::shared_ptr<const HitSet> hits);
    Analysis(const Analysis &) = delete;
    Analysis &operator=(const Analysis &) = delete;

    const std::shared_ptr<const HitSet> &hits() const { return m_hits; }

    // Each product, or null when control asked to stop first. Control may be null.
    // All but siteTable() need a hit set that keeps sites (HitSet::keepsSites()).
    std::shared_ptr<const SiteTable> siteTable(WorkControl *control = nullptr);
    std::shared_ptr<const SiteListing> siteListing(WorkControl *control = nullptr);
    std::shared_ptr<const YearTable> yearTable(WorkControl *control = nullptr);
    // Needs a hit set read with a peptide request.
    std::shared_ptr<const PeptideTable> peptideTable(bool carbamidomethylC, WorkControl *control = nullptr);
    // Needs a hit set read with compareEnzymes.
    std::shared_ptr<const EnzymeComparison> enzymeComparison(WorkControl *control = nullptr);
    // Every strain against a reference: the strain of that index, or with
    // numberingReference the reference the sites are numbered on (which the set
    // then has).
    static constexpr int numberingReference = -1;
    std::shared_ptr<const GainLossTable> gainLoss(int referenceStrain, WorkControl *control = nullptr);

    // What a strain profile is made with besides the hit set. The comparison with
    // the reference of the numbering, when there is one, is the analysis's own.
    struct ProfileSettings
    {
        double holePercent = StrainProfile::defaultHolePercent;
        std::optional<RegionList> regions;

        bool operator==(const ProfileSettings &other) const
        {
            return holePercent == other.holePercent && regions == other.regions;
        }
    };
    std::shared_ptr<const StrainProfile> strainProfile(const ProfileSettings &settings,
                                                       WorkControl *control = nullptr);
    std::shared_ptr<const CountsByYear> countsByYear(const ProfileSettings &settings,
                                                     WorkControl *control = nullptr);

private:
    // The products of one kind, one per key, the `most` used last: a view that
    // steps through reference strains or thresholds does not pile up a table for
    // each of them.
    template <class Product, class Key> class Shelf
    {
    public:
        explicit Shelf(size_t most = 1) : m_most(most) {}

        // The product of that key: made by make(control) unless it is made or being
        // made by another thread, which the call then waits for.
        template <class Make>
        std::shared_ptr<const Product> get(const Key &key, WorkControl *control, Make make);

    private:
        struct Slot
        {
            Key key;
            std::shared_ptr<const Product> made;
            bool making = false;
            int users = 0; // requests under way: the slot stays while it has any
        };
        // Lets go of the slots used longest ago, beyond `most`, that nobody uses.
        void trim();

        size_t m_most;
        std::mutex m_mutex;
        std::condition_variable m_changed;
        std::list<Slot> m_slots; // used longest ago first; a list keeps each slot in place
    };

    std::shared_ptr<const HitSet> m_hits;
    Shelf<SiteTable, int> m_siteTables;
    Shelf<SiteListing, int> m_siteListings;
    Shelf<YearTable, int> m_yearTables;
    Shelf<PeptideTable, bool> m_peptideTables{2};
    Shelf<EnzymeComparison, int> m_enzymeComparisons;
    // The reference of the numbering, and the strain chosen last.
    Shelf<GainLossTable, int> m_gainLosses{2};
    Shelf<StrainProfile, ProfileSettings> m_strainProfiles{3};
    Shelf<CountsByYear, ProfileSettings> m_countsByYear{3};
};
