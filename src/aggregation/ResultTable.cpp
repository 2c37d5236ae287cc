#include "ResultTable.h"

#include "WorkControl.h"

#include <algorithm>
#include <utility>

// The strains that carry each site, site by site in ascending order. Within a site
// the strains come in file order; for the detail, by peptide first (the peptide's
// number, which is its order of first appearance), then in file order.
struct SiteOrder
{
    std::vector<quint32> strains;
    std::vector<std::pair<int, size_t>> runs; // each site with the end of its strains
};

namespace {

using Hit = HitSet::Hit;

// How often the loops look at the stop flag and report.
constexpr size_t checkEvery = 1 << 16;

SiteOrder strainsBySite(const HitSet &set, TableKind kind)
{
    const ChunkedVector<Hit> &hits = set.hits();
    const qsizetype count = hits.size();
    SiteOrder order;
    order.strains.resize(size_t(count));
    int highest = -1;
    for (qsizetype i = 0; i < count; ++i)
        highest = std::max(highest, set.site(i));

    // Buckets pay when sites are few beside the hits. Sites far beyond any protein
    // (a file of one huge line) or spread thin (a reference's numbers, which leave
    // room for insertions) are sorted instead.
    if (highest >= (1 << 24) || qsizetype(highest) > 4 * count + (1 << 16)) {
        struct Key
        {
            int site;
            int peptide;
            quint32 strain;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(count));
        for (int strain = 0; strain < set.strainCount(); ++strain) {
            for (qsizetype h = set.firstHit(strain); h < set.firstHit(strain + 1); ++h)
                keys.push_back(
                    Key{set.site(h), kind == TableKind::Detail ? hits[h].peptide : 0, quint32(strain)});
        }
        std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
            return a.site != b.site ? a.site < b.site : a.peptide < b.peptide;
        });
        for (size_t i = 0; i < keys.size(); ++i) {
            order.strains[i] = keys[i].strain;
            if (i + 1 == keys.size() || keys[i + 1].site != keys[i].site)
                order.runs.emplace_back(keys[i].site, i + 1);
        }
        return order;
    }

    // Sites are positions in sequences: counting them sorts by site in one pass and
    // keeps file order within a site.
    std::vector<size_t> start(size_t(highest) + 2, 0);
    for (qsizetype i = 0; i < count; ++i)
        ++start[size_t(set.site(i)) + 1];
    for (size_t site = 1; site < start.size(); ++site)
        start[site] += start[site - 1];
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (int strain = 0; strain < set.strainCount(); ++strain) {
        for (qsizetype h = set.firstHit(strain); h < set.firstHit(strain + 1); ++h)
            order.strains[next[size_t(set.site(h))]++] = quint32(strain);
    }
    std::vector<quint64> keys;
    for (size_t site = 0; site + 1 < start.size(); ++site) {
        const size_t begin = start[site];
        const size_t end = start[site + 1];
        if (begin == end)
            continue;
        order.runs.emplace_back(int(site), end);
        if (kind != TableKind::Detail || end - begin < 2)
            continue;
        keys.clear();
        for (size_t i = begin; i < end; ++i) {
            const quint32 strain = order.strains[i];
            keys.push_back(quint64(quint32(set.hit(set.hitAt(int(strain), int(site))).peptide)) << 32 |
                           strain);
        }
        std::sort(keys.begin(), keys.end());
        for (size_t i = begin; i < end; ++i)
            order.strains[i] = quint32(keys[i - begin]);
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
    SiteOrder order = strainsBySite(*table.m_hits, kind);
    const bool done = kind == TableKind::Detail ? table.formDetailRows(order, control)
                                                : table.formSummaryRows(order, control);
    if (!done)
        return std::nullopt;
    table.m_listStart.push_back(quint32(table.m_entries.size()));
    control->progress(table.m_hits->hitCount(), table.m_hits->hitCount());
    return table;
}

