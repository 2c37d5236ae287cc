#include "YearHeatMapWindow.h"

#include "CollectionYear.h"
#include "HitSet.h"
#include "PictureFile.h"
#include "ResultLines.h"
#include "SiteTableModel.h"
#include "Analysis.h"
#include "ProductJob.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIODevice>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

using ResultLines::counted;

// Paints the map at its own size; the scroll area around it shows a part.
class HeatMapCanvas : public QWidget
{
public:
    HeatMapCanvas(const YearHeatMap &map, QWidget *parent) : QWidget(parent), m_map(map)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Takes the size the map needs now.
    void fit()
    {
        resize(m_map.size().isEmpty() ? QSize(1, 1) : m_map.size());
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        if (m_map.size().isEmpty())
            painter.fillRect(event->rect(), palette().window());
        else
            m_map.paint(painter, rect(), event->rect());
    }
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        auto *help = static_cast<QHelpEvent *>(event);
        const YearHeatMap::Cell cell = m_map.cellAt(help->pos(), rect());
        if (!cell.isValid()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), m_map.cellText(cell.row, cell.column), this);
        return true;
    }

private:
    const YearHeatMap &m_map;
};

} // namespace

YearHeatMapWindow::YearHeatMapWindow(QWidget *parent)
    : SiteView(tr("Sites over Time"), QStringLiteral("numberingLine"), parent)
{
    m_minimumStrains = new QSpinBox(this);
    m_minimumStrains->setObjectName(QStringLiteral("minimumStrains"));
    m_minimumStrains->setRange(1, 1000000);
    m_minimumStrains->setValue(m_heatMap.minimumStrains());
    m_minimumStrains->setToolTip(tr("Years with fewer strains are hatched: their shares say little"));
    auto *strainsLabel = new QLabel(tr("&Hatch years with fewer than"), this);
    strainsLabel->setBuddy(m_minimumStrains);
    auto *strainsUnit = new QLabel(tr("strains"), this);

    m_minimumPercent = new QDoubleSpinBox(this);
    m_minimumPercent->setObjectName(QStringLiteral("minimumPercent"));
    m_minimumPercent->setRange(0, 100);
    m_minimumPercent->setDecimals(1);
    m_minimumPercent->setSuffix(QStringLiteral(" %"));
    m_minimumPercent->setValue(1);
    m_minimumPercent->setToolTip(tr("Hides the sites where fewer of all strains have a sequon"));
    auto *percentLabel = new QLabel(tr("&Sites with sequons in at least"), this);
    percentLabel->setBuddy(m_minimumPercent);
    auto *percentUnit = new QLabel(tr("of strains"), this);

    controls()->addWidget(strainsLabel);
    controls()->addWidget(m_minimumStrains);
    controls()->addWidget(strainsUnit);
    controls()->addSpacing(16);
    controls()->addWidget(percentLabel);
    controls()->addWidget(m_minimumPercent);
    controls()->addWidget(percentUnit);
    controls()->addSpacing(16);
    addShownCount();
    controls()->addStretch(1);

    m_canvas = new HeatMapCanvas(m_heatMap, this);
    m_canvas->setObjectName(QStringLiteral("heatMap"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("heatMapScroll"));
    m_scroll->setWidget(m_canvas);
    m_scroll->setBackgroundRole(QPalette::Base);

    QPushButton *exportPng = addExportButton(QStringLiteral("exportPngButton"), tr("Export &PNG…"),
                                             tr("Saves the heat map as shown as a PNG picture"), exportRow());
    QPushButton *exportSvg =
        addExportButton(QStringLiteral("exportSvgButton"), tr("Export S&VG…"),
                        tr("Saves the heat map as shown as an SVG drawing"), exportRow());
    QPushButton *exportTsv =
        addExportButton(QStringLiteral("exportTsvButton"), tr("Export &TSV…"),
                        tr("Writes every year of the sites shown as tab-separated values"), exportRow());
    // Always in its place: it keeps the buttons to the right.
    exportedLine()->show();

    addToFrame(m_scroll, 1);
    resize(1100, 720);

    connect(m_minimumStrains, &QSpinBox::valueChanged, this, [this](int minimum) {
        m_heatMap.setMinimumStrains(minimum);
        m_canvas->update();
    });
    connect(m_minimumPercent, &QDoubleSpinBox::valueChanged, this, &YearHeatMapWindow::chooseRows);
    connect(exportPng, &QPushButton::clicked, this, [this] { exportPicture(PictureFormat::Png); });
    connect(exportSvg, &QPushButton::clicked, this, [this] { exportPicture(PictureFormat::Svg); });
    connect(exportTsv, &QPushButton::clicked, this, &YearHeatMapWindow::exportTable);

    updateLines();
}

YearJob *YearHeatMapWindow::countingJob() const
{
    return countingAs<YearJob>();
}

void YearHeatMapWindow::setRegions(std::shared_ptr<const RegionList> regions)
{
    m_heatMap.setRegions(std::move(regions));
    static_cast<HeatMapCanvas *>(m_canvas)->fit();
}

void YearHeatMapWindow::clearShown()
{
    exportedLine()->clear();
    showTable(nullptr);
}

void YearHeatMapWindow::startCounting()
{
    if (hits()->keepsSites())
        count<YearJob>(
            new YearJob([analysis = analysis()](WorkControl *c) { return analysis->yearTable(c); }),
            [this](YearJob *job) { showTable(job->result()); });
}

void YearHeatMapWindow::showTable(std::shared_ptr<const YearTable> table)
{
    m_heatMap.setTable(std::move(table));
    chooseRows();
}

void YearHeatMapWindow::chooseRows()
{
    if (const YearTable *table = m_heatMap.table().get()) {
        // The share as the Sites window shows it, so that both keep the same sites.
        const double minimum = m_minimumPercent->value();
        std::vector<int> rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            if (SiteTableModel::shownPercent(table->sites().percentSequons(r)) >= minimum)
                rows.push_back(r);
        }
        m_heatMap.setRows(std::move(rows));
    }
    static_cast<HeatMapCanvas *>(m_canvas)->fit();
    updateLines();
}

