#include "GainLossWindow.h"

#include "GainLossJob.h"
#include "GainLossModel.h"
#include "HitSet.h"
#include "ResultLines.h"
#include "TableLook.h"
#include "ResultSaver.h"
#include "WindowKeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using ResultLines::counted;

// Site lists may run long; the columns give them this much at most at first.
constexpr int widestSiteColumn = 320;

} // namespace

GainLossWindow::GainLossWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(new GainLossModel(this))
{
    setWindowTitle(tr("Gain and Loss of Sites"));
    WindowKeys::closeOnKeys(this);

    m_referenceLine = ResultLines::plainLine(QStringLiteral("referenceLine"), this);
    m_referenceLine->setWordWrap(true);

    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setObjectName(QStringLiteral("itemFilter"));
    m_filterEdit->setPlaceholderText(tr("Part of an item's name"));
    m_filterEdit->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(tr("&Filter:"), this);
    filterLabel->setBuddy(m_filterEdit);
    m_shownCount = new QLabel(this);
    m_shownCount->setObjectName(QStringLiteral("shownCount"));
    m_export = new QPushButton(tr("Export &TSV…"), this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setToolTip(tr("Writes the items shown, as filtered and sorted, with their gained, lost and "
                            "not covered sites, as tab-separated values"));

    auto *controls = new QHBoxLayout;
    controls->addWidget(filterLabel);
    controls->addWidget(m_filterEdit, 1);
    controls->addSpacing(12);
    controls->addWidget(m_shownCount);
    controls->addWidget(m_export);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("gainLossTable"));
    m_table->setModel(m_model);
    // In file order until a header is clicked. The model sorts off the GUI thread;
    // the header shows the sort asked for at once.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    TableLook::setUpRowTable(m_table);
    m_table->setAlternatingRowColors(true);
    m_table->setToolTip(tr("Double-click an item to show it in the main window"));
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_exportedLine = ResultLines::exportedLine(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_referenceLine);
    layout->addLayout(controls);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_exportedLine);
    resize(1000, 600);

    connect(m_filterEdit, &QLineEdit::textChanged, m_model, &GainLossModel::setFilterText);
    connect(m_model, &QAbstractItemModel::modelReset, this, &GainLossWindow::updateLines);
    connect(m_model, &GainLossModel::rowsArranging, this, &GainLossWindow::updateLines);
    connect(m_model, &GainLossModel::rowsArranged, this, &GainLossWindow::updateLines);
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit strainActivated(m_model->strain(index.row()));
    });
    connect(m_export, &QPushButton::clicked, this, &GainLossWindow::exportTable);

    updateLines();
}

// A comparison still running stops at its next check and deletes itself.
GainLossWindow::~GainLossWindow() = default;

GainLossJob *GainLossWindow::countingJob() const
{
    return m_counting.job();
}

void GainLossWindow::setHits(std::shared_ptr<const HitSet> hits, int chosenStrain)
{
    m_counting.stop();
    m_hits = std::move(hits);
    m_model->setTable(nullptr);
    m_exportedLine->hide();
    m_referenceName.clear();

    SequenceSites reference;
    bool haveReference = false;
    if (m_hits && m_hits->keepsSites()) {
        if (const SequenceSites *numbered = m_hits->numberingReference()) {
            reference = *numbered;
            haveReference = true;
        } else if (chosenStrain >= 0 && chosenStrain < m_hits->strainCount()) {
            reference = m_hits->strainSites(chosenStrain);
            haveReference = true;
        }
    }
    if (haveReference) {
        m_referenceName = reference.name;
        const auto compared = [this](GainLossJob *job) {
            m_model->setTable(job->table());
            // The view measures a thousand rows at most: cheap for any file.
            m_table->resizeColumnsToContents();
            // The rows measured are the first few; sorted, longer lists come up.
            const int fewSites =
                m_table->fontMetrics().horizontalAdvance(QStringLiteral("000a,000,000,000,000"));
            for (int column : {GainLossModel::GainedSites, GainLossModel::LostSites})
                m_table->setColumnWidth(column,
                                        std::clamp(m_table->columnWidth(column), fewSites, widestSiteColumn));
            updateLines();
        };
        m_counting.start(new GainLossJob(m_hits, std::move(reference)), compared, [this] { updateLines(); });
    }
    updateLines();
}

void GainLossWindow::updateLines()
{
    const GainLossTable *table = m_model->table().get();
    if (!m_hits) {
        m_referenceLine->clear();
    } else if (!m_hits->keepsSites()) {
        m_referenceLine->setText(tr("The file was read without the sites of each strain."));
    } else if (m_referenceName.isEmpty()) {
        m_referenceLine->setText(tr("Choose an item in the main window to compare the strains with."));
    } else {
        const QString whose = m_hits->numberingReference() ? tr("the reference of the numbering")
                                                           : tr("the item chosen in the main window");
        QString text =
            tr("Compared with %1 (%2) — %3").arg(m_referenceName, whose, m_hits->numbering().description());
        if (isCounting())
            text += tr(" — comparing…");
        else if (table)
            text += QStringLiteral(" — ") + counted(table->strainCount(), "strain", "strains");
        m_referenceLine->setText(text);
    }
    QString shown;
    if (table) {
        shown = QStringLiteral("%1 of %2")
                    .arg(m_model->shownCount())
                    .arg(counted(table->strainCount(), "item", "items"));
        if (m_model->isArranging())
            shown += m_model->isSorting() ? tr(" — sorting…") : tr(" — filtering…");
    }
    m_shownCount->setText(shown);
    m_export->setEnabled(table != nullptr);
}

void GainLossWindow::exportTable()
{
    const std::shared_ptr<const GainLossTable> table = m_model->table();
    if (!table)
        return;
    // The rows as the table shows them now, filtered and sorted.
    const std::vector<int> strains = m_model->shownRows();
    const QString saved =
        ResultSaver::save(this, tr("Export Gain and Loss"), tr("Tab-separated values (*.tsv);;All files (*)"),
                          tr("Gain and Loss of Sites"),
                          [&](QIODevice &out, const QString &) { return table->write(out, &strains); });
    if (!saved.isEmpty())
        ResultLines::tellExported(m_exportedLine, counted(qsizetype(strains.size()), "item", "items"), saved);
}
