#include "PeptideRows.h"

#include "StoppableSort.h"
#include "WorkControl.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

char upperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

template <class Key> bool sortBy(std::vector<int> &rows, bool descending, Key key, WorkControl &control)
{
    return stableSortRows(
        rows, descending, [&key](int a, int b) { return key(a) < key(b); }, control);
}

bool sortRows(std::vector<int> &rows, const PeptideTable &table, PeptideSort sort, WorkControl &control)
{
    switch (sort.key) {
    case PeptideSort::TableOrder:
        if (sort.descending)
            std::reverse(rows.begin(), rows.end());
        return true;
    case PeptideSort::Missed:
        return sortBy(
            rows, sort.descending, [&table](int r) { return table.row(r).missed; }, control);
    case PeptideSort::Peptide:
        return stableSortRows(
            rows, sort.descending,
            [&table](int a, int b) {
                const QByteArrayView x = table.peptide(a);
                const QByteArrayView y = table.peptide(b);
                const int common = std::memcmp(x.data(), y.data(), size_t(std::min(x.size(), y.size())));
                return common != 0 ? common < 0 : x.size() < y.size();
            },
            control);
    case PeptideSort::Length:
        return sortBy(
            rows, sort.descending, [&table](int r) { return table.row(r).length; }, control);
    case PeptideSort::Sequons:
        return sortBy(
            rows, sort.descending, [&table](int r) { return table.row(r).sequons; }, control);
    case PeptideSort::Strains:
        return sortBy(
            rows, sort.descending, [&table](int r) { return table.row(r).strains; }, control);
    case PeptideSort::Mass:
        // No mass (noMass, negative) below every mass.
        return sortBy(
            rows, sort.descending, [&table](int r) { return table.row(r).mass; }, control);
    case PeptideSort::Detectable:
        return sortBy(
            rows, sort.descending, [&table](int r) { return table.detectable(r); }, control);
    }
    return true;
}

// The rows of `rows` the filter keeps, in their order.
std::optional<std::vector<int>> filterRows(const std::vector<int> &rows, const PeptideTable &table,
                                           const PeptideFilter &filter, WorkControl &control)
{
    // A site's label is tried once, not once per peptide.
    const SiteTable &sites = table.sites();
    std::vector<char> labelHolds(size_t(sites.rowCount()), 0);
    if (!filter.text.isEmpty()) {
        for (int site = 0; site < sites.rowCount(); ++site)
            labelHolds[size_t(site)] = sites.label(site).contains(filter.text, Qt::CaseInsensitive);
    }
    const QByteArray upper = filter.text.toUtf8().toUpper();
    const auto sameLetter = [](char letter, char wanted) { return upperAscii(letter) == wanted; };
    std::vector<int> kept;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i % 4096 == 0 && control.stopRequested())
            return std::nullopt;
        const int r = rows[i];
        if (filter.detectableOnly && !table.detectable(r))
            continue;
        if (!upper.isEmpty() && !labelHolds[size_t(table.row(r).siteRow)]) {
            const QByteArrayView letters = table.peptide(r);
            if (std::search(letters.begin(), letters.end(), upper.begin(), upper.end(), sameLetter) ==
                letters.end())
                continue;
        }
        kept.push_back(r);
    }
    return kept;
}

} // namespace

std::optional<PeptideRows> PeptideRows::arrange(const PeptideTable &table, PeptideSort sort,
                                                const PeptideFilter &filter,
                                                std::shared_ptr<const std::vector<int>> sorted,
                                                WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    // Every row is sorted, so that the filters typed after need no sort.
    if (!sorted) {
        std::vector<int> rows(size_t(table.rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        if (!sortRows(rows, table, sort, *control))
            return std::nullopt;
        sorted = std::make_shared<const std::vector<int>>(std::move(rows));
    }
    PeptideRows arranged;
    if (filter.isEmpty()) {
        arranged.shown = *sorted;
    } else {
        std::optional<std::vector<int>> kept = filterRows(*sorted, table, filter, *control);
        if (!kept)
            return std::nullopt;
        arranged.shown = std::move(*kept);
    }
    arranged.sorted = std::move(sorted);
    return arranged;
}
