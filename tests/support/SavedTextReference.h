#pragma once

#include "HitSet.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// The saved text of a result table worked out from the texts of its cells and
// annotations, the plain way: a second account of the format that the program's
// own writer is checked against.
namespace SavedTextReference {

// Tab-separated cells, each row followed by its annotation block, rows joined by a
// line break; a table without rows is the empty string. Names keep the ">" of
// their header: when the block holds one, two tabs go before each ">"; otherwise
// two tabs go after every line break.
inline QString format(const QVector<QStringList> &cellRows, const QStringList &annotations)
{
    QString text;
    for (qsizetype r = 0; r < cellRows.size(); ++r) {
        if (r > 0)
            text += QLatin1Char('\n');
        text += cellRows.at(r).join(QLatin1Char('\t'));
        QString block =
            QLatin1Char('\n') + (r < annotations.size() ? annotations.at(r) : QString()) + QLatin1Char('\n');
        if (block.contains(QLatin1Char('>')))
            block.replace(QLatin1Char('>'), QStringLiteral("\t\t>"));
        else
            block.replace(QLatin1Char('\n'), QStringLiteral("\n\t\t"));
        text += QLatin1Char('\n') + block + QLatin1Char('\n');
    }
    return text;
}

// The text of a window that shows both tables: the detail text, one line break,
// the summary text.
inline QString combine(const QString &detailText, const QString &summaryText)
{
    return detailText + QLatin1Char('\n') + summaryText;
}

} // namespace SavedTextReference

// The same hits with every position moved by shift.
inline std::shared_ptr<HitSet> shiftedHits(const HitSet &set, int shift)
{
    auto moved = std::make_shared<HitSet>();
    for (int s = 0; s < set.strainCount(); ++s) {
        const std::string_view name = set.name(s);
        moved->addStrain(QByteArrayView(name.data(), qsizetype(name.size())));
        for (qsizetype h = set.firstHit(s); h < set.firstHit(s + 1); ++h) {
            const HitSet::Hit &hit = set.hit(h);
            const std::string_view peptide = set.peptides().bytes(hit.peptide);
            moved->addHit(hit.tagPos + shift, hit.prefixPos + shift, hit.suffixPos + shift,
                          QByteArrayView(peptide.data(), qsizetype(peptide.size())));
        }
    }
    return moved;
}
