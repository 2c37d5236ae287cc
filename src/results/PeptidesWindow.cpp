/*
 * Builds the Peptides window on SiteView: a site or peptide filter, a detectable-only box, a
 * carbamidomethyl box, TSV and glycopeptide exports, and a table backed by PeptideTableModel.
 * Filter settings only re-arrange the model. The carbamidomethyl box stops the running PeptideJob
 * and starts another, because it changes the masses. startCounting() runs a job only for hit sets
 * that keep sites and name an enzyme. Its result replaces the model's table, and fitColumns()
 * sizes the columns only for the first table after the model was empty. updateLines() rewrites the
 * title, the header line and the shown count on each model reset and arrangement.
 */
#include "PeptidesWindow.h"

#include "HitSet.h"
#include "Analysis.h"
#include "NumberText.h"
#include "ProductJob.h"
#include "PeptideTableModel.h"
#include "ResultLines.h"
#include "TableLook.h"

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
    : SiteView(tr("Peptides"), QStringLiteral("digestLine"), parent), m_model(new PeptideTableModel(this))
{
    headerLine()->setWordWrap(true);

    m_filterEdit = addFilter(QStringLiteral("peptideFilter"), tr("Site or peptide"));

    // This only filters the rows already counted; no new count is made.
    m_detectableOnly = new QCheckBox(tr("&Detectable only"), this);
    m_detectableOnly->setObjectName(QStringLiteral("detectableOnly"));
    m_detectableOnly->setToolTip(
        tr("Hides the peptides outside 5 to 40 residues or with a letter without mass"));
    m_carbamidomethyl = new QCheckBox(tr("&Carbamidomethyl C"), this);
    m_carbamidomethyl->setObjectName(QStringLiteral("carbamidomethylC"));
    // Checked from the start, so the first count gives C its carbamidomethyl mass.
    m_carbamidomethyl->setChecked(true);
    m_carbamidomethyl->setToolTip(tr("Each C carries +57.0215 Da, as after reduction and alkylation"));

    controls()->addSpacing(12);
    controls()->addWidget(m_detectableOnly);
    controls()->addWidget(m_carbamidomethyl);
    controls()->addSpacing(12);
    addShownCount();
    addTableExport(
        {tr("Export &TSV…"),
         tr("Writes the peptides shown, as filtered and sorted, with their masses, as tab-separated "
            "values"),
         tr("Export Peptides"), tsvFilter(), tr("Peptides"), "peptide", "peptides"});
    QPushButton *glycopeptidesButton = addExportButton(
        QStringLiteral("exportGlycopeptidesButton"), tr("Export &glycopeptides…"),
        tr("Writes the m/z of each peptide shown with each glycan form on its N, at 2+, 3+ and 4+"));

    QTableView *peptides = makeTable(QStringLiteral("peptideTable"), m_model);
    // The model sorts off the GUI thread; the header shows the sort asked for at once.
    peptides->setSortingEnabled(true);
    // This asks the model for the Site column ascending, which is the table's own order, and puts
    // the indicator on Site.
    peptides->sortByColumn(PeptideTableModel::Site, Qt::AscendingOrder);
    peptides->setAlternatingRowColors(true);
    addToFrame(peptides, 1);
    resize(1150, 640);

    connect(m_filterEdit, &QLineEdit::textChanged, m_model, &PeptideTableModel::setFilterText);
    connect(m_detectableOnly, &QCheckBox::toggled, m_model, &PeptideTableModel::setDetectableOnly);
    // New masses: the rows on show stay until the new ones come.
    connect(m_carbamidomethyl, &QCheckBox::toggled, this, [this] {
        // The table on show stays in the model, so the new result is not a first table and
        // fitColumns() is not run again.
        stopCounting();
        // startCounting() dereferences the hit set, so it runs only when there is one.
        if (hits())
            startCounting();
        // Shows "counting…" for the new job, or drops it when none was started.
        updateLines();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &PeptidesWindow::updateLines);
    connect(m_model, &PeptideTableModel::rowsArranging, this, &PeptidesWindow::updateLines);
    connect(m_model, &PeptideTableModel::rowsArranged, this, &PeptidesWindow::updateLines);
    connect(glycopeptidesButton, &QPushButton::clicked, this, &PeptidesWindow::exportGlycopeptides);

    updateLines();
}

PeptideJob *PeptidesWindow::countingJob() const
{
    return countingAs<PeptideJob>();
}

void PeptidesWindow::clearShown()
{
    // With the model cleared, the next result counts as a first table and its columns are fitted.
    m_model->clear();
    exportedLine()->hide();
}

void PeptidesWindow::startCounting()
{
    const std::shared_ptr<const HitSet> &hits = this->hits();
    // Without sites or an enzyme no job starts; updateLines() then shows the message about
    // peptides.
    if (!hits->keepsSites() || !hits->peptideRequest().enzyme)
        return;
    // For new masses only, the analysis counts no sites again.
    const bool carbamidomethylC = m_carbamidomethyl->isChecked();
    auto *job = new PeptideJob([analysis = analysis(), carbamidomethylC](WorkControl *c) {
        return analysis->peptideTable(carbamidomethylC, c);
    });
    count<PeptideJob>(job, [this](PeptideJob *finished) {
        // Read before setTable(), since afterwards the model always holds a table.
        const bool first = !m_model->table();
        m_model->setTable(finished->result());
        if (first)
            fitColumns();
    });
}

void PeptidesWindow::updateLines()
{
    const PeptideTable *table = m_model->table().get();
    QString line;
    const HitSet *hits = this->hits().get();
    const QString digest = hits ? PeptideTableModel::requestText(hits->peptideRequest()) : QString();
    if (!hits) {
        setWindowTitle(tr("Peptides"));
    } else if (!hits->keepsSites() || digest.isEmpty()) {
        setWindowTitle(tr("Peptides"));
        line = tr("The file was read without the peptides of its sequons.");
    } else {
        setWindowTitle(tr("Peptides — %1").arg(digest));
        line = tr("Peptides of %1 — %2").arg(digest, hits->numbering().description());
        if (isCounting())
            line += tr(" — counting…");
        else if (table)
            line += QStringLiteral(" — ") + counted(table->sites().strainTotal(), "strain", "strains");
    }
    headerLine()->setText(line);
    QString shown;
    if (table) {
        shown = shownOf(m_model->shownCount(), table->rowCount(), "peptide", "peptides");
        if (m_model->isArranging())
            shown += m_model->isSorting() ? tr(" — sorting…") : tr(" — filtering…");
    }
    updateCount(shown, table != nullptr);
}

void PeptidesWindow::exportGlycopeptides()
{
    // Nothing to write until a table has arrived.
    if (!m_model->table())
        return;
    // The first lambda writes the shown rows as glycopeptides. The second builds the phrase from
    // the shown count.
    saveExport(
        tr("Export Glycopeptides"), tsvFilter(), tr("Peptides"),
        [this](QIODevice &out, const QString &) { return m_model->writeShown(out, true); },
        [this] {
            return tr("the glycopeptides of %1").arg(counted(m_model->shownCount(), "peptide", "peptides"));
        });
}

// Widens each column to the widest text its rows could bring into sight, then gives the peptide
// column the room the others leave. That room is kept between the width of a 25-residue cut and
// the width of the longest peptide cut at 60 residues.
void PeptidesWindow::fitColumns()
{
    const PeptideTable *table = m_model->table().get();
    // An empty table leaves nothing to measure, and the first index used for the margin would not
    // exist.
    if (!table || table->rowCount() == 0)
        return;
    // The rows in sight and the headers first.
    TableLook::fitColumns(tableView());

    // Then the widest text each column can take, which sorting may bring up: the
    // largest numbers, the longest peptide and site label.
    int longest = 0;
    int mostStrains = 0;
    int mostCovered = 0;
    qint64 heaviest = 0;
    // longest starts at row 0 and moves only to a strictly longer row, so the first of several
    // equally long peptides wins.
    for (int r = 0; r < table->rowCount(); ++r) {
        const PeptideTable::Row &row = table->row(r);
        if (row.length > table->row(longest).length)
            longest = r;
        mostStrains = std::max(mostStrains, row.strains);
        heaviest = std::max(heaviest, row.mass); // noMass is negative
    }
    QString widestLabel;
    const SiteTable &sites = table->sites();
    // The widest label is judged by its count of characters, not by its drawn width.
    for (int site = 0; site < sites.rowCount(); ++site) {
        mostCovered = std::max(mostCovered, sites.row(site).covered);
        const QString label = sites.label(site);
        if (label.size() > widestLabel.size())
            widestLabel = label;
    }
    QString peptide = QString::fromLatin1(table->peptide(longest));
    peptide.truncate(widestPeptide);
    // mostStrains and mostCovered may come from different rows, so this text is at least as wide
    // as any real cell; 100.0% is taken as the widest percentage.
    const QString strains = QStringLiteral("%1/%2 (100.0%)").arg(mostStrains).arg(mostCovered);
    const QString mass = QString::fromLatin1(massNumber(heaviest));
    // Entries follow the Column enum. An empty entry, for Missed, Sequons and Detectable, asks for
    // no more than the margin.
    const QString widest[PeptideTableModel::ColumnCount] = {
        widestLabel, QString(), peptide,   QString::number(table->row(longest).length),
        QString(),   strains,   mass,      mass,
        mass,        mass,      QString(),
    };
    // The room a cell takes around its text, as the view measures the first one.
    const QModelIndex first = m_model->index(0, PeptideTableModel::Site);
    // The margin is the first Site cell's size hint minus its text width, plus one pixel for a
    // grid line. A hint of 80 around a text of 60 with the grid shown gives 21.
    const int margin = tableView()->sizeHintForIndex(first).width() + (tableView()->showGrid() ? 1 : 0) -
                       tableView()->fontMetrics().horizontalAdvance(first.data().toString());
    for (int column = 0; column < PeptideTableModel::ColumnCount; ++column) {
        const int width = tableView()->fontMetrics().horizontalAdvance(widest[column]) + margin;
        // Columns are only ever widened, so widths from TableLook::fitColumns() are kept when they
        // are wider.
        if (width > tableView()->columnWidth(column))
            tableView()->setColumnWidth(column, width);
    }
    int others = 0;
    for (int column = 0; column < PeptideTableModel::ColumnCount; ++column) {
        if (column != PeptideTableModel::Peptide)
            others += tableView()->columnWidth(column);
    }
    // The rows just set may bring the vertical scroll bar only later.
    const int scrollBar =
        tableView()->verticalScrollBar()->isVisible()
            ? 0
            : tableView()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tableView());
    const int room = tableView()->viewport()->width() - scrollBar - others;
    const int narrowest =
        tableView()->fontMetrics().horizontalAdvance(peptide.left(narrowestPeptide)) + margin;
    const int needed = tableView()->fontMetrics().horizontalAdvance(peptide) + margin;
    // With needed 500 and narrowest 220, a room of 300 gives 300, a room of 100 gives 220, and a
    // room of 700 gives 500.
    tableView()->setColumnWidth(PeptideTableModel::Peptide, std::min(needed, std::max(room, narrowest)));
}
