/*
 * Charts the sequons per strain, year by year, for the whole sequence or for each region set with
 * setRegions(). A CountsByYearJob counts from the analysis, and its result goes to showCounts(),
 * which keeps it and redraws. Every redraw rebuilds the series with the current strain threshold
 * and connects a hover tooltip to each group's dots. Exports write the chart as PNG or SVG, or the
 * counts as tab-separated values.
 */
#include "CountsChartWindow.h"

#include "ConservationChart.h"
#include "CountsChart.h"
#include "HitSet.h"
#include "ResultLines.h"
#include "Analysis.h"
#include "ProductJob.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QPushButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QToolTip>

#include <cmath>

namespace {

using ResultLines::counted;

} // namespace

CountsChartWindow::CountsChartWindow(QWidget *parent)
    : SiteView(tr("Sequons per Strain over Time"), QStringLiteral("numberingLine"), parent),
      m_chart(ConservationChart::create())
{
    // Wraps the header, which can gather a strain count, an unknown-year note and the regions note
    // on one line.
    headerLine()->setWordWrap(true);
    m_minimumStrains = new QSpinBox(this);
    m_minimumStrains->setObjectName(QStringLiteral("minimumStrains"));
    // At least one strain, so the threshold never hatches every year.
    m_minimumStrains->setRange(1, 1000000);
    m_minimumStrains->setValue(CountsChart::defaultMinimumStrains);
    m_minimumStrains->setToolTip(
        tr("Years with fewer strains are hatched and their means drawn hollow: they say "
           "little"));
    auto *strainsLabel = new QLabel(tr("&Hatch years with fewer than"), this);
    strainsLabel->setBuddy(m_minimumStrains);
    controls()->addWidget(strainsLabel);
    controls()->addWidget(m_minimumStrains);
    controls()->addWidget(new QLabel(tr("strains"), this));
    controls()->addSpacing(12);
    addShownCount();
    controls()->addStretch(1);

    m_view = new QChartView(m_chart);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    addToFrame(m_view, 1);

    QPushButton *exportPng = addExportButton(QStringLiteral("exportPngButton"), tr("Export &PNG…"),
                                             tr("Saves the chart as a PNG picture"), exportRow());
    QPushButton *exportSvg = addExportButton(QStringLiteral("exportSvgButton"), tr("Export S&VG…"),
                                             tr("Saves the chart as an SVG drawing"), exportRow());
    QPushButton *exportTsv = addExportButton(
        QStringLiteral("exportTsvButton"), tr("Export &TSV…"),
        tr("Writes the strains, mean, median, fewest and most sequons of every region and year as "
           "tab-separated values"),
        exportRow());
    // Always in its place: it keeps the buttons to the right.
    exportedLine()->show();
    resize(1100, 640);

    // Any change of the threshold redraws the whole chart from the counts already held, without a
    // recount.
    connect(m_minimumStrains, &QSpinBox::valueChanged, this, &CountsChartWindow::redraw);
    connect(exportPng, &QPushButton::clicked, this, [this] { exportPicture(PictureFormat::Png); });
    connect(exportSvg, &QPushButton::clicked, this, [this] { exportPicture(PictureFormat::Svg); });
    connect(exportTsv, &QPushButton::clicked, this, &CountsChartWindow::exportTable);
    updateLines();
}

CountsByYearJob *CountsChartWindow::countingJob() const
{
    return countingAs<CountsByYearJob>();
}

void CountsChartWindow::setRegions(std::shared_ptr<const RegionList> regions)
{
    // The same shared list changes nothing, and avoids a recount.
    if (regions == m_regions)
        return;
    m_regions = std::move(regions);
    // The regions are part of the count's settings, so the analysis is set again to count anew.
    // With no analysis yet, they wait for the next one.
    if (analysis())
        setAnalysis(analysis());
}

void CountsChartWindow::setMinimumStrains(int minimum)
{
    m_minimumStrains->setValue(minimum);
}

void CountsChartWindow::clearShown()
{
    // Drops the line about an earlier export along with the counts it came from.
    exportedLine()->clear();
    showCounts(nullptr);
}

void CountsChartWindow::startCounting()
{
    // A hit set read without sites gives nothing to count, and updateLines() says why.
    if (!hits()->keepsSites())
        return;
    Analysis::ProfileSettings settings;
    // The regions are copied into settings that the job captures by value, so a later setRegions()
    // cannot change a count already running.
    if (m_regions)
        settings.regions = *m_regions;
    count<CountsByYearJob>(new CountsByYearJob([analysis = analysis(), settings](WorkControl *c) {
                               return analysis->countsByYear(settings, c);
                           }),
                           [this](CountsByYearJob *job) { showCounts(job->result()); });
}