void YearHeatMapWindow::updateLines()
{
    const YearTable *table = m_heatMap.table().get();
    if (isCounting()) {
        headerLine()->setText(tr("Counting sites by year…"));
    } else if (table) {
        const int columns = table->yearCount();
        const bool unknownColumn = columns > 0 && table->year(columns - 1) == unknownYear;
        const int unknown = unknownColumn ? table->strainsInYear(columns - 1) : 0;
        const int years = unknownColumn ? columns - 1 : columns;
        const int total = table->sites().strainTotal();
        QString strains = counted(total, "strain", "strains");
        if (years == 0) {
            strains += total == 0 ? QString() : tr(", all of unknown year");
        } else {
            const QString span =
                years == 1 ? QString::number(table->year(0))
                           : QStringLiteral("%1–%2").arg(table->year(0)).arg(table->year(years - 1));
            strains += QStringLiteral(": %1 in %2 (%3), %4 of unknown year")
                           .arg(total - unknown)
                           .arg(counted(years, "year", "years"), span)
                           .arg(unknown);
        }
        headerLine()->setText(ResultLines::numbered(table->sites().hits(), strains));
    } else if (hits() && !hits()->keepsSites()) {
        headerLine()->setText(tr("The file was read without the sites of each strain."));
    } else {
        headerLine()->clear();
    }
    updateCount(table ? shownOf(int(m_heatMap.rows().size()), table->rowCount(), "site", "sites") : QString(),
                table != nullptr);
}

void YearHeatMapWindow::exportPicture(PictureFormat format)
{
    if (!m_heatMap.table())
        return;
    savePicture(
        format, tr("Export Heat Map"), tr("Sites over Time"),
        [this](QIODevice &out, PictureFormat kind, const QString &title) {
            return writePicture(
                out, kind, m_heatMap.size(), title,
                [this](QPainter &painter, const QRectF &rect) { m_heatMap.paint(painter, rect); }, nullptr);
        },
        [this] {
            return tr("the heat map of %1").arg(counted(qsizetype(m_heatMap.rows().size()), "site", "sites"));
        });
}

void YearHeatMapWindow::exportTable()
{
    const std::shared_ptr<const YearTable> table = m_heatMap.table();
    if (!table)
        return;
    // The sites the map shows, as it shows them.
    const std::vector<int> rows = m_heatMap.rows();
    saveExport(
        tr("Export Sites over Time"), tsvFilter(), tr("Sites over Time"),
        [&](QIODevice &out, const QString &) { return table->write(out, &rows); },
        [&] {
            return tr("%1 by %2")
                .arg(counted(qsizetype(rows.size()), "site", "sites"),
                     counted(table->yearCount(), "year column", "year columns"));
        });
}
