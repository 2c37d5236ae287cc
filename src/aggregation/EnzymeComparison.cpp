#include "EnzymeComparison.h"

#include "Enzyme.h"
#include "WorkControl.h"

#include <QIODevice>

#include <algorithm>

std::optional<EnzymeComparison> EnzymeComparison::aggregate(std::shared_ptr<const SiteTable> sites,
                                                            WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    EnzymeComparison table(std::move(sites));
    const SiteTable &siteTable = *table.m_sites;
    const HitSet &set = siteTable.hits();
    const int rows = siteTable.rowCount();
    std::vector<int> rowSites(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        rowSites[size_t(r)] = siteTable.row(r).site;

    // Per row, a count for each combination of enzymes seen: strains of one protein
    // show few of the 512.
    std::vector<std::vector<int>> counts(static_cast<size_t>(rows));
    const qsizetype sequons = set.firstSequon(set.strainCount());
    control->progress(0, sequons);
    for (qsizetype i = 0; i < sequons; ++i) {
        if ((i & 0xffff) == 0 && control->stopRequested())
            return std::nullopt;
        const quint16 mask = set.sequonEnzymes(i);
        if (mask == 0)
            continue;
        const auto found = std::lower_bound(rowSites.begin(), rowSites.end(), set.sequonSite(i));
        if (found == rowSites.end() || *found != set.sequonSite(i))
            continue;
        std::vector<int> &row = counts[size_t(found - rowSites.begin())];
        if (row.size() <= mask)
            row.resize(size_t(mask) + 1);
        ++row[mask];
    }
    table.m_masks.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const std::vector<int> &row = counts[size_t(r)];
        for (size_t mask = 1; mask < row.size(); ++mask) {
            if (row[mask] > 0)
                table.m_masks[size_t(r)].emplace_back(quint16(mask), row[mask]);
        }
    }
    control->progress(sequons, sequons);
    return table;
}

int EnzymeComparison::enzymeCount()
{
    return int(enzymes().size());
}

QString EnzymeComparison::enzymeName(int enzyme)
{
    return enzymes()[size_t(enzyme)].name;
}

int EnzymeComparison::reached(int row, quint32 enzymeBits) const
{
    int strains = 0;
    for (const auto &[mask, count] : m_masks[size_t(row)]) {
        if (mask & enzymeBits)
            strains += count;
    }
    return strains;
}

double EnzymeComparison::percent(int row, quint32 enzymeBits) const
{
    const int covered = m_sites->row(row).covered;
    return covered > 0 ? double(reached(row, enzymeBits)) / double(covered) * 100 : 0;
}

QByteArray EnzymeComparison::text(const std::vector<int> *rows) const
{
    QByteArray out("site\tcovered");
    for (int e = 0; e < enzymeCount(); ++e)
        out += '\t' + enzymeName(e).toUtf8();
    out += '\n';
    const SiteNumbering &numbering = m_sites->hits().numbering();
    const int count = rows ? int(rows->size()) : rowCount();
    for (int i = 0; i < count; ++i) {
        const int r = rows ? (*rows)[size_t(i)] : i;
        numbering.appendLabel(out, m_sites->row(r).site);
        out += '\t' + QByteArray::number(m_sites->row(r).covered);
        for (int e = 0; e < enzymeCount(); ++e)
            out += '\t' + percentNumber(percent(r, e)).toLatin1();
        out += '\n';
    }
    return out;
}

bool EnzymeComparison::write(QIODevice &out, const std::vector<int> *rows) const
{
    const QByteArray bytes = text(rows);
    return out.write(bytes) == bytes.size();
}
