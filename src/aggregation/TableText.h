#pragma once

#include "ResultTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;

// The saved text of a result table: tab-separated cells, each row followed by its
// annotation block (the row's entries, indented), line feeds, no header line. The
// windows and the batch command both write through these functions, so their files
// are byte-identical.
namespace TableText {

// The text of one cell as the tables show it: the running number from 1, the site
// from 1, the cleavage residues "from-to" from 1, the share "percent(count)" and the
// peptide with its first and last residue in parentheses.
QString cellText(const ResultTable &table, int row, int column);

// The row's entries, each ended by a line break (at most `limit` of them).
QString annotation(const ResultTable &table, int row, qsizetype limit = -1);

// The whole table as UTF-8.
QByteArray utf8(const ResultTable &table);
// Writes the table as UTF-8, a block at a time; false when the device fails.
bool write(const ResultTable &table, QIODevice &out);

// The same format for cells and annotations given as text: cellRows[r] holds the
// cell texts of row r, annotations[r] its annotation. A table without rows gives the
// empty string.
QString format(const QVector<QStringList> &cellRows, const QStringList &annotations);

// The text of a window that shows both tables: the detail text, one line break,
// the summary text.
QString combine(const QString &detailText, const QString &summaryText);

// "%1(%2)": count / total * 100 with six significant digits, then count.
QString percentText(int count, int total);
// The peptide with its first and last residue in parentheses: (K)AANGSTAR(L).
QString markedPeptide(const QString &peptide);

} // namespace TableText
