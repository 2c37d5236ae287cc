#include "SiteTable.h"

#include "WorkControl.h"

#include <QIODevice>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

const char SiteTable::header[] = "site\tsequons\thits\tcovered\tpercent_sequons\tpercent_covered\tpeptides\n";

QString percentNumber(double percent)
{
    return QString::number(percent, 'g', 6);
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
    std::unordered_map<int, int> sequonsAt;
    const qsizetype sequons = set.firstSequon(strains);
    for (qsizetype i = 0; i < sequons; ++i)
        ++sequonsAt[set.sequonSite(i)];
    for (const auto &[site, count] : sequonsAt)
        table.m_rows.push_back(Row{site, count, 0, 0, 0});
    std::sort(table.m_rows.begin(), table.m_rows.end(),
              [](const Row &a, const Row &b) { return a.site < b.site; });
    std::unordered_map<int, int> rowOf;
    for (size_t r = 0; r < table.m_rows.size(); ++r)
        rowOf[table.m_rows[r].site] = int(r);
    control->progress(1, 4);
    if (control->stopRequested())
        return std::nullopt;

    // Hits and distinct peptides: strains of one lineage mostly share a site's
    // peptide, so the last one seen at each row spares most lookups.
    std::unordered_set<quint64> peptidesSeen;
    std::vector<int> lastPeptide(table.m_rows.size(), -1);
    std::vector<std::vector<int>> rowPeptides(table.m_rows.size());
    for (qsizetype h = 0; h < set.hitCount(); ++h) {
        const auto found = rowOf.find(set.site(h));
        if (found == rowOf.end())
            continue; // a hit whose sequon the set does not keep: not from one reading
        Row &row = table.m_rows[size_t(found->second)];
        ++row.hits;
        const int peptide = set.hit(h).peptide;
        if (lastPeptide[size_t(found->second)] == peptide)
            continue;
        lastPeptide[size_t(found->second)] = peptide;
        if (peptidesSeen.insert(quint64(quint32(found->second)) << 32 | quint32(peptide)).second) {
            ++row.peptides;
            rowPeptides[size_t(found->second)].push_back(peptide);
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

    // A strain covers the sites from its first residue's to its last's: the strains
    // covering a site are those that begin at or before it less those that end
    // before it.
    std::vector<int> firsts;
    std::vector<int> lasts;
    firsts.reserve(size_t(strains));
    lasts.reserve(size_t(strains));
    for (int strain = 0; strain < strains; ++strain) {
        if (set.firstCoveredSite(strain) > set.lastCoveredSite(strain))
            continue;
        firsts.push_back(set.firstCoveredSite(strain));
        lasts.push_back(set.lastCoveredSite(strain));
    }
    std::sort(firsts.begin(), firsts.end());
    std::sort(lasts.begin(), lasts.end());
    for (Row &row : table.m_rows) {
        const auto begun = std::upper_bound(firsts.begin(), firsts.end(), row.site) - firsts.begin();
        const auto ended = std::lower_bound(lasts.begin(), lasts.end(), row.site) - lasts.begin();
        row.covered = int(begun - ended);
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

QByteArray SiteTable::text() const
{
    QByteArray out(header);
    const SiteNumbering &numbering = m_hits->numbering();
    for (int r = 0; r < rowCount(); ++r) {
        const Row &row = m_rows[size_t(r)];
        numbering.appendLabel(out, row.site);
        out += '\t' + QByteArray::number(row.sequons) + '\t' + QByteArray::number(row.hits) + '\t' +
               QByteArray::number(row.covered) + '\t' + percentNumber(percentSequons(r)).toLatin1() + '\t' +
               percentNumber(percentCovered(r)).toLatin1() + '\t' + QByteArray::number(row.peptides) + '\n';
    }
    return out;
}

bool SiteTable::write(QIODevice &out) const
{
    const QByteArray bytes = text();
    return out.write(bytes) == bytes.size();
}
