#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The saved text of a result table: tab-separated cells, each row followed by its
// annotation block, line feeds, no header line. The windows and the batch command
// both write through these functions, so their files are byte-identical.
namespace TableText {

// cellRows[r] holds the cell texts of row r, annotations[r] its annotation (entries
// each ended by a line break). A table without rows gives the empty string.
QString format(const QVector<QStringList> &cellRows, const QStringList &annotations);

// The same for aggregation rows, whose last string is the annotation.
QString formatRows(const QVector<QStringList> &rows);
// formatRows() as UTF-8, built row by row: for large tables that are written to a
// file straight away.
QByteArray formatRowsUtf8(const QVector<QStringList> &rows);

// The text of a window that shows both tables: the detail text, one line break,
// the summary text.
QString combine(const QString &detailText, const QString &summaryText);

} // namespace TableText
