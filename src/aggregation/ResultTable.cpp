#include "ResultTable.h"

#include "WorkControl.h"

#include <algorithm>
#include <utility>

namespace {

using Hit = HitSet::Hit;

// How often the loops look at the stop flag and report.
constexpr size_t checkEvery = 1 << 16;

// Hit indexes ordered by site, and within a site by file order; for the detail by
// peptide first.
std::vector<unsigned> hitsBySite(const HitSet &set, TableKind kind)
{
    const ChunkedVector<Hit> &hits = set.hits();
    const size_t count = size_t(hits.size());
    std::vector<unsigned> order(count);
    const auto byPeptide = [&hits](unsigned a, unsigned b) {
        const Hit &x = hits[a];
        const Hit &y = hits[b];
        return x.peptide != y.peptide ? x.peptide < y.peptide : a < b;
    };
    int highest = -1;
    for (size_t i = 0; i < count; ++i)
        highest = std::max(highest, hits[qsizetype(i)].tagPos);
    if (highest >= (1 << 24)) {
        // Sites far beyond any protein (a file of one huge line): sort without
        // buckets.
        for (size_t i = 0; i < count; ++i)
            order[i] = unsigned(i);
        std::sort(order.begin(), order.end(), [&hits, kind, &byPeptide](unsigned a, unsigned b) {
            if (hits[a].tagPos != hits[b].tagPos)
                return hits[a].tagPos < hits[b].tagPos;
            return kind == TableKind::Detail ? byPeptide(a, b) : a < b;
        });
        return order;
    }
    // Sites are positions in sequences: counting them sorts by site in one pass
    // and keeps file order within a site.
    std::vector<size_t> start(size_t(highest) + 2, 0);
    for (size_t i = 0; i < count; ++i)
        ++start[size_t(hits[qsizetype(i)].tagPos) + 1];
    for (size_t site = 1; site < start.size(); ++site)
        start[site] += start[site - 1];
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < count; ++i)
        order[next[size_t(hits[qsizetype(i)].tagPos)]++] = unsigned(i);
    if (kind == TableKind::Detail) {
        for (size_t site = 0; site + 1 < start.size(); ++site) {
            if (start[site + 1] - start[site] > 1)
                std::sort(order.begin() + qsizetype(start[site]), order.begin() + qsizetype(start[site + 1]),
                          byPeptide);
        }
    }
    return order;
}

} // namespace

std::string_view ResultTable::entryText(int row, qsizetype i) const
{
    const int id = entryId(row, i);
    return m_kind == TableKind::Detail ? m_hits->name(id) : m_hits->peptides().bytes(id);
}

std::optional<ResultTable> ResultTable::aggregate(std::shared_ptr<const HitSet> hits, TableKind kind,
                                                  WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    ResultTable table(std::move(hits), kind);
    control->progress(0, table.m_hits->hitCount());
    if (control->stopRequested())
        return std::nullopt;
    const std::vector<unsigned> order = hitsBySite(*table.m_hits, kind);
    const bool done = kind == TableKind::Detail ? table.formDetailRows(order, control)
                                                : table.formSummaryRows(order, control);
    if (!done)
        return std::nullopt;
    table.m_listStart.push_back(table.m_entries.size());
    control->progress(table.m_hits->hitCount(), table.m_hits->hitCount());
    return table;
}

bool ResultTable::formDetailRows(const std::vector<unsigned> &order, WorkControl *control)
{
    const HitSet &set = *m_hits;
    // The list a name was last put into: each list holds a name once.
    std::vector<int> seenIn(size_t(set.names().size()), -1);
    std::vector<std::pair<int, int>> windows; // cleavage residues of the hits of one list
    size_t nextCheck = checkEvery;
    for (size_t begin = 0; begin < order.size();) {
        if (begin >= nextCheck) {
            nextCheck = begin + checkEvery;
            control->progress(qint64(begin), qint64(order.size()));
            if (control->stopRequested())
                return false;
        }
        const Hit &first = set.hit(order[begin]);
        const int list = int(m_listStart.size());
        m_listStart.push_back(m_entries.size());
        windows.clear();
        size_t end = begin;
        // One list per peptide and site: its strains, whatever the window.
        for (; end < order.size(); ++end) {
            const Hit &hit = set.hit(order[end]);
            if (hit.tagPos != first.tagPos || hit.peptide != first.peptide)
                break;
            const int name = set.nameId(hit.strain);
            if (seenIn[size_t(name)] != list) {
                seenIn[size_t(name)] = list;
                m_entries.push_back(hit.strain);
            }
            windows.emplace_back(hit.prefixPos, hit.suffixPos);
        }
        std::sort(windows.begin(), windows.end());
        for (size_t w = 0; w < windows.size();) {
            size_t same = w;
            while (same < windows.size() && windows[same] == windows[w])
                ++same;
            m_rows.push_back(
                Row{first.tagPos, windows[w].first, windows[w].second, first.peptide, int(same - w), list});
            w = same;
        }
        begin = end;
    }
    // Site, then window, then peptide in byte order.
    const TextPool &peptides = set.peptides();
    std::sort(m_rows.begin(), m_rows.end(), [&peptides](const Row &a, const Row &b) {
        if (a.site != b.site)
            return a.site < b.site;
        if (a.prefixPos != b.prefixPos)
            return a.prefixPos < b.prefixPos;
        if (a.suffixPos != b.suffixPos)
            return a.suffixPos < b.suffixPos;
        return peptides.bytes(a.peptide) < peptides.bytes(b.peptide);
    });
    return true;
}

bool ResultTable::formSummaryRows(const std::vector<unsigned> &order, WorkControl *control)
{
    const HitSet &set = *m_hits;
    std::vector<int> seenIn(size_t(set.peptides().size()), -1);
    size_t nextCheck = checkEvery;
    for (size_t begin = 0; begin < order.size();) {
        if (begin >= nextCheck) {
            nextCheck = begin + checkEvery;
            control->progress(qint64(begin), qint64(order.size()));
            if (control->stopRequested())
                return false;
        }
        const int site = set.hit(order[begin]).tagPos;
        const int list = int(m_listStart.size());
        m_listStart.push_back(m_entries.size());
        size_t end = begin;
        for (; end < order.size(); ++end) {
            const Hit &hit = set.hit(order[end]);
            if (hit.tagPos != site)
                break;
            if (seenIn[size_t(hit.peptide)] != list) {
                seenIn[size_t(hit.peptide)] = list;
                m_entries.push_back(hit.peptide);
            }
        }
        m_rows.push_back(Row{site, 0, 0, 0, int(end - begin), list});
        begin = end;
    }
    return true;
}
