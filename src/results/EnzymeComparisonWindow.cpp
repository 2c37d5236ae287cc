#include "EnzymeComparisonWindow.h"

#include "BestEnzymes.h"
#include "EnzymeComparisonJob.h"
#include "EnzymeComparisonModel.h"
#include "HitSet.h"
#include "PeptideTableModel.h"
#include "ResultLines.h"
#include "ResultSaver.h"
#include "SiteTableModel.h"
#include "TableLook.h"
#include "WindowKeys.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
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
    const QString reach =
        choice.reached == sites
            ? (sites == 1 ? QStringLiteral("the site") : QStringLiteral("every site"))
            : QStringLiteral("%1 of %2").arg(choice.reached).arg(counted(sites, "site", "sites"));
    return QStringLiteral("%1 reaches %2 (mean %3%)")
        .arg(EnzymeChoice::enzymesText(choice.enzymes), reach, QString::number(choice.meanPercent, 'f', 1));
}

} // namespace

EnzymeComparisonWindow::EnzymeComparisonWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(new EnzymeComparisonModel(this)),
      m_filter(new EnzymeFilterModel(this))
{
    setWindowTitle(tr("Enzyme Comparison"));
    WindowKeys::closeOnKeys(this);
    m_filter->setSourceModel(m_model);

    m_numberingLine = ResultLines::plainLine(QStringLiteral("numberingLine"), this);
    m_numberingLine->setWordWrap(true);

    m_minimumPercent = new QDoubleSpinBox(this);
    m_minimumPercent->setObjectName(QStringLiteral("minimumPercent"));
    m_minimumPercent->setRange(0, 100);
    m_minimumPercent->setDecimals(1);
    m_minimumPercent->setSuffix(QStringLiteral(" %"));
    m_minimumPercent->setToolTip(tr("Hides the sites where fewer strains have a sequon"));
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

    m_shownCount = new QLabel(this);
    m_shownCount->setObjectName(QStringLiteral("shownCount"));
    m_export = new QPushButton(tr("Export &TSV…"), this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setToolTip(tr(
        "Writes the sites shown, as filtered and sorted, with the percent for each enzyme, as tab-separated "
        "values"));

    auto *controls = new QHBoxLayout;
    controls->addWidget(minimumLabel);
    controls->addWidget(m_minimumPercent);
    controls->addWidget(ofStrains);
    controls->addSpacing(12);
    controls->addWidget(shareLabel);
    controls->addWidget(m_share);
    controls->addWidget(ofCovering);
    controls->addStretch(1);
    controls->addWidget(m_shownCount);
    controls->addWidget(m_export);

    m_bestLine = ResultLines::plainLine(QStringLiteral("bestLine"), this);
    m_bestLine->setWordWrap(true);
    QFont bold = m_bestLine->font();
    bold.setBold(true);
    m_bestLine->setFont(bold);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("enzymeTable"));
    m_table->setModel(m_filter);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(EnzymeComparisonModel::Site, Qt::AscendingOrder);
    TableLook::setUpRowTable(m_table);

    m_exportedLine = ResultLines::exportedLine(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_numberingLine);
    layout->addLayout(controls);
    layout->addWidget(m_bestLine);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_exportedLine);
    resize(1250, 700);

    connect(m_minimumPercent, &QDoubleSpinBox::valueChanged, m_filter, &EnzymeFilterModel::setMinimumPercent);
    connect(m_share, &QDoubleSpinBox::valueChanged, this, &EnzymeComparisonWindow::updateBest);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &EnzymeComparisonWindow::updateLines);
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &EnzymeComparisonWindow::updateLines);
    connect(m_filter, &QAbstractItemModel::modelReset, this, &EnzymeComparisonWindow::updateLines);
    connect(m_export, &QPushButton::clicked, this, &EnzymeComparisonWindow::exportTable);

    m_minimumPercent->setValue(BestEnzymes::defaultMinimumPercent);
    m_share->setValue(BestEnzymes::defaultShare);
    updateLines();
}

// A count still running stops at its next check and deletes itself.
EnzymeComparisonWindow::~EnzymeComparisonWindow() = default;

EnzymeComparisonJob *EnzymeComparisonWindow::countingJob() const
{
    return m_counting.job();
}

