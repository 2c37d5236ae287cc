#include "OutputTable.h"

#include "SiteNumbering.h"
#include "TableLook.h"

#include <QCoreApplication>
#include <QTableWidget>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("OutputTable", text);
}

} // namespace

namespace OutputTable {

void describeColumns(QTableWidget *table, const SiteNumbering &numbering)
{
    // Positions count the residues scanned: an aligned row without its gaps.
    const bool byPosition = numbering.mode() == SiteNumbering::Mode::Position;
    const QString inSequence = byPosition ? tr("in this sequence") : tr("in this sequence, gaps not counted");
    QString position = tr("The position of the sequon's N %1, counted from 1").arg(inSequence);
    if (!byPosition)
        position +=
            tr(". The result and Sites windows number sites otherwise (%1)").arg(numbering.description());
    position += tr(". Sites are numbered %1").arg(numbering.inWords());
    const QStringList tips = {
        tr("The hit's running number in this item, from 1"),
        tr("Where the sequon's tryptic peptide begins: the position of the cleavage residue (K or R) "
           "before the sequon %1, counted from 1")
            .arg(inSequence),
        tr("Where the sequon's tryptic peptide ends: the position of the cleavage residue (K or R) after "
           "the sequon %1, counted from 1")
            .arg(inSequence),
        tr("The sequon: N, any residue but P, then S or T"),
        position,
        tr("The tryptic peptide that carries the sequon, from the cleavage residue before it to the residue "
           "after the one that ends it"),
    };
    for (int column = 0; column < table->columnCount() && column < tips.size(); ++column) {
        QTableWidgetItem *header = table->horizontalHeaderItem(column);
        if (!header) {
            header = new QTableWidgetItem;
            table->setHorizontalHeaderItem(column, header);
        }
        header->setToolTip(TableLook::toolTipLines(tips.at(column)));
    }
}

} // namespace OutputTable
