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

// Appends the first cellCount strings of cells, tab-separated, and the annotation block.
void appendRow(QString &text, const QStringList &cells, qsizetype cellCount, const QString &annotation)
{
    for (qsizetype c = 0; c < cellCount; ++c) {
        if (c > 0)
            text += QLatin1Char('\t');
        text += cells.at(c);
    }
    text += annotationBlock(annotation);
}

// The row of aggregation rows: all strings but the last are cells, the last is the annotation.
void appendAggregationRow(QString &text, const QStringList &row)
{
    appendRow(text, row, qMax<qsizetype>(row.size() - 1, 0), row.isEmpty() ? QString() : row.last());
}

} // namespace

QString format(const QVector<QStringList> &cellRows, const QStringList &annotations)
{
    QString text;
    for (int r = 0; r < cellRows.size(); ++r) {
        if (r > 0)
            text += QLatin1Char('\n');
        appendRow(text, cellRows.at(r), cellRows.at(r).size(),
                  r < annotations.size() ? annotations.at(r) : QString());
    }
    return text;
}

QString formatRows(const QVector<QStringList> &rows)
{
    QString text;
    for (int r = 0; r < rows.size(); ++r) {
        if (r > 0)
            text += QLatin1Char('\n');
        appendAggregationRow(text, rows.at(r));
    }
    return text;
}

QByteArray formatRowsUtf8(const QVector<QStringList> &rows)
{
    QByteArray bytes;
    QString text;
    for (int r = 0; r < rows.size(); ++r) {
        text.clear();
        if (r > 0)
            text += QLatin1Char('\n');
        appendAggregationRow(text, rows.at(r));
        bytes += text.toUtf8();
    }
    return bytes;
}

QString combine(const QString &detailText, const QString &summaryText)
{
    return detailText + QLatin1Char('\n') + summaryText;
}

} // namespace TableText
