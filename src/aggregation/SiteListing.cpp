#include "SiteListing.h"

#include "HitSet.h"
#include "WorkControl.h"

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
    return over(std::make_shared<const SiteTable>(std::move(*table)), control);
}

std::optional<SiteListing> SiteListing::over(std::shared_ptr<const SiteTable> table, WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    const int rows = table->rowCount();
    const HitSet &set = table->hits();
    SiteListing listing;
    listing.rowTextStart.reserve(size_t(rows) + 1);
    for (int r = 0; r < rows; ++r) {
        if (control->stopRequested())
            return std::nullopt;
        listing.rowTextStart.push_back(listing.peptideText.size());
        for (int p = 0; p < table->peptideCount(r); ++p) {
            const std::string_view letters = set.peptides().bytes(table->peptideIds(r)[p]);
            listing.peptideText.append(letters.data(), qsizetype(letters.size()));
            listing.peptideText.append('\n');
        }
    }
    listing.rowTextStart.push_back(listing.peptideText.size());
    foldAsciiCase(listing.peptideText);
    listing.peptideText.squeeze();
    listing.table = std::move(table);
    return listing;
}
