/*
 * Shows the Sites window: a sorted, filtered table of sites beside a tree of the selected site's
 * peptides and the strains that have each one. A count runs a SiteJob on the shared analysis, and
 * its listing becomes the model's table. A change in selection, filter or listing goes through
 * followSelection, which rebuilds the tree only when the listing or the selected site has changed;
 * m_listedFrom and m_listedSite record what the tree shows. Strains are filled in only when a
 * peptide is expanded, up to strainsListed, and activating one emits strainActivated with the
 * listed site. Two exports exist: the table rows as shown, and every site for a structure viewer.
 */
#include "SitesWindow.h"

#include "HitSet.h"
#include "ResultLines.h"
#include "Analysis.h"
#include "ProductJob.h"
#include "SiteTableModel.h"
#include "StructureColours.h"

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What a line of the strain list holds: its strain, or -1 for a peptide's line and
// the line that counts the strains not listed; on a peptide's line, its place in
// the listed peptides.
constexpr int strainRole = Qt::UserRole;
// A peptide line's peptideRole indexes m_peptides, so listPeptides always clears the tree and
// m_peptides together.
constexpr int peptideRole = Qt::UserRole + 1;

// NoteColumn stays hidden unless a note provider is set.
enum TreeColumn { NameColumn, CountColumn, NoteColumn };

using ResultLines::counted;

} // namespace

SitesWindow::SitesWindow(QWidget *parent)
    : SiteView(tr("Sites"), QStringLiteral("numberingLine"), parent), m_model(new SiteTableModel(this)),
      m_filter(new SiteFilterModel(this))
{
    // The table view is given the proxy, while exports and the peptide list read the model.
    m_filter->setSourceModel(m_model);

    m_filterEdit = addFilter(QStringLiteral("siteFilter"), tr("Site or peptide"));

    m_minimumPercent = new QDoubleSpinBox(this);
    m_minimumPercent->setObjectName(QStringLiteral("minimumPercent"));
    m_minimumPercent->setRange(0, 100);
    // One decimal matches SiteTableModel::shownPercent, so a minimum of 98.3 keeps a row that
    // shows 98.3%.
    m_minimumPercent->setDecimals(1);
    m_minimumPercent->setSuffix(QStringLiteral(" %"));
    m_minimumPercent->setValue(0);
    m_minimumPercent->setToolTip(tr("Hides the sites where fewer strains have a sequon"));
    auto *minimumLabel = new QLabel(tr("&Sequons in at least:"), this);
    minimumLabel->setBuddy(m_minimumPercent);
    auto *ofStrains = new QLabel(tr("of strains"), this);

    controls()->addSpacing(12);
    controls()->addWidget(minimumLabel);
    controls()->addWidget(m_minimumPercent);
    controls()->addWidget(ofStrains);
    controls()->addSpacing(12);
    addShownCount();
    // A name without an ending gets that of the filter chosen: ".tsv" unless the
    // CSV filter was.
    addTableExport({tr("&Export…"),
                    tr("Writes the sites shown, as filtered and sorted, to a TSV or CSV file"),
                    tr("Export Sites"),
                    tr("Tab-separated values (*.tsv);;Comma-separated values (*.csv);;All files (*)"),
                    tr("Sites"), "site", "sites"});

    QPushButton *structureExport = addExportButton(
        QStringLiteral("structureExportButton"), tr("Export for st&ructure…"),
        tr("Writes every site's percent of covering strains with a sequon for a structure viewer: a PyMOL "
           "script, or a ChimeraX attribute file with a command file beside it"));
    connect(structureExport, &QPushButton::clicked, this, &SitesWindow::exportForStructure);

    // Passing the filter makes rowsAsShown map shown rows back through it.
    QTableView *sites = makeTable(QStringLiteral("siteTable"), m_model, m_filter);
    sites->setSortingEnabled(true);
    // The Site column sorts by site order, not by its label text.
    sites->sortByColumn(SiteTableModel::Site, Qt::AscendingOrder);
    sites->setAlternatingRowColors(true);
    sites->horizontalHeader()->setStretchLastSection(true);

    m_peptideHeading = new QLabel(this);
    m_peptideHeading->setObjectName(QStringLiteral("peptideHeading"));
    m_peptideHeading->setTextFormat(Qt::PlainText);
    m_peptideHeading->setWordWrap(true);
    m_peptideTree = new QTreeWidget(this);
    m_peptideTree->setObjectName(QStringLiteral("peptideTree"));
    m_peptideTree->setHeaderLabels({tr("Peptide / strain"), tr("Strains"), tr("Note")});
    m_peptideTree->setColumnHidden(NoteColumn, true);
    m_peptideTree->setUniformRowHeights(true);
    m_peptideTree->setToolTip(tr("Double-click a strain to show it in the main window"));
    m_peptideTree->header()->setStretchLastSection(true);
    m_peptideTree->setColumnWidth(NameColumn, 240);
    m_peptideTree->setColumnWidth(
        CountColumn, m_peptideTree->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);

    auto *peptidePane = new QWidget(this);
    auto *peptideLayout = new QVBoxLayout(peptidePane);
    peptideLayout->setContentsMargins(0, 0, 0, 0);
    peptideLayout->addWidget(m_peptideHeading);
    peptideLayout->addWidget(m_peptideTree, 1);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(sites);
    splitter->addWidget(peptidePane);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // Room for the counts of a file of a million strains beside the peptides.
    splitter->setSizes({720, 380});

    addToFrame(splitter, 1);
    resize(1100, 640);

    connect(m_filterEdit, &QLineEdit::textChanged, m_filter, &SiteFilterModel::setText);
    connect(m_minimumPercent, &QDoubleSpinBox::valueChanged, m_filter, &SiteFilterModel::setMinimumPercent);
    connect(sites->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SitesWindow::followSelection);
    // A filter may drop the selected site, a new listing every site.
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, &SitesWindow::followSelection);
    // Rows that come back into view do not change the selected site, so only the count needs
    // updating.
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, &SitesWindow::updateLines);
    // After a reset the selection is empty, so the tree is emptied until a site is selected again.
    connect(m_filter, &QAbstractItemModel::modelReset, this, &SitesWindow::followSelection);
    connect(m_peptideTree, &QTreeWidget::itemExpanded, this, &SitesWindow::listStrains);
    connect(m_peptideTree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        // Peptide lines and the "more" line hold -1, so activating them emits nothing.
        const int strain = item->data(NameColumn, strainRole).toInt();
        if (strain >= 0)
            emit strainActivated(strain, m_listedSite);
    });

    updateLines();
    // No table exists yet, so this leaves the heading empty.
    listPeptides(-1);
}

