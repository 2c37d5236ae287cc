#include "GainLossRows.h"

#include "StoppableSort.h"

#include <QStringMatcher>

#include <algorithm>
#include <numeric>

namespace {

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ASCII letters ignoring case, ties by the bytes: stable and cheap on UTF-8.
bool nameLess(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const char x = foldAscii(a[i]);
        const char y = foldAscii(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

bool sortStrains(std::vector<int> &strains, const GainLossTable &table, GainLossSort sort,
                 WorkControl &control)
{
    switch (sort.key) {
    case GainLossSort::FileOrder:
        return true;
    case GainLossSort::Name: {
        const HitSet &hits = table.hits();
        return stableSortRows(
            strains, sort.descending, [&hits](int a, int b) { return nameLess(hits.name(a), hits.name(b)); },
            control);
    }
    case GainLossSort::Count:
        return stableSortRows(
            strains, sort.descending,
            [&table, change = sort.change](int a, int b) {
                return table.count(a, change) < table.count(b, change);
            },
            control);
    case GainLossSort::Sites:
        // Site by site: "63,158" before "158", and "9a" between "9" and "10".
        return stableSortRows(
            strains, sort.descending,
            [&table, change = sort.change](int a, int b) {
                const GainLossTable::Sites x = table.sites(a, change);
                const GainLossTable::Sites y = table.sites(b, change);
                return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
            },
            control);
    }
    return true;
}

// The strains of `strains` whose name holds the text, ignoring case, in their order.
std::optional<std::vector<int>> filterStrains(const std::vector<int> &strains, const HitSet &hits,
                                              const QString &text, WorkControl &control)
{
    const QStringMatcher matcher(text, Qt::CaseInsensitive);
    std::vector<int> kept;
    QString name;
    for (size_t i = 0; i < strains.size(); ++i) {
        if (i % 4096 == 0 && control.stopRequested())
            return std::nullopt;
        const std::string_view bytes = hits.name(strains[i]);
        name = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (matcher.indexIn(name) >= 0)
            kept.push_back(strains[i]);
    }
    return kept;
}

} // namespace

std::optional<GainLossRows> GainLossRows::arrange(const GainLossTable &table, GainLossSort sort,
                                                  const QString &filter,
                                                  std::shared_ptr<const std::vector<int>> sorted,
                                                  WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    GainLossRows rows;
    if (sorted) {
        rows.sorted = std::move(sorted);
        if (filter.isEmpty()) {
            rows.shown = *rows.sorted;
        } else {
            std::optional<std::vector<int>> kept =
                filterStrains(*rows.sorted, table.hits(), filter, *control);
            if (!kept)
                return std::nullopt;
            rows.shown = std::move(*kept);
        }
        return rows;
    }
    // Filtered first: fewer strains to sort. The order given to the sort is file
    // order, so that ties keep it.
    std::vector<int> strains(size_t(table.strainCount()));
    std::iota(strains.begin(), strains.end(), 0);
    if (!filter.isEmpty()) {
        std::optional<std::vector<int>> kept = filterStrains(strains, table.hits(), filter, *control);
        if (!kept)
            return std::nullopt;
        strains = std::move(*kept);
    }
    if (!sortStrains(strains, table, sort, *control))
        return std::nullopt;
    if (filter.isEmpty())
        rows.sorted = std::make_shared<const std::vector<int>>(strains);
    rows.shown = std::move(strains);
    return rows;
}
