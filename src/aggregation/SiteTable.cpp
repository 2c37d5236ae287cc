#include "SiteTable.h"

#include "Regions.h"

#include "WorkControl.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

// Open addressing for the keys met millions of times in a hit set: sites (a few
// hundred) and (row, peptide) pairs. A power of two slots, at most half full.
class KeyTable
{
public:
    // The number of key, in order of first meeting; added tells whether it is new.
    int numberOf(quint64 key, bool *added = nullptr)
    {
        if (m_count * 2 >= m_keys.size())
            grow();
        size_t slot = place(key);
        for (; m_numbers[slot] >= 0; slot = (slot + 1) & (m_keys.size() - 1)) {
            if (m_keys[slot] == key) {
                if (added)
                    *added = false;
                return m_numbers[slot];
            }
        }
        m_keys[slot] = key;
        m_numbers[slot] = int(m_count++);
        if (added)
            *added = true;
        return m_numbers[slot];
    }
    // The number of key, or -1 when it was never met.
    int find(quint64 key) const
    {
        if (m_keys.empty())
            return -1;
        for (size_t slot = place(key); m_numbers[slot] >= 0; slot = (slot + 1) & (m_keys.size() - 1)) {
            if (m_keys[slot] == key)
                return m_numbers[slot];
        }
        return -1;
    }

private:
    size_t place(quint64 key) const
    {
        return size_t((key * 0x9e3779b97f4a7c15ull) >> 32) & (m_keys.size() - 1);
    }
    void grow()
    {
        std::vector<quint64> keys = std::move(m_keys);
        std::vector<int> numbers = std::move(m_numbers);
        m_keys.assign(std::max<size_t>(64, keys.size() * 2), 0);
        m_numbers.assign(m_keys.size(), -1);
        for (size_t i = 0; i < keys.size(); ++i) {
            if (numbers[i] < 0)
                continue;
            size_t slot = place(keys[i]);
            while (m_numbers[slot] >= 0)
                slot = (slot + 1) & (m_keys.size() - 1);
            m_keys[slot] = keys[i];
            m_numbers[slot] = numbers[i];
        }
    }

    std::vector<quint64> m_keys;
    std::vector<int> m_numbers; // -1: a free slot
    size_t m_count = 0;
};

quint64 siteKey(int site)
{
    return quint32(site);
}

} // namespace

const char SiteTable::header[] =
    "site\tsequons\thits\tcovered\tpercent_sequons\tpercent_covered\tpeptides\tunknown\n";

double shownPercent(double percent)
{
    return std::round(percent * 10) / 10;
}

