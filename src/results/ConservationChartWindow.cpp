/*
 * Draws a bar chart of how many strains keep a sequon at each site, hiding the sites below a
 * threshold set from a slider or a spin box. The box holds the value, and the slider mirrors it in
 * tenths of a percent. Each change reaches updateBars(), which rebuilds the bars only when the set
 * of rows shown changes. fitSites() then limits the category axis to as many sites as the view's
 * width holds, and a scroll bar moves that window along the sites. A table arrives either from a
 * SiteJob count or directly through showTable(), and exports draw a separate picture with every
 * site shown.
 */
#include "ConservationChartWindow.h"

#include "ConservationChart.h"
#include "HitSet.h"
#include "ResultLines.h"
#include "Analysis.h"
#include "ProductJob.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QEvent>
#include <QIODevice>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The slider moves in tenths of a percent, as the spin box shows it.
constexpr int sliderSteps = 10;

using ResultLines::counted;

} // namespace

ConservationChartWindow::ConservationChartWindow(QWidget *parent)
    : SiteView(tr("Site Conservation"), QStringLiteral("numberingLine"), parent),
      m_chart(ConservationChart::create())
{
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("minimumSlider"));
    // 0 to 1000 tenths covers 0 to 100 percent, and a page step of 10 is one whole percent.
    m_slider->setRange(0, 100 * sliderSteps);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(sliderSteps);
    m_slider->setToolTip(tr("Hides the sites where fewer strains have a sequon"));
    m_minimumPercent = new QDoubleSpinBox(this);
    m_minimumPercent->setObjectName(QStringLiteral("minimumPercent"));
    m_minimumPercent->setRange(0, 100);
    m_minimumPercent->setDecimals(1);
    // Arrow steps in the box are half a percent, while the slider steps by a tenth.
    m_minimumPercent->setSingleStep(0.5);
    m_minimumPercent->setSuffix(QStringLiteral(" %"));
    m_minimumPercent->setToolTip(m_slider->toolTip());
    auto *minimumLabel = new QLabel(tr("&Sequons in at least:"), this);
    minimumLabel->setBuddy(m_minimumPercent);

    controls()->addWidget(minimumLabel);
    controls()->addWidget(m_slider, 1);
    controls()->addWidget(m_minimumPercent);
    controls()->addWidget(new QLabel(tr("of strains"), this));
    controls()->addSpacing(12);
    addShownCount();
    controls()->addStretch(1);
    QPushButton *exportPng = addExportButton(
        QStringLiteral("exportPngButton"), tr("Export &PNG…"),
        tr("Saves the chart with every site shown, whatever the window holds, as a PNG picture"));
    QPushButton *exportSvg = addExportButton(
        QStringLiteral("exportSvgButton"), tr("Export S&VG…"),
        tr("Saves the chart with every site shown, whatever the window holds, as an SVG drawing"));

    m_view = new QChartView(m_chart);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    // A resize of the view changes how many sites fit, so eventFilter() refits them.
    m_view->installEventFilter(this);
    // Many sites are scrolled through, so that the labels stay readable and the
    // value axis, title and legend stay in sight.
    m_siteScroll = new QScrollBar(Qt::Horizontal, this);
    m_siteScroll->setObjectName(QStringLiteral("siteScrollBar"));
    // Shown only by fitSites(), when there are more bars than fit.
    m_siteScroll->hide();

    addToFrame(m_view, 1);
    addToFrame(m_siteScroll);
    resize(1100, 640);

    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { setMinimumPercent(double(value) / sliderSteps); });
    // A value typed is left as typed: setting it back into the box would write its
    // text anew under the cursor, and "2." would become "2.0" before the next digit.
    connect(m_minimumPercent, &QDoubleSpinBox::valueChanged, this, &ConservationChartWindow::followBox);
    connect(m_siteScroll, &QScrollBar::valueChanged, this, &ConservationChartWindow::fitSites);
    connect(exportPng, &QPushButton::clicked, this, [this] { exportPicture(PictureFormat::Png); });
    connect(exportSvg, &QPushButton::clicked, this, [this] { exportPicture(PictureFormat::Svg); });

    // No table is held yet, so this clears the chart and syncs the slider to the default.
    setMinimumPercent(ConservationChart::defaultMinimumPercent);
    updateLines();
}

SiteJob *ConservationChartWindow::countingJob() const
{
    return countingAs<SiteJob>();
}

void ConservationChartWindow::startCounting()
{
    // The job holds its own share of the analysis, so it can finish after this window changes.
    count<SiteJob>(new SiteJob([analysis = analysis()](WorkControl *c) { return analysis->siteListing(c); }),
                   [this](SiteJob *job) { showTable(job->result()->table); });
}

void ConservationChartWindow::showTable(std::shared_ptr<const SiteTable> sites)
{
    // Stops a count under way, so that it cannot replace this table when it ends.
    stopCounting();
    m_sites = std::move(sites);
    // Forced, because a new table can give the same row numbers for different sites.
    updateBars(true);
}

void ConservationChartWindow::setRegions(std::shared_ptr<const RegionList> regions)
{
    m_regions = std::move(regions);
    // Without a table, the regions are only stored, and setBars() uses them when the next table
    // comes.
    if (m_sites)
        ConservationChart::setRegions(m_chart, *m_sites, m_rows, m_regions.get());
}

double ConservationChartWindow::minimumPercent() const
{
    return m_minimumPercent->value();
}

