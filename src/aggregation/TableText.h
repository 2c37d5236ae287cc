#pragma once

#include "ResultTable.h"

#include <QByteArray>
#include <QString>

class QIODevice;
class WorkControl;

// The saved text of a result table: tab-separated cells, each row followed by its
// annotation block (the row's entries, indented), line feeds, no header line. The
// windows and the batch command both write through these functions, so their files
// are byte-identical.
namespace TableText {

// The text of one cell as the tables show it: the running number from 1, the site's
// label (its position from 1 by default), the cleavage residues "from-to" from 1, the share "percent(count)"
// and the peptide with its first and last residue in parentheses.
QString cellText(const ResultTable &table, int row, int column);

// The row's entries, each ended by a line break (at most `limit` of them).
QString annotation(const ResultTable &table, int row, qsizetype limit = -1);

// The whole table as UTF-8.
QByteArray utf8(const ResultTable &table);
// Writes the table as UTF-8, a block at a time; false when the device fails or
// control (null: never stops) asked to stop first.
bool write(const ResultTable &table, QIODevice &out, WorkControl *control = nullptr);

// "%1(%2)": count / total * 100 with six significant digits, then count.
QString percentText(int count, int total);
// The peptide with its first and last residue in parentheses: (K)AANGSTAR(L).
QString markedPeptide(const QString &peptide);

} // namespace TableText
