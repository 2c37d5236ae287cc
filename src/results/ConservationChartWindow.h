#pragma once

#include "ProductJob.h"
#include "SiteView.h"

#include <memory>
#include <vector>

class HitSet;
class QChart;
class RegionList;
class QChartView;
class QDoubleSpinBox;
class QScrollBar;
class QSlider;
class SiteTable;

// How conserved each glycosylation site is across the strains: a bar chart of the
// share of strains with a sequon at each site, with a threshold that leaves out the
// rare sites and exports of the chart as PNG or SVG.
// setHits() shows the sites of a hit set that keeps sites (HitSet::keepsSites()).
class ConservationChartWindow : public SiteView
{
    Q_OBJECT

public:
    explicit ConservationChartWindow(QWidget *parent = nullptr);

    // Shows a site table counted already (stopping any count under way).
    void showTable(std::shared_ptr<const SiteTable> sites);

    // The count under way, if any (it deletes itself when it ends).
    SiteJob *countingJob() const;
    std::shared_ptr<const SiteTable> sites() const { return m_sites; }
    // The regions banded under the site axis, in the chart and its pictures; null
    // for none.
    void setRegions(std::shared_ptr<const RegionList> regions);
    std::shared_ptr<const RegionList> regions() const { return m_regions; }

    // The threshold, in percent of the strains, below which a site has no bars.
    double minimumPercent() const;
    void setMinimumPercent(double percent);
    // The table rows that have bars, left to right.
    const std::vector<int> &shownRows() const { return m_rows; }

    QChart *chart() const { return m_chart; }
    QChartView *chartView() const { return m_view; }
    // In tenths of a percent, 0 to 1000.
    QSlider *slider() const { return m_slider; }
    // Moves through the sites when more are shown than the chart's width holds
    // readably; hidden otherwise.
    QScrollBar *siteScrollBar() const { return m_siteScroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearShown() override { showTable(nullptr); }
    void startCounting() override;
    void updateLines() override;
    // The slider and the bars follow the box's value. A value typed stays as typed:
    // set back into the box, its text would be written anew under the cursor, and
    // "2." would turn into "2.0" before the next digit came.
    void followBox();
    // Rebuilds the bars for the threshold, when the sites shown change.
    void updateBars(bool force);
    // Shows as many sites as the chart's width holds, from the scroll bar's place.
    void fitSites();
    void showToolTip(bool hovered, int bar);
    void exportPicture(PictureFormat format);

    std::shared_ptr<const SiteTable> m_sites;
    std::shared_ptr<const RegionList> m_regions;
    std::vector<int> m_rows;
    double m_barsMinimum = -1; // the threshold the bars were built for

    QSlider *m_slider;
    QDoubleSpinBox *m_minimumPercent;
    QChartView *m_view;
    QScrollBar *m_siteScroll;
    QChart *m_chart;
};
