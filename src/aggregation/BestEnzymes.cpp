#include "BestEnzymes.h"

#include "EnzymeComparison.h"
#include "SiteNumbering.h"

#include <QIODevice>

const char BestEnzymes::header[] = "site\tcovered\tpercent_sequons\tenzyme\tenzyme_percent\tenzyme_"
                                   "reaches\tpair\tpair_percent\tpair_reaches\n";

bool BestEnzymes::kept(const EnzymeComparison &comparison, int row, double minimumPercent)
{
    return shownPercent(comparison.sites().percentSequons(row)) >= minimumPercent;
}

BestEnzymes BestEnzymes::choose(std::shared_ptr<const EnzymeComparison> comparison, double minimumPercent,
                                double share)
{
    BestEnzymes best;
    best.m_comparison = std::move(comparison);
    best.m_share = share;
    const EnzymeComparison &table = *best.m_comparison;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (kept(table, row, minimumPercent))
            best.m_rows.push_back(row);
    }
    if (!best.m_rows.empty()) {
        best.m_single = EnzymeChoice::best(table, best.m_rows, share, false);
        best.m_pair = EnzymeChoice::best(table, best.m_rows, share, true);
    }
    return best;
}

QByteArray BestEnzymes::text() const
{
    QByteArray out(header);
    const EnzymeComparison &table = *m_comparison;
    const SiteTable &sites = table.sites();
    const SiteNumbering &numbering = sites.hits().numbering();
    const QByteArray single = EnzymeChoice::enzymesText(m_single.enzymes).toUtf8();
    const QByteArray pair = EnzymeChoice::enzymesText(m_pair.enzymes).toUtf8();
    const auto choice = [&](const QByteArray &name, quint32 enzymes, int row) {
        return '\t' + name + '\t' + percentNumber(table.percent(row, enzymes)).toLatin1() +
               (EnzymeChoice::reaches(table, row, enzymes, m_share) ? "\tyes" : "\tno");
    };
    for (int row : m_rows) {
        numbering.appendLabel(out, sites.row(row).site);
        out += '\t' + QByteArray::number(sites.row(row).covered) + '\t' +
               percentNumber(sites.percentSequons(row)).toLatin1();
        out += choice(single, m_single.enzymes, row);
        out += choice(pair, m_pair.enzymes, row);
        out += '\n';
    }
    return out;
}

bool BestEnzymes::write(QIODevice &out) const
{
    const QByteArray bytes = text();
    return out.write(bytes) == bytes.size();
}