void ConservationChartWindow::setMinimumPercent(double percent)
{
    {
        // Blocking the box's signal keeps followBox() from running twice, once from the signal and
        // once below.
        const QSignalBlocker blockSpin(m_minimumPercent);
        m_minimumPercent->setValue(percent);
    }
    followBox();
}

void ConservationChartWindow::followBox()
{
    {
        const QSignalBlocker blockSlider(m_slider);
        // The box holds one decimal, so 12.3 percent puts the slider at 123.
        m_slider->setValue(int(std::lround(m_minimumPercent->value() * sliderSteps)));
    }
    updateBars(false);
}

void ConservationChartWindow::updateBars(bool force)
{
    const double minimum = minimumPercent();
    if (!m_sites) {
        m_rows.clear();
        ConservationChart::clear(m_chart);
    } else {
        std::vector<int> rows = ConservationChart::shownRows(*m_sites, minimum);
        // A threshold moved between two sites' shares keeps the same rows, so the bars stay as
        // they are.
        if (force || rows != m_rows) {
            m_rows = std::move(rows);
            ConservationChart::setBars(m_chart, *m_sites, m_rows, minimum, m_regions.get());
            // The hover of both bar sets is connected after each rebuild, and it reports the bar's
            // index.
            for (QBarSet *set :
                 {ConservationChart::strainSet(m_chart), ConservationChart::coveringSet(m_chart)})
                connect(set, &QBarSet::hovered, this, &ConservationChartWindow::showToolTip);
            // A rebuilt chart starts again at its first site.
            m_siteScroll->setValue(0);
            fitSites();
        } else if (minimum != m_barsMinimum) {
            // The same bars: only the axis that names the threshold changes.
            const QList<QAbstractAxis *> axes = m_chart->axes(Qt::Horizontal);
            if (!axes.isEmpty())
                axes.constFirst()->setTitleText(ConservationChart::siteAxisTitle(*m_sites, minimum));
        }
    }
    // Recorded even when nothing was rebuilt, so the next call with the same value leaves the
    // title alone.
    m_barsMinimum = minimum;
    updateLines();
}

bool ConservationChartWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        fitSites();
    // The event is passed on after refitting, not consumed.
    return QWidget::eventFilter(watched, event);
}

void ConservationChartWindow::fitSites()
{
    const QList<QAbstractAxis *> axes = m_chart->axes(Qt::Horizontal);
    auto *axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.constFirst());
    // Counts the categories on the site axis. With no such axis, the count is zero and nothing is
    // shown.
    const int bars = axis ? int(axis->count()) : 0;
    const int fitting = ConservationChart::sitesFitting(m_view->width());
    // When every bar fits, the axis spans from the first category to the last, and the scroll bar
    // goes away.
    if (bars <= fitting) {
        m_siteScroll->hide();
        if (bars > 0)
            axis->setRange(axis->at(0), axis->at(bars - 1));
        return;
    }
    {
        // Setting the range can move the value and emit valueChanged, which would call this method
        // again. The blocker prevents that.
        const QSignalBlocker block(m_siteScroll);
        // With 300 bars and 120 fitting, the range is 0 to 180, and a value of 180 shows bars 180
        // to 299.
        m_siteScroll->setRange(0, bars - fitting);
        m_siteScroll->setPageStep(fitting);
    }
    m_siteScroll->show();
    const int first = m_siteScroll->value();
    axis->setRange(axis->at(first), axis->at(first + fitting - 1));
}

void ConservationChartWindow::updateLines()
{
    if (isCounting())
        headerLine()->setText(tr("Counting sites…"));
    else if (m_sites)
        headerLine()->setText(
            ResultLines::numbered(m_sites->hits(), counted(m_sites->strainTotal(), "strain", "strains")));
    else
        headerLine()->clear();
    updateCount(
        m_sites ? tr("%1 of %2 shown").arg(m_rows.size()).arg(counted(m_sites->rowCount(), "site", "sites"))
                : QString(),
        m_sites != nullptr);
}

void ConservationChartWindow::showToolTip(bool hovered, int bar)
{
    // An index outside m_rows, such as one from bars built before a rebuild, hides the tip instead
    // of reading past the list.
    if (!hovered || !m_sites || bar < 0 || size_t(bar) >= m_rows.size()) {
        QToolTip::hideText();
        return;
    }
    // A bar's index is its position in m_rows, which gives the table row to describe.
    QToolTip::showText(QCursor::pos(), ConservationChart::toolTip(*m_sites, m_rows[size_t(bar)]), m_view);
}

void ConservationChartWindow::exportPicture(PictureFormat format)
{
    // Takes shares of the table and regions, so the picture is drawn from what they are now.
    const std::shared_ptr<const SiteTable> sites = m_sites;
    if (!sites)
        return;
    const double minimum = minimumPercent();
    const std::shared_ptr<const RegionList> regions = m_regions;
    savePicture(
        format, tr("Export Chart"), tr("Site Conservation"),
        [&](QIODevice &out, PictureFormat kind, const QString &title) {
            // Draws from the table and threshold alone, not from the scroll position, so the
            // picture has every site the threshold leaves.
            return writeConservationChart(out, kind, title, *sites, minimum, nullptr, regions.get());
        },
        [this] { return tr("the chart of %1").arg(counted(qsizetype(m_rows.size()), "site", "sites")); });
}
