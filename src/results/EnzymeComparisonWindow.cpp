/*
 * Builds the enzyme comparison window. It holds two percent spin boxes, a filtered and sortable
 * heat-map table, a header line, a shown-count line and a bold line naming the best single enzyme
 * and the best pair. Counting runs only when the hits keep sites and were read with enzyme
 * comparison; the result goes into the model, and the columns are then refitted. The
 * minimum-percent box drives the proxy filter, and any change to the proxy's rows rewrites the
 * header and the count, then the best line. The share box rewrites only the best line.
 */
#include "EnzymeComparisonWindow.h"

#include "BestEnzymes.h"
#include "Analysis.h"
#include "ProductJob.h"
#include "EnzymeComparisonModel.h"
#include "HitSet.h"
#include "PeptideTableModel.h"
#include "ResultLines.h"
#include "SiteTableModel.h"
#include "TableLook.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using ResultLines::counted;

// "trypsin reaches 12 of 14 sites (mean 93.1%)".
QString choiceText(const EnzymeChoice &choice, int sites)
{
    // For example, 12 reached of 14 gives "12 of 14 sites"; a full reach gives "every site", or
    // "the site" when only one site is shown.
    const QString reach =
        choice.reached == sites
            ? (sites == 1 ? QStringLiteral("the site") : QStringLiteral("every site"))
            : QStringLiteral("%1 of %2").arg(choice.reached).arg(counted(sites, "site", "sites"));
    // The mean percent is written with one decimal.
    return QStringLiteral("%1 reaches %2 (mean %3%)")
        .arg(EnzymeChoice::enzymesText(choice.enzymes), reach, QString::number(choice.meanPercent, 'f', 1));
}

} // namespace

EnzymeComparisonWindow::EnzymeComparisonWindow(QWidget *parent)
    : SiteView(tr("Enzyme Comparison"), QStringLiteral("numberingLine"), parent),
      m_model(new EnzymeComparisonModel(this)), m_filter(new EnzymeFilterModel(this))
{
    // The proxy gets its source before the table is built on it.
    m_filter->setSourceModel(m_model);
    // The header line joins the numbering, the strain count and the digest, so it can grow long
    // and must wrap.
    headerLine()->setWordWrap(true);

    m_minimumPercent = new QDoubleSpinBox(this);
    m_minimumPercent->setObjectName(QStringLiteral("minimumPercent"));
    m_minimumPercent->setRange(0, 100);
    m_minimumPercent->setDecimals(1);
    m_minimumPercent->setSuffix(QStringLiteral(" %"));
    m_minimumPercent->setToolTip(tr("Hides the sites where fewer strains have a sequon"));
    // The '&' gives the label a shortcut that moves focus to its buddy spin box.
    auto *minimumLabel = new QLabel(tr("&Sequons in at least:"), this);
    minimumLabel->setBuddy(m_minimumPercent);
    auto *ofStrains = new QLabel(tr("of strains"), this);

    m_share = new QDoubleSpinBox(this);
    m_share->setObjectName(QStringLiteral("reachedShare"));
    m_share->setRange(0, 100);
    m_share->setDecimals(1);
    m_share->setSuffix(QStringLiteral(" %"));
    m_share->setToolTip(tr("An enzyme reaches a site when at least this share of the covering strains get a "
                           "detectable peptide from it"));
    auto *shareLabel = new QLabel(tr("&Reached in at least:"), this);
    shareLabel->setBuddy(m_share);
    auto *ofCovering = new QLabel(tr("of covering strains"), this);

    controls()->addWidget(minimumLabel);
    controls()->addWidget(m_minimumPercent);
    controls()->addWidget(ofStrains);
    controls()->addSpacing(12);
    controls()->addWidget(shareLabel);
    controls()->addWidget(m_share);
    controls()->addWidget(ofCovering);
    controls()->addStretch(1);
    addShownCount();
    addTableExport({tr("Export &TSV…"),
                    tr("Writes the sites shown, as filtered and sorted, with the percent for each enzyme, as "
                       "tab-separated values"),
                    tr("Export Enzyme Comparison"), tsvFilter(), tr("Enzyme Comparison"), "site", "sites"});

    m_bestLine = ResultLines::plainLine(QStringLiteral("bestLine"), this);
    m_bestLine->setWordWrap(true);
    QFont bold = m_bestLine->font();
    bold.setBold(true);
    m_bestLine->setFont(bold);

    // The view shows the proxy, so filtering and sorting never touch the model's rows.
    QTableView *sites = makeTable(QStringLiteral("enzymeTable"), m_model, m_filter);
    sites->setSortingEnabled(true);
    // Site sorting uses the row index, so the table starts in site order.
    sites->sortByColumn(EnzymeComparisonModel::Site, Qt::AscendingOrder);

    addToFrame(m_bestLine);
    addToFrame(sites, 1);
    resize(1250, 700);

    connect(m_minimumPercent, &QDoubleSpinBox::valueChanged, m_filter, &EnzymeFilterModel::setMinimumPercent);
    connect(m_share, &QDoubleSpinBox::valueChanged, this, &EnzymeComparisonWindow::updateBest);
    // Filtering and new tables both reach the window as proxy row changes or resets; each one
    // reruns updateLines(), which ends with updateBest().
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &EnzymeComparisonWindow::updateLines);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &EnzymeComparisonWindow::updateLines);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &EnzymeComparisonWindow::updateLines);

    // The defaults are set after the connections, so they reach the filter and the best line
    // through the same path as user edits.
    m_minimumPercent->setValue(BestEnzymes::defaultMinimumPercent);
    m_share->setValue(BestEnzymes::defaultShare);
    // An explicit call, because a default equal to a box's starting value emits no valueChanged.
    updateLines();
}

