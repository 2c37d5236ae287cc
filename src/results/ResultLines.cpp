/*
 * Builds the text of the lines that result windows put around their tables: a count with its
 * singular or plural noun, a line led by the hit set's site numbering, and plain-text labels that
 * report where an export went.
 */
#include "ResultLines.h"

#include "HitSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

namespace ResultLines {

QString counted(qsizetype count, const char *one, const char *many)
{
    // Only a count of exactly 1 takes the singular; 0 gives "0 strains".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString numbered(const HitSet &hits, const QString &after)
{
    return hits.numbering().description() + QStringLiteral(" — ") + after;
}

QLabel *plainLine(const QString &objectName, QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setObjectName(objectName);
    line->setTextFormat(Qt::PlainText);
    return line;
}

QLabel *exportedLine(QWidget *parent)
{
    QLabel *line = plainLine(QStringLiteral("exportedLine"), parent);
    line->hide();
    return line;
}

void tellExported(QLabel *line, const QString &what, const QString &fileName)
{
    line->setText(QCoreApplication::translate("ResultLines", "Exported %1 to %2")
                      .arg(what, QDir::toNativeSeparators(fileName)));
    line->show();
}

} // namespace ResultLines
