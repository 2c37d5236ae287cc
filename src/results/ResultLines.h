#pragma once

#include <QString>

class HitSet;
class QLabel;
class QWidget;

// The lines of text the result windows show around their tables and charts, in
// one wording for every window.
namespace ResultLines {

// "1 strain", "12 strains".
QString counted(qsizetype count, const char *one, const char *many);
// The numbering of the hit set's sites, then `after`: "… — 12 strains".
QString numbered(const HitSet &hits, const QString &after);
// A label of plain text with the object name tests find it by.
QLabel *plainLine(const QString &objectName, QWidget *parent);
// The hidden line that names the file the last export wrote.
QLabel *exportedLine(QWidget *parent);
// Names `what` an export wrote to `fileName` on that line, and shows it.
void tellExported(QLabel *line, const QString &what, const QString &fileName);

} // namespace ResultLines