void SitesWindow::setNoteProvider(std::function<QString(int strain)> provider)
{
    m_noteOf = std::move(provider);
    m_peptideTree->setColumnHidden(NoteColumn, !m_noteOf);
    // The lines listed so far get their notes when listed again.
    m_listedFrom = nullptr;
    followSelection();
}

SiteJob *SitesWindow::countingJob() const
{
    return countingAs<SiteJob>();
}

void SitesWindow::clearShown()
{
    m_model->clear();
}

void SitesWindow::startCounting()
{
    // The job keeps its own copy of the analysis pointer, so the analysis lives until the job is
    // done even if the view moves on to another.
    count<SiteJob>(new SiteJob([analysis = analysis()](WorkControl *c) { return analysis->siteListing(c); }),
                   [this](SiteJob *job) {
                       m_model->setTable(job->result());
                       // The view measures a few hundred rows at most: cheap for any file.
                       tableView()->resizeColumnsToContents();
                   });
}

void SitesWindow::updateLines()
{
    const SiteTable *table = m_model->table();
    // While a count runs, its message wins; clearShown has already emptied the model by then.
    if (isCounting())
        headerLine()->setText(tr("Counting sites…"));
    else if (table)
        headerLine()->setText(
            ResultLines::numbered(table->hits(), counted(table->strainTotal(), "strain", "strains")));
    else
        headerLine()->clear();
    // Export stays enabled whenever a table exists, even when the filter shows "0 of 40 sites".
    updateCount(table ? shownOf(m_filter->rowCount(), table->rowCount(), "site", "sites") : QString(),
                table != nullptr);
}

void SitesWindow::followSelection()
{
    updateLines();
    const QModelIndexList rows = tableView()->selectionModel()->selectedRows();
    // Only the first selected row counts, mapped to its model row.
    const int row = rows.isEmpty() ? -1 : m_filter->mapToSource(rows.first()).row();
    const SiteListing *listing = m_model->listing().get();
    // A filter or sort that keeps the selected site fires these signals too; returning here keeps
    // the tree and the peptides the user opened.
    if (row >= 0 && listing == m_listedFrom && listing->table->row(row).site == m_listedSite)
        return;
    listPeptides(row);
}