bool ResultTable::formDetailRows(SiteOrder &order, WorkControl *control)
{
    const HitSet &set = *m_hits;
    // A list holds the strains of one site and peptide, one per name. The lists
    // are made in place of the order: a list is never longer than the strains it
    // is made from, so writing never overtakes reading.
    std::vector<quint32> &strains = order.strains;
    size_t written = 0;
    // The list a name was last put into: each list holds a name once.
    std::vector<int> seenIn(size_t(set.names().size()), -1);
    std::vector<std::pair<int, int>> windows; // cleavage residues of the hits of one list
    std::vector<Row> siteRows;
    const TextPool &peptides = set.peptides();
    size_t nextCheck = checkEvery;
    size_t begin = 0;
    for (const auto &[site, siteEnd] : order.runs) {
        if (begin >= nextCheck) {
            nextCheck = begin + checkEvery;
            control->progress(qint64(begin), qint64(strains.size()));
            if (control->stopRequested())
                return false;
        }
        siteRows.clear();
        while (begin < siteEnd) {
            const int peptide = set.hit(set.hitAt(int(strains[begin]), site)).peptide;
            const int list = int(m_listStart.size());
            m_listStart.push_back(quint32(written));
            windows.clear();
            // One list per peptide and site: its strains, whatever the window.
            size_t end = begin;
            for (; end < siteEnd; ++end) {
                const quint32 strain = strains[end];
                const Hit &hit = set.hit(set.hitAt(int(strain), site));
                if (hit.peptide != peptide)
                    break;
                const int name = set.nameId(int(strain));
                if (seenIn[size_t(name)] != list) {
                    seenIn[size_t(name)] = list;
                    strains[written++] = strain;
                }
                windows.emplace_back(hit.prefixPos, hit.suffixPos);
            }
            std::sort(windows.begin(), windows.end());
            for (size_t w = 0; w < windows.size();) {
                size_t same = w;
                while (same < windows.size() && windows[same] == windows[w])
                    ++same;
                siteRows.push_back(
                    Row{site, windows[w].first, windows[w].second, peptide, int(same - w), list});
                w = same;
            }
            begin = end;
        }
        // Within a site: window, then peptide in byte order.
        std::sort(siteRows.begin(), siteRows.end(), [&peptides](const Row &a, const Row &b) {
            if (a.prefixPos != b.prefixPos)
                return a.prefixPos < b.prefixPos;
            if (a.suffixPos != b.suffixPos)
                return a.suffixPos < b.suffixPos;
            return peptides.bytes(a.peptide) < peptides.bytes(b.peptide);
        });
        for (const Row &row : siteRows)
            m_rows.push_back(row);
    }
    strains.resize(written);
    m_entries = std::move(strains);
    return true;
}

bool ResultTable::formSummaryRows(const SiteOrder &order, WorkControl *control)
{
    const HitSet &set = *m_hits;
    std::vector<int> seenIn(size_t(set.peptides().size()), -1);
    size_t begin = 0;
    for (const auto &[site, siteEnd] : order.runs) {
        control->progress(qint64(begin), qint64(order.strains.size()));
        if (control->stopRequested())
            return false;
        const int list = int(m_listStart.size());
        m_listStart.push_back(quint32(m_entries.size()));
        for (size_t i = begin; i < siteEnd; ++i) {
            const int peptide = set.hit(set.hitAt(int(order.strains[i]), site)).peptide;
            if (seenIn[size_t(peptide)] != list) {
                seenIn[size_t(peptide)] = list;
                m_entries.push_back(quint32(peptide));
            }
        }
        m_rows.push_back(Row{site, 0, 0, 0, int(siteEnd - begin), list});
        begin = siteEnd;
    }
    return true;
}

ResultTable ResultTable::summaryOf(const ResultTable &detail)
{
    Q_ASSERT(detail.kind() == TableKind::Detail);
    ResultTable summary(detail.m_hits, TableKind::Summary);
    // A site's peptides with their list's first strain, which is the first to carry
    // the peptide there; rows of one peptide and site share their list.
    std::vector<std::pair<quint32, int>> peptides;
    for (int row = 0; row < detail.rowCount();) {
        const int site = detail.row(row).site;
        int strains = 0;
        peptides.clear();
        for (; row < detail.rowCount() && detail.row(row).site == site; ++row) {
            const Row &r = detail.row(row);
            strains += r.strains;
            peptides.emplace_back(detail.m_entries[detail.m_listStart[r.list]], r.peptide);
        }
        std::sort(peptides.begin(), peptides.end());
        peptides.erase(std::unique(peptides.begin(), peptides.end()), peptides.end());
        const int list = int(summary.m_listStart.size());
        summary.m_listStart.push_back(quint32(summary.m_entries.size()));
        for (const auto &[first, peptide] : peptides)
            summary.m_entries.push_back(quint32(peptide));
        summary.m_rows.push_back(Row{site, 0, 0, 0, strains, list});
    }
    summary.m_listStart.push_back(quint32(summary.m_entries.size()));
    return summary;
}