EnzymeComparisonJob *EnzymeComparisonWindow::countingJob() const
{
    return countingAs<EnzymeComparisonJob>();
}

void EnzymeComparisonWindow::clearShown()
{
    m_model->clear();
    exportedLine()->hide();
}

void EnzymeComparisonWindow::startCounting()
{
    // Without kept sites or enzyme comparison nothing is counted, and updateLines() says why.
    if (hits()->keepsSites() && hits()->peptideRequest().compareEnzymes)
        count<EnzymeComparisonJob>(new EnzymeComparisonJob([analysis = analysis()](WorkControl *c) {
                                       return analysis->enzymeComparison(c);
                                   }),
                                   [this](EnzymeComparisonJob *job) {
                                       m_model->setTable(job->result());
                                       // Widths depend on the cells, so the columns are fitted
                                       // only after the rows are in.
                                       fitColumns();
                                   });
}

void EnzymeComparisonWindow::fitColumns()
{
    QTableView *sites = tableView();
    // Every column is fitted first; the enzyme columns are then widened to one common width.
    TableLook::fitColumns(sites);
    // A grid of equal cells reads as a heat map.
    const int first = EnzymeComparisonModel::FirstEnzyme;
    const int enzymes = m_model->columnCount() - first;
    int width = 0;
    for (int column = first; column < m_model->columnCount(); ++column)
        width = std::max(width, sites->columnWidth(column));
    int fixed = 0;
    for (int column = 0; column < first; ++column)
        fixed += sites->columnWidth(column);
    // The common width is the wider of the widest enzyme column and an even share of the remaining
    // viewport: with a 1200-pixel viewport, 200 pixels of fixed columns and 10 enzymes, the share
    // is 100, and a widest enzyme column of 120 keeps 120.
    width = std::max(width, (sites->viewport()->width() - fixed) / enzymes);
    for (int column = first; column < m_model->columnCount(); ++column)
        sites->setColumnWidth(column, width);
}

void EnzymeComparisonWindow::updateLines()
{
    const EnzymeComparison *comparison = m_model->comparison().get();
    const HitSet *hits = this->hits().get();
    QString line;
    // With no hits at all, the header is left empty.
    if (hits && (!hits->keepsSites() || !hits->peptideRequest().compareEnzymes)) {
        line = tr("The file was read without comparing enzymes.");
    } else if (hits) {
        line = hits->numbering().description();
        if (isCounting())
            line += tr(" — counting…");
        else if (comparison)
            line += QStringLiteral(" — ") + counted(comparison->sites().strainTotal(), "strain", "strains");
        line += tr(" — every enzyme with no missed cleavage");
        const QString digest = PeptideTableModel::requestText(hits->peptideRequest());
        if (!digest.isEmpty())
            line += tr("; the file was read with %1").arg(digest);
    }
    headerLine()->setText(line);
    // The count is shown only while there is a comparison; the flag passes along whether there is
    // one.
    updateCount(comparison ? shownOf(m_filter->rowCount(), comparison->rowCount(), "site", "sites")
                           : QString(),
                comparison != nullptr);
    updateBest();
}

void EnzymeComparisonWindow::updateBest()
{
    const std::shared_ptr<const EnzymeComparison> comparison = m_model->comparison();
    if (!comparison) {
        m_bestLine->clear();
        return;
    }
    // The best choices consider only the shown rows, in site order, so hidden sites neither help
    // nor hurt an enzyme.
    const std::vector<int> rows = m_filter->shownRows();
    if (rows.empty()) {
        m_bestLine->setText(tr("No site shown."));
        return;
    }
    const double share = m_share->value();
    const int sites = int(rows.size());
    // false asks for the best single enzyme and true for the best pair.
    const EnzymeChoice single = EnzymeChoice::best(*comparison, rows, share, false);
    const EnzymeChoice pair = EnzymeChoice::best(*comparison, rows, share, true);
    QString text =
        tr("Best enzyme: %1. Best pair: %2.").arg(choiceText(single, sites), choiceText(pair, sites));
    // No enzyme reaches a site where too few covering strains have the sequon: said,
    // so that nobody looks for a better enzyme there.
    const SiteTable &table = comparison->sites();
    QStringList missed;
    QStringList fewSequons;
    for (int row : rows) {
        // A site counts as missed only when neither the best single enzyme nor the best pair
        // reaches it.
        if (EnzymeChoice::reaches(*comparison, row, single.enzymes, share) ||
            EnzymeChoice::reaches(*comparison, row, pair.enzymes, share))
            continue;
        missed << table.label(row);
        // Compared as shown: with a share of 50, a site shown at 40.0 % is listed.
        if (SiteTableModel::shownPercent(table.percentCovered(row)) < share)
            fewSequons << table.label(row);
    }
    if (!missed.isEmpty())
        text += tr(" Neither reaches %1.").arg(missed.join(QStringLiteral(", ")));
    if (!fewSequons.isEmpty()) {
        // Three labels join as "12, 30 and 45" with the plural sentence; a single label stands
        // alone with the singular one.
        const QString last = fewSequons.takeLast();
        const QString sites =
            fewSequons.isEmpty() ? last : fewSequons.join(QStringLiteral(", ")) + tr(" and ") + last;
        text += (fewSequons.isEmpty() ? tr(" %1 has a sequon in fewer than %2% of its covering strains.")
                                      : tr(" %1 have a sequon in fewer than %2% of their covering strains."))
                    .arg(sites, QString::number(share));
    }
    m_bestLine->setText(text);
}