void SitesWindow::listPeptides(int row)
{
    m_peptideTree->clear();
    m_peptides.clear();
    const SiteTable *table = m_model->table();
    // The prompt appears only when there is a table whose sites can be selected.
    if (row < 0 || !table) {
        m_listedFrom = nullptr;
        m_peptideHeading->setText(table ? tr("Select a site to list its peptides and strains.") : QString());
        return;
    }
    // followSelection and listStrains both read the listing and site recorded here.
    m_listedFrom = m_model->listing().get();
    m_listedSite = table->row(row).site;
    m_peptides = table->peptidesAt(row);
    // The most common peptide first; ties in order of their first strain.
    std::stable_sort(m_peptides.begin(), m_peptides.end(),
                     [](const SiteTable::PeptideStrains &a, const SiteTable::PeptideStrains &b) {
                         return a.strains.size() > b.strains.size();
                     });
    if (m_peptides.empty())
        m_peptideHeading->setText(QStringLiteral("Site %1: no strain has a hit").arg(table->label(row)));
    else
        m_peptideHeading->setText(QStringLiteral("Site %1: %2, %3 with a hit")
                                      .arg(table->label(row),
                                           counted(qsizetype(m_peptides.size()), "peptide", "peptides"),
                                           counted(table->row(row).hits, "strain", "strains")));

    // Each peptide's text is looked up in the hit set's pool by its id.
    const TextPool &peptides = table->hits().peptides();
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(m_peptides.size()));
    for (size_t i = 0; i < m_peptides.size(); ++i) {
        auto *item = new QTreeWidgetItem;
        item->setText(NameColumn, peptides.text(m_peptides[i].peptide));
        item->setData(CountColumn, Qt::DisplayRole, int(m_peptides[i].strains.size()));
        item->setTextAlignment(CountColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(NameColumn, strainRole, -1);
        // The index is the place after sorting, which is how listStrains finds the same entry in
        // m_peptides.
        item->setData(NameColumn, peptideRole, int(i));
        // Strains are listed when the peptide is opened: a site of a large file has
        // hundreds of thousands.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        items << item;
    }
    m_peptideTree->addTopLevelItems(items);
    if (!items.isEmpty())
        items.first()->setExpanded(true);
    // Long peptides get room, but the counts stay in sight.
    m_peptideTree->resizeColumnToContents(NameColumn);
    // Contents are capped at two thirds of the viewport: with a 360-pixel viewport, a 400-pixel
    // column shrinks to 240.
    m_peptideTree->setColumnWidth(NameColumn, std::min(m_peptideTree->columnWidth(NameColumn),
                                                       m_peptideTree->viewport()->width() * 2 / 3));
}

void SitesWindow::listStrains(QTreeWidgetItem *peptideItem)
{
    // Strains are listed only under top-level peptide lines, only once per line, and only while a
    // listing is shown.
    if (peptideItem->parent() || peptideItem->childCount() > 0 || !m_listedFrom)
        return;
    const int place = peptideItem->data(NameColumn, peptideRole).toInt();
    const std::vector<int> &strains = m_peptides[size_t(place)].strains;
    const HitSet &hits = m_listedFrom->table->hits();
    // A peptide with strainsListed + 5 strains gets strainsListed strain lines and then "… and 5
    // more".
    const size_t listed = std::min(strains.size(), size_t(strainsListed));
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(listed) + 1);
    for (size_t i = 0; i < listed; ++i) {
        const int strain = strains[i];
        const std::string_view name = hits.name(strain);
        auto *item = new QTreeWidgetItem;
        // Strain names are held as UTF-8.
        item->setText(NameColumn, QString::fromUtf8(name.data(), qsizetype(name.size())));
        if (m_noteOf)
            item->setText(NoteColumn, m_noteOf(strain));
        item->setData(NameColumn, strainRole, strain);
        items << item;
    }
    if (strains.size() > listed) {
        auto *more = new QTreeWidgetItem;
        more->setText(NameColumn, QStringLiteral("… and %1 more").arg(strains.size() - listed));
        more->setData(NameColumn, strainRole, -1);
        // The "more" line can be neither selected nor activated.
        more->setFlags(Qt::ItemIsEnabled);
        items << more;
    }
    peptideItem->addChildren(items);
}

void SitesWindow::exportForStructure()
{
    const SiteTable *table = m_model->table();
    // With no table, the button does nothing.
    if (!table)
        return;
    // A name of another ending gets the PyMOL script, the first filter's format.
    saveExport(
        tr("Export for Structure"), tr("PyMOL script (*.pml);;ChimeraX attributes (*.defattr)"), tr("Sites"),
        [table](QIODevice &out, const QString &fileName) {
            using namespace StructureColours;
            // Any name that is not a ChimeraX one gets the PyMOL script.
            if (formatOf(fileName) != Format::ChimeraX)
                return writePymol(*table, nullptr, out);
            // The attributes go to the chosen file. A QSaveFile then writes the command file
            // beside it, replacing the target only on commit, and the command file names the
            // attributes by file name alone. A failure at any step returns false.
            if (!writeChimeraAttributes(*table, nullptr, out))
                return false;
            // The command file that opens the attributes, beside them.
            QSaveFile commands(commandsPathOf(fileName));
            return commands.open(QIODevice::WriteOnly) &&
                   writeChimeraCommands(QFileInfo(fileName).fileName(), commands) && commands.commit();
        },
        [table] { return ResultLines::counted(table->rowCount(), "site", "sites"); });
}
