#include "PeptidesWindow.h"

#include "HitSet.h"
#include "PeptideJob.h"
#include "PeptideTableModel.h"
#include "ResultLines.h"
#include "ResultSaver.h"
#include "TableLook.h"
#include "WindowKeys.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using ResultLines::counted;

namespace {

// The longest peptide the column shows whole at first, in residues, when the view
// has the room; a longer one is cut, and its tooltip names it whole. Without the
// room the column gives way, down to the shortest width, so that every column is
// in sight.
constexpr int widestPeptide = 60;
constexpr int narrowestPeptide = 25;

} // namespace

PeptidesWindow::PeptidesWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_model(new PeptideTableModel(this))
{
    setWindowTitle(tr("Peptides"));
    WindowKeys::closeOnKeys(this);

    m_digestLine = ResultLines::plainLine(QStringLiteral("digestLine"), this);
    m_digestLine->setWordWrap(true);

    m_filterEdit = new QLineEdit(this);
    m_filterEdit->setObjectName(QStringLiteral("peptideFilter"));
    m_filterEdit->setPlaceholderText(tr("Site or peptide"));
    m_filterEdit->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(tr("&Filter:"), this);
    filterLabel->setBuddy(m_filterEdit);

    m_detectableOnly = new QCheckBox(tr("&Detectable only"), this);
    m_detectableOnly->setObjectName(QStringLiteral("detectableOnly"));
    m_detectableOnly->setToolTip(
        tr("Hides the peptides outside 5 to 40 residues or with a letter without mass"));
    m_carbamidomethyl = new QCheckBox(tr("&Carbamidomethyl C"), this);
    m_carbamidomethyl->setObjectName(QStringLiteral("carbamidomethylC"));
    m_carbamidomethyl->setChecked(true);
    m_carbamidomethyl->setToolTip(tr("Each C carries +57.0215 Da, as after reduction and alkylation"));

    m_shownCount = new QLabel(this);
    m_shownCount->setObjectName(QStringLiteral("shownCount"));
    m_export = new QPushButton(tr("Export &TSV…"), this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setToolTip(tr("Writes the peptides shown, as filtered and sorted, with their masses, as "
                            "tab-separated values"));
    m_exportGlycopeptides = new QPushButton(tr("Export &glycopeptides…"), this);
    m_exportGlycopeptides->setObjectName(QStringLiteral("exportGlycopeptidesButton"));
    m_exportGlycopeptides->setToolTip(
        tr("Writes the m/z of each peptide shown with each glycan form on its N, at 2+, 3+ and 4+"));

    auto *controls = new QHBoxLayout;
    controls->addWidget(filterLabel);
    controls->addWidget(m_filterEdit, 1);
    controls->addSpacing(12);
    controls->addWidget(m_detectableOnly);
    controls->addWidget(m_carbamidomethyl);
    controls->addSpacing(12);
    controls->addWidget(m_shownCount);
    controls->addWidget(m_export);
    controls->addWidget(m_exportGlycopeptides);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("peptideTable"));
    m_table->setModel(m_model);
    // The model sorts off the GUI thread; the header shows the sort asked for at once.
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(PeptideTableModel::Site, Qt::AscendingOrder);
    TableLook::setUpRowTable(m_table);
    m_table->setAlternatingRowColors(true);

    m_exportedLine = ResultLines::exportedLine(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_digestLine);
    layout->addLayout(controls);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_exportedLine);
    resize(1150, 640);

    connect(m_filterEdit, &QLineEdit::textChanged, m_model, &PeptideTableModel::setFilterText);
    connect(m_detectableOnly, &QCheckBox::toggled, m_model, &PeptideTableModel::setDetectableOnly);
    connect(m_carbamidomethyl, &QCheckBox::toggled, this, &PeptidesWindow::count);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PeptidesWindow::updateLines);
    connect(m_model, &PeptideTableModel::rowsArranging, this, &PeptidesWindow::updateLines);
    connect(m_model, &PeptideTableModel::rowsArranged, this, &PeptidesWindow::updateLines);
    connect(m_export, &QPushButton::clicked, this, [this] { exportRows(false); });
    connect(m_exportGlycopeptides, &QPushButton::clicked, this, [this] { exportRows(true); });

    updateLines();
}

// A count still running stops at its next check and deletes itself.
PeptidesWindow::~PeptidesWindow() = default;

PeptideJob *PeptidesWindow::countingJob() const
{
    return m_counting.job();
}

void PeptidesWindow::setHits(std::shared_ptr<const HitSet> hits)
{
    m_hits = std::move(hits);
    m_model->setTable(nullptr);
    m_exportedLine->hide();
    count();
}

void PeptidesWindow::count()
{
    m_counting.stop();
    if (m_hits && m_hits->keepsSites() && m_hits->peptideRequest().enzyme) {
        // The rows on show stay until the new ones come; for new masses only, their
        // sites need no counting again.
        const std::shared_ptr<const PeptideTable> shown = m_model->table();
        const bool carbamidomethylC = m_carbamidomethyl->isChecked();
        auto *job = shown && &shown->hits() == m_hits.get()
                        ? new PeptideJob(shown->siteTable(), carbamidomethylC)
                        : new PeptideJob(m_hits, carbamidomethylC);
        const auto showTable = [this](PeptideJob *finished) {
            const bool first = !m_model->table();
            m_model->setTable(finished->table());
            if (first)
                fitColumns();
            updateLines();
        };
        m_counting.start(job, showTable, [this] { updateLines(); });
    }
    updateLines();
}

