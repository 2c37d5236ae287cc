/*
 * Turns hit rows into detail or summary table rows. The constructor orders hit indexes by site
 * (and truncation for the detail), then cuts that order into groups and their annotation lists.
 * Every list's entries sit end to end in one vector, bounded by start offsets. Rows are then built
 * on demand by row(), which caches per-list, per-count and per-site text across calls, so calling
 * it in row order reuses the most.
 */
#include "Aggregator.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

using Hit = HitRows::Hit;

} // namespace

Aggregator::Aggregator(const HitRows &hits, int mode) : m_rows(hits), m_mode(mode)
{
    const std::vector<unsigned> order = hitsBySite();
    if (m_mode == 1)
        formDetailGroups(order);
    else
        formSummaryGroups(order);
    // Closing offset: the last list ends where the entries end, so list l always spans
    // m_listStart[l] to m_listStart[l + 1].
    m_listStart.push_back(m_entries.size());
    // One text slot per list, left null until listText() first builds it.
    m_listTexts.resize(m_listStart.size() - 1);
}

std::vector<unsigned> Aggregator::hitsBySite() const
{
    const std::vector<Hit> &hits = m_rows.hits();
    std::vector<unsigned> order(hits.size());
    // Within a site, the detail orders by truncation; ties keep id order.
    const auto bySiteAndTruncation = [&hits, this](unsigned a, unsigned b) {
        const Hit &x = hits[a];
        const Hit &y = hits[b];
        if (x.tagPos != y.tagPos)
            return x.tagPos < y.tagPos;
        if (m_mode == 1 && x.truncation != y.truncation)
            return x.truncation < y.truncation;
        return a < b;
    };

    // Starting at 0 and -1 makes any negative site, however few, take the sorting path, while an
    // empty table yields one bucket.
    int lowest = 0;
    int highest = -1;
    for (const Hit &hit : hits) {
        lowest = std::min(lowest, hit.tagPos);
        highest = std::max(highest, hit.tagPos);
    }
    // The upper bound caps the bucket vector's size.
    if (lowest < 0 || highest >= (1 << 24)) {
        // Sites no sequence has: sort without buckets.
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = unsigned(i);
        std::sort(order.begin(), order.end(), bySiteAndTruncation);
        return order;
    }
    // Sites are positions in sequences: counting them sorts by site in one pass
    // and keeps id order within a site.
    std::vector<size_t> start(size_t(highest) + 2, 0);
    // Each count goes one slot up, so the prefix sums below leave start[s] as the first output
    // index of site s; sites 2, 0, 2 give counts [1,0,2] and starts [0,1,1,3].
    for (const Hit &hit : hits)
        ++start[size_t(hit.tagPos) + 1];
    for (size_t site = 1; site < start.size(); ++site)
        start[site] += start[site - 1];
    // Filling in index order keeps ids ascending within each site, which the counting relies on
    // instead of a stable sort.
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < hits.size(); ++i)
        order[next[size_t(hits[i].tagPos)]++] = unsigned(i);
    // Buckets already hold one site each; only the detail needs truncation order inside them, and
    // the comparator's id tie-break keeps it stable.
    if (m_mode == 1) {
        for (size_t site = 0; site + 1 < start.size(); ++site)
            std::sort(order.begin() + qsizetype(start[site]), order.begin() + qsizetype(start[site + 1]),
                      bySiteAndTruncation);
    }
    return order;
}

void Aggregator::listOnce(int entry, std::vector<int> &seenIn)
{
    const int list = int(m_listStart.size()) - 1;
    // seenIn holds the last list an entry joined, not a flag, so it never needs clearing between
    // lists.
    if (seenIn[size_t(entry)] != list) {
        seenIn[size_t(entry)] = list;
        m_entries.push_back(entry);
    }
}