std::optional<SiteTable> SiteTable::aggregate(std::shared_ptr<const HitSet> hits, WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    Q_ASSERT(hits->keepsSites());
    SiteTable table(std::move(hits));
    const HitSet &set = *table.m_hits;
    const int strains = set.strainCount();
    control->progress(0, 4);

    // The sites with a sequon, each with the number of strains that have one there:
    // a strain has at most one sequon at a site.
    KeyTable siteNumbers;
    std::vector<Row> rowOfNumber;
    const qsizetype sequons = set.firstSequon(strains);
    for (qsizetype i = 0; i < sequons; ++i) {
        bool added = false;
        const int number = siteNumbers.numberOf(siteKey(set.sequonSite(i)), &added);
        if (added)
            rowOfNumber.push_back(Row{set.sequonSite(i), 0, 0, 0, 0});
        ++rowOfNumber[size_t(number)].sequons;
    }
    table.m_rows = rowOfNumber;
    std::sort(table.m_rows.begin(), table.m_rows.end(),
              [](const Row &a, const Row &b) { return a.site < b.site; });
    // The row of each site's number.
    std::vector<int> rowOf(rowOfNumber.size());
    for (size_t r = 0; r < table.m_rows.size(); ++r)
        rowOf[size_t(siteNumbers.find(siteKey(table.m_rows[r].site)))] = int(r);
    rowOfNumber = {};
    control->progress(1, 4);
    if (control->stopRequested())
        return std::nullopt;

    // Hits and distinct peptides: strains of one lineage mostly share a site's
    // peptide, so the last one seen at each row spares most lookups.
    KeyTable peptidesSeen;
    std::vector<int> lastPeptide(table.m_rows.size(), -1);
    std::vector<std::vector<int>> rowPeptides(table.m_rows.size());
    for (qsizetype h = 0; h < set.hitCount(); ++h) {
        const int number = siteNumbers.find(siteKey(set.site(h)));
        if (number < 0)
            continue; // a hit whose sequon the set does not keep: not from one reading
        const int r = rowOf[size_t(number)];
        Row &row = table.m_rows[size_t(r)];
        ++row.hits;
        const int peptide = set.hit(h).peptide;
        if (lastPeptide[size_t(r)] == peptide)
            continue;
        lastPeptide[size_t(r)] = peptide;
        bool added = false;
        peptidesSeen.numberOf(quint64(quint32(r)) << 32 | quint32(peptide), &added);
        if (added) {
            ++row.peptides;
            rowPeptides[size_t(r)].push_back(peptide);
        }
    }
    peptidesSeen = {};
    table.m_peptideStart.reserve(rowPeptides.size() + 1);
    for (std::vector<int> &peptides : rowPeptides) {
        table.m_peptideStart.push_back(table.m_peptideIds.size());
        table.m_peptideIds.insert(table.m_peptideIds.end(), peptides.begin(), peptides.end());
        peptides = {};
    }
    table.m_peptideStart.push_back(table.m_peptideIds.size());
    control->progress(2, 4);
    if (control->stopRequested())
        return std::nullopt;

    // A strain covers the sites from its first residue's to its last's: the rows
    // from the first at or after its first site to the last at or before its last
    // site. Each strain adds one at the first such row and takes it away after the
    // last; the sums from the top are the counts. Strains mostly share their span,
    // whose rows are looked up once.
    std::vector<int> sites(table.m_rows.size());
    for (size_t r = 0; r < sites.size(); ++r)
        sites[r] = table.m_rows[r].site;
    std::vector<int> change(sites.size() + 1, 0);
    int lastFirst = 1;
    int lastLast = 0;
    size_t fromRow = 0;
    size_t toRow = 0;
    for (int strain = 0; strain < strains; ++strain) {
        const int first = set.firstCoveredSite(strain);
        const int last = set.lastCoveredSite(strain);
        if (first > last)
            continue;
        if (first != lastFirst || last != lastLast) {
            lastFirst = first;
            lastLast = last;
            fromRow = size_t(std::lower_bound(sites.begin(), sites.end(), first) - sites.begin());
            toRow = size_t(std::upper_bound(sites.begin(), sites.end(), last) - sites.begin());
        }
        ++change[fromRow];
        --change[toRow];
    }
    int covering = 0;
    for (size_t r = 0; r < table.m_rows.size(); ++r) {
        covering += change[r];
        table.m_rows[r].covered = covering;
    }
    control->progress(3, 4);

    // A strain that leaves a site's sequon undecided does not count as covering it.
    for (qsizetype i = 0; i < set.undecidedCount(); ++i) {
        const HitSet::Undecided &undecided = set.undecided(i);
        const int number = siteNumbers.find(siteKey(undecided.site));
        if (number < 0 || !set.covers(undecided.strain, undecided.site))
            continue;
        Row &row = table.m_rows[size_t(rowOf[size_t(number)])];
        ++row.unknown;
        --row.covered;
    }
    control->progress(4, 4);
    return table;
}

double SiteTable::percentSequons(int row) const
{
    return double(m_rows[size_t(row)].sequons) / double(strainTotal()) * 100;
}

double SiteTable::percentCovered(int row) const
{
    const Row &r = m_rows[size_t(row)];
    return r.covered > 0 ? double(r.sequons) / double(r.covered) * 100 : 0;
}

std::vector<SiteTable::PeptideStrains> SiteTable::peptidesAt(int row) const
{
    const HitSet &set = *m_hits;
    const int site = m_rows[size_t(row)].site;
    std::vector<PeptideStrains> peptides;
    std::unordered_map<int, size_t> placeOf;
    for (int strain = 0; strain < set.strainCount(); ++strain) {
        const qsizetype h = set.hitAt(strain, site);
        if (h < 0)
            continue;
        const int peptide = set.hit(h).peptide;
        const auto [place, added] = placeOf.emplace(peptide, peptides.size());
        if (added)
            peptides.push_back(PeptideStrains{peptide, {}});
        peptides[place->second].strains.push_back(strain);
    }
    return peptides;
}

std::array<QByteArray, SiteTable::fieldCount> SiteTable::fields(int r) const
{
    const Row &row = m_rows[size_t(r)];
    QByteArray label;
    m_hits->numbering().appendLabel(label, row.site);
    return {label,
            QByteArray::number(row.sequons),
            QByteArray::number(row.hits),
            QByteArray::number(row.covered),
            percentNumber(percentSequons(r)).toLatin1(),
            percentNumber(percentCovered(r)).toLatin1(),
            QByteArray::number(row.peptides),
            QByteArray::number(row.unknown)};
}

QByteArray SiteTable::text(const RegionList *regions) const
{
    QByteArray out(header);
    if (regions)
        out.insert(out.size() - 1, "\tregions");
    for (int r = 0; r < rowCount(); ++r) {
        for (const QByteArray &field : fields(r)) {
            out += field;
            out += '\t';
        }
        if (regions)
            out += regions->namesAt(m_rows[size_t(r)].site).toUtf8() + '\t';
        out.back() = '\n';
    }
    return out;
}

bool SiteTable::write(QIODevice &out, const RegionList *regions) const
{
    const QByteArray bytes = text(regions);
    return out.write(bytes) == bytes.size();
}
