#include "SiteJob.h"

#include <algorithm>
#include <unordered_set>

void foldAsciiCase(QByteArray &bytes)
{
    for (char &c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
}

std::optional<SiteListing> SiteListing::make(std::shared_ptr<const HitSet> hits, WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    std::optional<SiteTable> table = SiteTable::aggregate(std::move(hits), control);
    if (!table)
        return std::nullopt;
    const int rows = table->rowCount();
    std::vector<int> sites(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        sites[size_t(r)] = table->row(r).site;

    // The distinct peptides of each row. Strains of one lineage mostly share a
    // site's peptide: the last one added to each row spares most lookups.
    std::vector<std::vector<int>> rowPeptides(static_cast<size_t>(rows));
    std::unordered_set<quint64> seen;
    const HitSet &set = table->hits();
    const qsizetype count = set.hitCount();
    for (qsizetype h = 0; h < count; ++h) {
        if ((h & 0xffff) == 0 && control->stopRequested())
            return std::nullopt;
        const auto found = std::lower_bound(sites.begin(), sites.end(), set.site(h));
        if (found == sites.end() || *found != set.site(h))
            continue;
        const auto row = quint32(found - sites.begin());
        std::vector<int> &peptides = rowPeptides[row];
        const int peptide = set.hit(h).peptide;
        if (!peptides.empty() && peptides.back() == peptide)
            continue;
        if (seen.insert(quint64(row) << 32 | quint32(peptide)).second)
            peptides.push_back(peptide);
    }
    seen = {};

    SiteListing listing;
    listing.rowTextStart.reserve(size_t(rows) + 1);
    for (int r = 0; r < rows; ++r) {
        if (control->stopRequested())
            return std::nullopt;
        listing.rowTextStart.push_back(listing.peptideText.size());
        for (int peptide : rowPeptides[size_t(r)]) {
            const std::string_view letters = set.peptides().bytes(peptide);
            listing.peptideText.append(letters.data(), qsizetype(letters.size()));
            listing.peptideText.append('\n');
        }
    }
    listing.rowTextStart.push_back(listing.peptideText.size());
    foldAsciiCase(listing.peptideText);
    listing.peptideText.squeeze();
    listing.table = std::make_shared<const SiteTable>(std::move(*table));
    return listing;
}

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