void Aggregator::formDetailGroups(const std::vector<unsigned> &order)
{
    const std::vector<Hit> &hits = m_rows.hits();
    std::vector<int> seenIn(size_t(m_rows.names().size()), -1);
    std::vector<std::pair<int, int>> windows; // prefixPos and suffixPos of the hits of one list
    // order already groups hits by site and truncation, so each run of equal pairs becomes one
    // list of names shared by all its windows.
    for (size_t begin = 0; begin < order.size();) {
        const Hit &first = hits[order[begin]];
        size_t end = begin;
        // One list per truncation and site: its names, whatever the window.
        m_listStart.push_back(m_entries.size());
        windows.clear();
        for (; end < order.size(); ++end) {
            const Hit &hit = hits[order[end]];
            if (hit.tagPos != first.tagPos || hit.truncation != first.truncation)
                break;
            listOnce(hit.name, seenIn);
            windows.emplace_back(hit.prefixPos, hit.suffixPos);
        }
        // Sorting puts equal windows side by side; each run becomes one group whose nums is the
        // run's length, so windows (3,9),(3,9),(4,9) give nums 2 and 1.
        std::sort(windows.begin(), windows.end());
        const int list = int(m_listStart.size()) - 1;
        for (size_t w = 0; w < windows.size();) {
            size_t same = w;
            while (same < windows.size() && windows[same] == windows[w])
                ++same;
            m_groups.push_back(Group{first.tagPos, windows[w].first, windows[w].second, first.truncation,
                                     int(same - w), list});
            w = same;
        }
        begin = end;
    }
    // Site, then window, then truncation in byte order, as the database groups them.
    std::sort(m_groups.begin(), m_groups.end(), [this](const Group &a, const Group &b) {
        // The final tie compares raw UTF-8 bytes, not QString order, to match the database.
        if (a.tagPos != b.tagPos)
            return a.tagPos < b.tagPos;
        if (a.prefixPos != b.prefixPos)
            return a.prefixPos < b.prefixPos;
        if (a.suffixPos != b.suffixPos)
            return a.suffixPos < b.suffixPos;
        return m_rows.truncations().bytes(a.truncation) < m_rows.truncations().bytes(b.truncation);
    });
}

void Aggregator::formSummaryGroups(const std::vector<unsigned> &order)
{
    const std::vector<Hit> &hits = m_rows.hits();
    // Summary lists hold truncation ids, so seenIn is indexed by truncation.
    std::vector<int> seenIn(size_t(m_rows.truncations().size()), -1);
    for (size_t begin = 0; begin < order.size();) {
        const int tagPos = hits[order[begin]].tagPos;
        m_listStart.push_back(m_entries.size());
        size_t end = begin;
        for (; end < order.size() && hits[order[end]].tagPos == tagPos; ++end)
            listOnce(hits[order[end]].truncation, seenIn);
        // nums counts every hit at the site, duplicates of a truncation included.
        m_groups.push_back(Group{tagPos, 0, 0, 0, int(end - begin), int(m_listStart.size()) - 1});
        begin = end;
    }
}

QString Aggregator::percentText(int nums, int itemCount)
{
    // With the default precision 'g' gives six significant digits: nums 3 of itemCount 4 yields
    // "75(3)", 1 of 3 yields "33.3333(1)".
    const double percent = double(nums) / double(itemCount) * 100;
    return QStringLiteral("%1(%2)").arg(percent, 0, 'g').arg(nums);
}

const QString &Aggregator::percent(int nums, int itemCount)
{
    // Many rows share a count: each text is made once.
    if (itemCount != m_percentItems) {
        // Cached texts depend on itemCount, so a new count drops them all.
        m_percents.clear();
        m_percentItems = itemCount;
    }
    if (m_percents.size() <= size_t(nums))
        m_percents.resize(size_t(nums) + 1);
    QString &text = m_percents[size_t(nums)];
    // Null, not empty, marks a text not yet made.
    if (text.isNull())
        text = percentText(nums, itemCount);
    return text;
}

