#include "StrainsWindow.h"

#include "HitSet.h"
#include "ResultLines.h"
#include "Analysis.h"
#include "ProductJob.h"
#include "StrainProfileModel.h"
#include "TableLook.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using ResultLines::counted;

} // namespace

StrainsWindow::StrainsWindow(QWidget *parent)
    : SiteView(tr("Strains"), QStringLiteral("numberingLine"), parent), m_model(new StrainProfileModel(this))
{
    headerLine()->setWordWrap(true);

    m_filterEdit = addFilter(QStringLiteral("strainFilter"), tr("Part of a strain's name"));
    controls()->addSpacing(12);
    m_holePercent = new QDoubleSpinBox(this);
    m_holePercent->setObjectName(QStringLiteral("holePercent"));
    m_holePercent->setRange(0.1, 100);
    m_holePercent->setDecimals(1);
    m_holePercent->setSuffix(QStringLiteral(" %"));
    m_holePercent->setValue(StrainProfile::defaultHolePercent);
    m_holePercent->setKeyboardTracking(false);
    m_holePercent->setToolTip(
        tr("A site is conserved when at least this share of the strains covering it have "
           "a sequon there; a strain that covers a conserved site without one has a hole"));
    auto *holeLabel = new QLabel(tr("&Holes at sites conserved in"), this);
    holeLabel->setBuddy(m_holePercent);
    controls()->addWidget(holeLabel);
    controls()->addWidget(m_holePercent);
    controls()->addSpacing(12);
    addShownCount();
    addTableExport(
        {tr("Export &TSV…"),
         tr("Writes the strains shown, as filtered and sorted, one row each, as tab-separated values "
            "that a tree viewer or a spreadsheet loads as they are"),
         tr("Export Strains"), tsvFilter(), tr("Strains"), "strain", "strains"});
    QPushButton *itol = addExportButton(
        QStringLiteral("exportTreeButton"), tr("Export for &tree…"),
        tr("Writes a binary dataset of the strains shown for a tree viewer: a field per site carried by at "
           "least 1% of the strains, 1 with a sequon, 0 covering the site without one, -1 not covering it"));

    QTableView *strains = makeTable(QStringLiteral("strainsTable"), m_model);
    // In file order until a header is clicked. The model sorts off the GUI thread.
    strains->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    strains->setSortingEnabled(true);
    strains->setAlternatingRowColors(true);
    strains->setToolTip(tr("Double-click a strain to show it in the main window"));
    addToFrame(strains, 1);
    resize(1000, 600);

    connect(m_filterEdit, &QLineEdit::textChanged, m_model, &StrainProfileModel::setFilterText);
    connect(m_holePercent, &QDoubleSpinBox::valueChanged, this, &StrainsWindow::recount);
    connect(itol, &QPushButton::clicked, this, &StrainsWindow::exportTreeDataset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &StrainsWindow::updateLines);
    connect(m_model, &StrainProfileModel::rowsArranging, this, &StrainsWindow::updateLines);
    connect(m_model, &StrainProfileModel::rowsArranged, this, &StrainsWindow::updateLines);
    connect(strains, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit strainActivated(m_model->strain(index.row()));
    });

    updateLines();
}

void StrainsWindow::setRegions(std::shared_ptr<const RegionList> regions)
{
    if (regions == m_regions)
        return;
    m_regions = std::move(regions);
    recount();
}

void StrainsWindow::setHolePercent(double percent)
{
    m_holePercent->setValue(percent);
}

double StrainsWindow::holePercent() const
{
    return m_holePercent->value();
}

StrainProfileJob *StrainsWindow::countingJob() const
{
    return countingAs<StrainProfileJob>();
}

void StrainsWindow::recount()
{
    if (analysis())
        setAnalysis(analysis());
}

void StrainsWindow::clearShown()
{
    m_model->setProfile(nullptr);
    exportedLine()->hide();
}

void StrainsWindow::startCounting()
{
    if (!hits()->keepsSites())
        return;
    Analysis::ProfileSettings settings;
    settings.holePercent = m_holePercent->value();
    if (m_regions)
        settings.regions = *m_regions;
    count<StrainProfileJob>(new StrainProfileJob([analysis = analysis(), settings](WorkControl *c) {
                                return analysis->strainProfile(settings, c);
                            }),
                            [this](StrainProfileJob *job) {
                                m_model->setProfile(job->result());
                                TableLook::fitSiteListColumns(
                                    tableView(), {StrainProfileModel::Sites, StrainProfileModel::Holes});
                            });
}

void StrainsWindow::updateLines()
{
    const StrainProfile *profile = m_model->profile().get();
    const HitSet *hits = this->hits().get();
    if (!hits) {
        headerLine()->clear();
    } else if (!hits->keepsSites()) {
        headerLine()->setText(tr("The file was read without the sites of each strain."));
    } else if (isCounting() || !profile) {
        headerLine()->setText(ResultLines::numbered(*hits, tr("profiling strains…")));
    } else {
        QString text = counted(profile->strainCount(), "strain", "strains");
        if (const GainLossTable *changes = profile->changes())
            text += tr(" — gained and lost against %1").arg(changes->reference().name);
        if (profile->regionCount() > 0)
            text += tr(" — sequons in %1").arg(counted(profile->regionCount(), "region", "regions"));
        headerLine()->setText(ResultLines::numbered(*hits, text));
    }
    QString shown;
    if (profile) {
        shown = shownOf(m_model->shownCount(), profile->strainCount(), "strain", "strains");
        if (m_model->isArranging())
            shown += m_model->isSorting() ? tr(" — sorting…") : tr(" — filtering…");
    }
    updateCount(shown, profile != nullptr);
}

void StrainsWindow::exportTreeDataset()
{
    const std::shared_ptr<const StrainProfile> profile = m_model->profile();
    if (!profile)
        return;
    const std::vector<int> rows = rowsAsShown();
    saveExport(
        tr("Export for Tree"), tr("Tree datasets (*.txt);;All files (*)"), tr("Strains"),
        [&](QIODevice &out, const QString &) {
            return TreeDataset::writeItolBinary(out, profile->sites(), &rows);
        },
        [&] {
            return tr("the tree dataset of %1 and %2")
                .arg(counted(qsizetype(rows.size()), "strain", "strains"),
                     counted(qsizetype(TreeDataset::fieldRows(profile->sites()).size()), "site", "sites"));
        });
}