void CountsChartWindow::showCounts(std::shared_ptr<const CountsByYear> counts)
{
    m_counts = std::move(counts);
    redraw();
}

void CountsChartWindow::redraw()
{
    // Without counts, the chart is emptied and untitled, and no hover is connected.
    if (!m_counts) {
        m_chart->removeAllSeries();
        m_chart->setTitle(QString());
        return;
    }
    const CountsByYear &counts = *m_counts;
    // The series are built anew, so the hover connections below are made once per redraw.
    CountsChart::setCounts(m_chart, counts, m_minimumStrains->value());
    // A dot tells its year's numbers on hover.
    for (int group = 0; group < counts.groupCount(); ++group) {
        const CountsChart::GroupSeries series = CountsChart::groupSeries(m_chart, group);
        // Each group has dots for full years and for thin years, those under the threshold. Either
        // kind can be absent.
        for (QScatterSeries *dots : {series.years, series.thinYears}) {
            if (!dots)
                continue;
            // Reads m_counts when the hover happens, not when the chart was built.
            connect(dots, &QScatterSeries::hovered, this, [this, group](const QPointF &point, bool state) {
                if (!state || !m_counts) {
                    QToolTip::hideText();
                    return;
                }
                for (int column = 0; column < m_counts->yearCount(); ++column) {
                    // A dot's x is rounded to match its column's year, and 2003.0 matches 2003. If
                    // no column matches, the tip is left as it is.
                    if (m_counts->year(column) == int(std::lround(point.x()))) {
                        QToolTip::showText(QCursor::pos(), CountsChart::toolTip(*m_counts, group, column),
                                           m_view);
                        return;
                    }
                }
            });
        }
    }
}

void CountsChartWindow::updateLines()
{
    const HitSet *hits = this->hits().get();
    if (!hits) {
        headerLine()->clear();
    } else if (!hits->keepsSites()) {
        headerLine()->setText(tr("The file was read without the sites of each strain."));
    } else if (isCounting() || !m_counts) {
        headerLine()->setText(ResultLines::numbered(*hits, tr("counting sequons per strain…")));
    } else {
        const int strains = m_counts->profile().strainCount();
        const int unknown = CountsChart::unknownYearStrains(*m_counts);
        QString text = counted(strains, "strain", "strains");
        if (unknown > 0)
            text += tr(", %1 of unknown year, which the chart leaves out").arg(unknown);
        // The regions note is shown only when more than one line is drawn.
        if (m_counts->groupCount() > 1)
            text += tr(" — a region counts the strains that cover it whole");
        headerLine()->setText(ResultLines::numbered(*hits, text));
    }
    QString shown;
    if (m_counts)
        shown = counted(m_counts->groupCount(), "line", "lines") + QStringLiteral(", ") +
                counted(m_counts->yearCount() - (CountsChart::unknownYearStrains(*m_counts) > 0 ? 1 : 0),
                        "year", "years");
    updateCount(shown, m_counts != nullptr);
}

void CountsChartWindow::exportPicture(PictureFormat format)
{
    if (!m_counts)
        return;
    const std::shared_ptr<const CountsByYear> counts = m_counts;
    savePicture(
        format, tr("Export Chart"), tr("Sequons per Strain over Time"),
        [&](QIODevice &out, PictureFormat kind, const QString &title) {
            // Uses the threshold at the moment of writing, so the picture matches the hatching on
            // screen.
            return writeCountsChart(out, kind, title, *counts, m_minimumStrains->value(), nullptr);
        },
        [&] { return tr("the chart of %1").arg(counted(counts->groupCount(), "line", "lines")); });
}

void CountsChartWindow::exportTable()
{
    const std::shared_ptr<const CountsByYear> counts = m_counts;
    if (!counts)
        return;
    saveExport(
        tr("Export Sequons per Strain"), tsvFilter(), tr("Sequons per Strain over Time"),
        [&](QIODevice &out, const QString &) { return counts->write(out); },
        [&] {
            // For example, three groups and 11 columns read as "3 groups by 11 years".
            return tr("%1 by %2")
                .arg(counted(counts->groupCount(), "group", "groups"),
                     counted(counts->yearCount(), "year", "years"));
        });
}