QString Aggregator::markedTruncation(const QString &truncation)
{
    const qsizetype length = truncation.size();
    if (length < 2) {
        // Too short to hold a sequon; the parentheses go where they would anyway.
        QString marked = truncation;
        marked.insert(0, QLatin1Char('('));
        marked.insert(2, QLatin1Char(')'));
        marked.insert(marked.size() - 1, QLatin1Char('('));
        marked.append(QLatin1Char(')'));
        return marked;
    }
    const QStringView text(truncation);
    QString marked;
    marked.reserve(length + 4);
    marked += QLatin1Char('(');
    // "KAANGSTARL" gives "(K)AANGSTAR(L)": four added characters, hence the reserve.
    marked += text.first(1);
    marked += QLatin1Char(')');
    marked += text.sliced(1, length - 2);
    marked += QLatin1Char('(');
    marked += text.last(1);
    marked += QLatin1Char(')');
    return marked;
}

const QString &Aggregator::siteText(int tagPos)
{
    // Rows come by site: rows of one site share its text.
    if (tagPos != m_site) {
        m_site = tagPos;
        // Sites are stored from 0 and shown from 1.
        m_siteText = QString::number(tagPos + 1);
    }
    return m_siteText;
}

const QString &Aggregator::listText(int list)
{
    QString &text = m_listTexts[size_t(list)];
    if (text.isNull()) {
        // Detail lists hold name ids, summary lists truncation ids.
        const TextPool &pool = m_mode == 1 ? m_rows.names() : m_rows.truncations();
        const auto begin = m_entries.begin() + qsizetype(m_listStart[size_t(list)]);
        const auto end = m_entries.begin() + qsizetype(m_listStart[size_t(list) + 1]);
        // UTF-8 never takes fewer bytes than UTF-16 takes units: room enough.
        size_t length = 0;
        for (auto entry = begin; entry != end; ++entry)
            length += pool.bytes(*entry).size() + 1;
        text.reserve(qsizetype(length));
        for (auto entry = begin; entry != end; ++entry) {
            // Each entry ends with a newline, the last one too.
            pool.appendTo(text, *entry);
            text += QLatin1Char('\n');
        }
    }
    return text;
}

QString Aggregator::markedTruncation(const TextPool &truncations, int id)
{
    const std::string_view bytes = truncations.bytes(id);
    // Non-ASCII bytes or a short truncation go through the QString version; only ASCII bytes map
    // one-to-one onto QChars here.
    if (!truncations.isAscii(id) || bytes.size() < 2)
        return markedTruncation(truncations.text(id));
    // (first residue) residues between (last residue), made in one piece.
    const qsizetype length = qsizetype(bytes.size());
    // Every one of the length + 4 characters is written below, so no initialization is needed.
    QString marked(length + 4, Qt::Uninitialized);
    QChar *out = marked.data();
    *out++ = QLatin1Char('(');
    *out++ = QLatin1Char(bytes.front());
    *out++ = QLatin1Char(')');
    for (qsizetype i = 1; i < length - 1; ++i)
        *out++ = QLatin1Char(bytes[size_t(i)]);
    *out++ = QLatin1Char('(');
    *out++ = QLatin1Char(bytes.back());
    *out = QLatin1Char(')');
    return marked;
}

QStringList Aggregator::row(int index, int itemCount)
{
    const Group &group = m_groups[size_t(index)];
    // Rows are numbered from 1.
    const QString number = QString::number(index + 1);
    if (m_mode != 1)
        return {number, siteText(group.tagPos), percent(group.nums, itemCount), listText(group.list)};
    // The first number is limited to 11 characters, the most an int takes with its sign, leaving
    // room for the dash and the second.
    char residues[24];
    char *end = std::to_chars(residues, residues + 11, group.prefixPos + 1).ptr;
    *end++ = '-';
    // prefixPos 4 and suffixPos 12 give "5-13", both shown from 1.
    end = std::to_chars(end, residues + sizeof residues, group.suffixPos + 1).ptr;
    return {number,
            siteText(group.tagPos),
            QString::fromLatin1(residues, end - residues),
            percent(group.nums, itemCount),
            markedTruncation(m_rows.truncations(), group.truncation),
            listText(group.list)};
}
