#pragma once

#include "CountingJob.h"

#include <QWidget>

#include <memory>
#include <vector>

class HitSet;
class QChart;
class QChartView;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;
class SiteJob;
class SiteTable;

// How conserved each glycosylation site is across the strains: a bar chart of the
// share of strains with a sequon at each site, with a threshold that leaves out the
// rare sites and exports of the chart as PNG or SVG.
class ConservationChartWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ConservationChartWindow(QWidget *parent = nullptr);
    ~ConservationChartWindow() override;

    // Shows the sites of a hit set that keeps sites (HitSet::keepsSites()), counted
    // off the GUI thread; a newer set stops the count of an older one; null empties
    // the window.
    void setHits(std::shared_ptr<const HitSet> hits);
    // Shows a site table counted already (stopping any count under way).
    void showTable(std::shared_ptr<const SiteTable> sites);

    // Whether the sites of the last hit set are still being counted.
    bool isCounting() const { return m_counting.isRunning(); }
    // The count under way, if any (it deletes itself when it ends).
    SiteJob *countingJob() const;
    std::shared_ptr<const SiteTable> sites() const { return m_sites; }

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
    // The slider and the bars follow the box's value. A value typed stays as typed:
    // set back into the box, its text would be written anew under the cursor, and
    // "2." would turn into "2.0" before the next digit came.
    void followBox();
    // Rebuilds the bars for the threshold, when the sites shown change.
    void updateBars(bool force);
    void updateLines();
    // Shows as many sites as the chart's width holds, from the scroll bar's place.
    void fitSites();
    void showToolTip(bool hovered, int bar);
    void exportPicture(const QString &format);

    CountingJob<SiteJob> m_counting;
    std::shared_ptr<const SiteTable> m_sites;
    std::vector<int> m_rows;
    double m_barsMinimum = -1; // the threshold the bars were built for

    QLabel *m_numberingLine;
    QSlider *m_slider;
    QDoubleSpinBox *m_minimumPercent;
    QLabel *m_shownCount;
    QPushButton *m_exportPng;
    QPushButton *m_exportSvg;
    QChartView *m_view;
    QScrollBar *m_siteScroll;
    QChart *m_chart;
    QLabel *m_exportedLine;
};
