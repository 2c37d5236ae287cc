/*
 * Builds the gain and loss window on SiteView: an item filter, a shown count, a TSV export and a
 * table backed by GainLossModel. startCounting() picks a reference, either the numbering's or the
 * chosen strain, and runs a GainLossJob whose table goes into the model. m_referenceName is set
 * there, emptied by clearShown() and read by updateLines(). updateLines() rewrites the header and
 * count lines whenever the model resets or starts or ends an arrangement. setAnalysis() and
 * setHits() store the chosen strain before the base class takes the new set.
 */
#include "GainLossWindow.h"

#include "Analysis.h"
#include "ProductJob.h"
#include "GainLossModel.h"
#include "HitSet.h"
#include "ResultLines.h"
#include "TableLook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using ResultLines::counted;

} // namespace

GainLossWindow::GainLossWindow(QWidget *parent)
    : SiteView(tr("Gain and Loss of Sites"), QStringLiteral("referenceLine"), parent),
      m_model(new GainLossModel(this))
{
    headerLine()->setWordWrap(true);

    m_filterEdit = addFilter(QStringLiteral("itemFilter"), tr("Part of an item's name"));
    controls()->addSpacing(12);
    addShownCount();
    addTableExport(
        {tr("Export &TSV…"),
         tr("Writes the items shown, as filtered and sorted, with their gained, lost and not covered "
            "sites, as tab-separated values"),
         tr("Export Gain and Loss"), tsvFilter(), tr("Gain and Loss of Sites"), "item", "items"});

    QTableView *items = makeTable(QStringLiteral("gainLossTable"), m_model);
    // In file order until a header is clicked. The model sorts off the GUI thread;
    // the header shows the sort asked for at once.
    items->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting makes the view sort by its current indicator. The indicator was set to -1
    // just before, so the model is asked for file order rather than the first column.
    items->setSortingEnabled(true);
    items->setAlternatingRowColors(true);
    items->setToolTip(tr("Double-click an item to show it in the main window"));
    // The last column is the last site list, and it takes any width left over.
    items->horizontalHeader()->setStretchLastSection(true);
    addToFrame(items, 1);
    resize(1000, 600);

    connect(m_filterEdit, &QLineEdit::textChanged, m_model, &GainLossModel::setFilterText);
    // A reset and both ends of an arrangement refresh the lines, so "sorting…" and "filtering…"
    // appear and go away with the work.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GainLossWindow::updateLines);
    connect(m_model, &GainLossModel::rowsArranging, this, &GainLossWindow::updateLines);
    connect(m_model, &GainLossModel::rowsArranged, this, &GainLossWindow::updateLines);
    // The clicked row is a view row; strain() turns it into the file index that the main window
    // expects.
    connect(items, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit strainActivated(m_model->strain(index.row()));
    });

    // No hit set yet, so this clears the reference line and shows no count.
    updateLines();
}

void GainLossWindow::setAnalysis(std::shared_ptr<Analysis> analysis, int chosenStrain)
{
    // Stored first, so any counting the base class starts for the new set sees this strain.
    m_chosenStrain = chosenStrain;
    SiteView::setAnalysis(std::move(analysis));
}

void GainLossWindow::setHits(std::shared_ptr<const HitSet> hits, int chosenStrain)
{
    m_chosenStrain = chosenStrain;
    SiteView::setHits(std::move(hits));
}

GainLossJob *GainLossWindow::countingJob() const
{
    return countingAs<GainLossJob>();
}

void GainLossWindow::clearShown()
{
    // With the reference name emptied, updateLines() asks for an item until startCounting() finds
    // a reference.
    m_model->clear();
    exportedLine()->hide();
    m_referenceName.clear();
}

void GainLossWindow::startCounting()
{
    const HitSet &hits = *this->hits();
    // Without sites there is nothing to compare; updateLines() explains this in the header line.
    if (!hits.keepsSites())
        return;
    // The numbering's reference is used whenever the hit set has one. Otherwise a chosen strain
    // inside range is used, for example strain 3 of 10 gives reference 3. A chosen strain of -1 or
    // out of range starts no job, and the header asks for an item.
    int reference = Analysis::numberingReference;
    if (const SequenceSites *numbered = hits.numberingReference())
        m_referenceName = numbered->name;
    else if (m_chosenStrain >= 0 && m_chosenStrain < hits.strainCount())
        m_referenceName = hits.strainSites(reference = m_chosenStrain).name;
    else
        return;
    // The job captures the analysis and the reference by value, so it reads nothing from the
    // window while it runs.
    count<GainLossJob>(new GainLossJob([analysis = analysis(), reference](WorkControl *c) {
                           return analysis->gainLoss(reference, c);
                       }),
                       [this](GainLossJob *job) {
                           m_model->setTable(job->result());
                           // Only the Gained and Lost site lists are fitted here.
                           TableLook::fitSiteListColumns(
                               tableView(), {GainLossModel::GainedSites, GainLossModel::LostSites});
                       });
}

void GainLossWindow::updateLines()
{
    const GainLossTable *table = m_model->table().get();
    const HitSet *hits = this->hits().get();
    QLabel *referenceLine = headerLine();
    if (!hits) {
        referenceLine->clear();
    } else if (!hits->keepsSites()) {
        referenceLine->setText(tr("The file was read without the sites of each strain."));
    } else if (m_referenceName.isEmpty()) {
        referenceLine->setText(tr("Choose an item in the main window to compare the strains with."));
    } else {
        const QString whose = hits->numberingReference() ? tr("the reference of the numbering")
                                                         : tr("the item chosen in the main window");
        QString text =
            tr("Compared with %1 (%2) — %3").arg(m_referenceName, whose, hits->numbering().description());
        // While a comparison runs, its progress shows in place of the strain count of any older
        // table.
        if (isCounting())
            text += tr(" — comparing…");
        else if (table)
            text += QStringLiteral(" — ") + counted(table->strainCount(), "strain", "strains");
        referenceLine->setText(text);
    }
    QString shown;
    if (table) {
        shown = shownOf(m_model->shownCount(), table->strainCount(), "item", "items");
        if (m_model->isArranging())
            shown += m_model->isSorting() ? tr(" — sorting…") : tr(" — filtering…");
    }
    // The second argument tells updateCount() whether there is a table, since the count stays
    // empty without one.
    updateCount(shown, table != nullptr);
}
