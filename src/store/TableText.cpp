#include "TableText.h"

namespace TableText {

namespace {

QString annotationBlock(const QString &annotation)
{
    // Names of sequences keep the ">" of their header: two tabs go before each of
    // them. Peptide lists have no ">": two tabs go after every line break.
    QString block = QLatin1Char('\n') + annotation + QLatin1Char('\n');
    if (block.contains(QLatin1Char('>')))
        block.replace(QLatin1Char('>'), QStringLiteral("\t\t>"));
    else
        block.replace(QLatin1Char('\n'), QStringLiteral("\n\t\t"));
    return QLatin1Char('\n') + block + QLatin1Char('\n');
}

} // namespace

QString format(const QVector<QStringList> &cellRows, const QStringList &annotations)
{
    QString text;
    for (int r = 0; r < cellRows.size(); ++r) {
        if (r > 0)
            text += QLatin1Char('\n');
        text += cellRows.at(r).join(QLatin1Char('\t'));
        text += annotationBlock(r < annotations.size() ? annotations.at(r) : QString());
    }
    return text;
}

QString formatRows(const QVector<QStringList> &rows)
{
    QVector<QStringList> cells;
    QStringList annotations;
    cells.reserve(rows.size());
    annotations.reserve(rows.size());
    for (const QStringList &row : rows) {
        cells.append(row.mid(0, row.size() - 1));
        annotations.append(row.isEmpty() ? QString() : row.last());
    }
    return format(cells, annotations);
}

QString combine(const QString &detailText, const QString &summaryText)
{
    return detailText + QLatin1Char('\n') + summaryText;
}

} // namespace TableText