void PeptidesWindow::updateLines()
{
    const PeptideTable *table = m_model->table().get();
    QString line;
    const QString digest = m_hits ? PeptideTableModel::requestText(m_hits->peptideRequest()) : QString();
    if (!m_hits) {
        setWindowTitle(tr("Peptides"));
    } else if (!m_hits->keepsSites() || digest.isEmpty()) {
        setWindowTitle(tr("Peptides"));
        line = tr("The file was read without the peptides of its sequons.");
    } else {
        setWindowTitle(tr("Peptides — %1").arg(digest));
        line = tr("Peptides of %1 — %2").arg(digest, m_hits->numbering().description());
        if (isCounting())
            line += tr(" — counting…");
        else if (table)
            line += QStringLiteral(" — ") + counted(table->sites().strainTotal(), "strain", "strains");
    }
    m_digestLine->setText(line);
    QString shown;
    if (table) {
        shown = QStringLiteral("%1 of %2")
                    .arg(m_model->shownCount())
                    .arg(counted(table->rowCount(), "peptide", "peptides"));
        if (m_model->isArranging())
            shown += m_model->isSorting() ? tr(" — sorting…") : tr(" — filtering…");
    }
    m_shownCount->setText(shown);
    m_export->setEnabled(table != nullptr);
    m_exportGlycopeptides->setEnabled(table != nullptr);
}

void PeptidesWindow::exportRows(bool glycopeptides)
{
    const std::shared_ptr<const PeptideTable> table = m_model->table();
    if (!table)
        return;
    const QString saved = ResultSaver::save(
        this, glycopeptides ? tr("Export Glycopeptides") : tr("Export Peptides"),
        tr("Tab-separated values (*.tsv);;All files (*)"), tr("Peptides"),
        [&](QIODevice &out, const QString &) { return m_model->writeShown(out, glycopeptides); });
    if (saved.isEmpty())
        return;
    const QString peptides = counted(m_model->shownCount(), "peptide", "peptides");
    ResultLines::tellExported(m_exportedLine,
                              glycopeptides ? tr("the glycopeptides of %1").arg(peptides) : peptides, saved);
}

void PeptidesWindow::fitColumns()
{
    const PeptideTable *table = m_model->table().get();
    if (!table || table->rowCount() == 0)
        return;
    // The rows in sight and the headers first.
    TableLook::fitColumns(m_table);

    // Then the widest text each column can take, which sorting may bring up: the
    // largest numbers, the longest peptide and site label.
    int longest = 0;
    int mostStrains = 0;
    int mostCovered = 0;
    double heaviest = 0;
    for (int r = 0; r < table->rowCount(); ++r) {
        const PeptideTable::Row &row = table->row(r);
        if (row.length > table->row(longest).length)
            longest = r;
        mostStrains = std::max(mostStrains, row.strains);
        if (!std::isnan(row.mass))
            heaviest = std::max(heaviest, row.mass);
    }
    QString widestLabel;
    const SiteTable &sites = table->sites();
    for (int site = 0; site < sites.rowCount(); ++site) {
        mostCovered = std::max(mostCovered, sites.row(site).covered);
        const QString label = sites.label(site);
        if (label.size() > widestLabel.size())
            widestLabel = label;
    }
    QString peptide = QString::fromLatin1(table->peptide(longest));
    peptide.truncate(widestPeptide);
    const QString strains = QStringLiteral("%1/%2 (100.0%)").arg(mostStrains).arg(mostCovered);
    const QString mass = QString::fromLatin1(massNumber(heaviest));
    const QString widest[PeptideTableModel::ColumnCount] = {
        widestLabel, QString(), peptide,   QString::number(table->row(longest).length),
        QString(),   strains,   mass,      mass,
        mass,        mass,      QString(),
    };
    // The room a cell takes around its text, as the view measures the first one.
    const QModelIndex first = m_model->index(0, PeptideTableModel::Site);
    const int margin = m_table->sizeHintForIndex(first).width() + (m_table->showGrid() ? 1 : 0) -
                       m_table->fontMetrics().horizontalAdvance(first.data().toString());
    for (int column = 0; column < PeptideTableModel::ColumnCount; ++column) {
        const int width = m_table->fontMetrics().horizontalAdvance(widest[column]) + margin;
        if (width > m_table->columnWidth(column))
            m_table->setColumnWidth(column, width);
    }
    int others = 0;
    for (int column = 0; column < PeptideTableModel::ColumnCount; ++column) {
        if (column != PeptideTableModel::Peptide)
            others += m_table->columnWidth(column);
    }
    // The rows just set may bring the vertical scroll bar only later.
    const int scrollBar = m_table->verticalScrollBar()->isVisible()
                              ? 0
                              : m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_table);
    const int room = m_table->viewport()->width() - scrollBar - others;
    const int narrowest = m_table->fontMetrics().horizontalAdvance(peptide.left(narrowestPeptide)) + margin;
    const int needed = m_table->fontMetrics().horizontalAdvance(peptide) + margin;
    m_table->setColumnWidth(PeptideTableModel::Peptide, std::min(needed, std::max(room, narrowest)));
}