void EnzymeComparisonWindow::setHits(std::shared_ptr<const HitSet> hits)
{
    m_counting.stop();
    m_hits = std::move(hits);
    m_model->setComparison(nullptr);
    m_exportedLine->hide();
    if (m_hits && m_hits->keepsSites() && m_hits->peptideRequest().compareEnzymes) {
        const auto compared = [this](EnzymeComparisonJob *job) {
            m_model->setComparison(job->comparison());
            TableLook::fitColumns(m_table);
            // One width for every enzyme, filling the view: a grid of equal cells
            // reads as a heat map.
            const int first = EnzymeComparisonModel::FirstEnzyme;
            const int enzymes = m_model->columnCount() - first;
            int width = 0;
            for (int column = first; column < m_model->columnCount(); ++column)
                width = std::max(width, m_table->columnWidth(column));
            int fixed = 0;
            for (int column = 0; column < first; ++column)
                fixed += m_table->columnWidth(column);
            width = std::max(width, (m_table->viewport()->width() - fixed) / enzymes);
            for (int column = first; column < m_model->columnCount(); ++column)
                m_table->setColumnWidth(column, width);
            updateLines();
        };
        m_counting.start(new EnzymeComparisonJob(m_hits), compared, [this] { updateLines(); });
    }
    updateLines();
}

void EnzymeComparisonWindow::updateLines()
{
    const EnzymeComparison *comparison = m_model->comparison().get();
    QString line;
    if (m_hits && (!m_hits->keepsSites() || !m_hits->peptideRequest().compareEnzymes)) {
        line = tr("The file was read without comparing enzymes.");
    } else if (m_hits) {
        line = m_hits->numbering().description();
        if (isCounting())
            line += tr(" — counting…");
        else if (comparison)
            line += QStringLiteral(" — ") + counted(comparison->sites().strainTotal(), "strain", "strains");
        line += tr(" — every enzyme with no missed cleavage");
        const QString digest = PeptideTableModel::requestText(m_hits->peptideRequest());
        if (!digest.isEmpty())
            line += tr("; the file was read with %1").arg(digest);
    }
    m_numberingLine->setText(line);
    m_shownCount->setText(comparison ? QStringLiteral("%1 of %2")
                                           .arg(m_filter->rowCount())
                                           .arg(counted(comparison->rowCount(), "site", "sites"))
                                     : QString());
    m_export->setEnabled(comparison != nullptr);
    updateBest();
}

void EnzymeComparisonWindow::updateBest()
{
    const std::shared_ptr<const EnzymeComparison> comparison = m_model->comparison();
    if (!comparison) {
        m_bestLine->clear();
        return;
    }
    const std::vector<int> rows = m_filter->shownRows();
    if (rows.empty()) {
        m_bestLine->setText(tr("No site shown."));
        return;
    }
    const double share = m_share->value();
    const int sites = int(rows.size());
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
        if (EnzymeChoice::reaches(*comparison, row, single.enzymes, share) ||
            EnzymeChoice::reaches(*comparison, row, pair.enzymes, share))
            continue;
        missed << table.label(row);
        if (SiteTableModel::shownPercent(table.percentCovered(row)) < share)
            fewSequons << table.label(row);
    }
    if (!missed.isEmpty())
        text += tr(" Neither reaches %1.").arg(missed.join(QStringLiteral(", ")));
    if (!fewSequons.isEmpty()) {
        const QString last = fewSequons.takeLast();
        const QString sites =
            fewSequons.isEmpty() ? last : fewSequons.join(QStringLiteral(", ")) + tr(" and ") + last;
        text += (fewSequons.isEmpty() ? tr(" %1 has a sequon in fewer than %2% of its covering strains.")
                                      : tr(" %1 have a sequon in fewer than %2% of their covering strains."))
                    .arg(sites, QString::number(share));
    }
    m_bestLine->setText(text);
}

void EnzymeComparisonWindow::exportTable()
{
    const std::shared_ptr<const EnzymeComparison> comparison = m_model->comparison();
    if (!comparison)
        return;
    // The rows as the table shows them now, filtered and sorted.
    const std::vector<int> rows = m_filter->rowsAsShown();
    const QString saved =
        ResultSaver::save(this, tr("Export Enzyme Comparison"),
                          tr("Tab-separated values (*.tsv);;All files (*)"), tr("Enzyme Comparison"),
                          [&](QIODevice &out, const QString &) { return comparison->write(out, &rows); });
    if (!saved.isEmpty())
        ResultLines::tellExported(m_exportedLine, counted(qsizetype(rows.size()), "site", "sites"), saved);
}
