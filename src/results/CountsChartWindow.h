#pragma once

#include "ProductJob.h"
#include "SiteView.h"

#include <memory>

class CountsByYear;
class QChart;
class QChartView;
class QSpinBox;
class RegionList;

// How many sequons strains carry, year by year: per group (every strain, then each
// region) the yearly mean with the range from fewest to most, the years of few
// strains hatched; exported as a PNG or SVG picture and as the tidy table.
class CountsChartWindow : public SiteView
{
    Q_OBJECT

public:
    explicit CountsChartWindow(QWidget *parent = nullptr);

    // The regions counted apart from every strain; null for none. Counts anew.
    void setRegions(std::shared_ptr<const RegionList> regions);
    // Years with fewer strains are hatched and their dots hollow.
    void setMinimumStrains(int minimum);

    CountsByYearJob *countingJob() const;
    std::shared_ptr<const CountsByYear> counts() const { return m_counts; }
    QChart *chart() const { return m_chart; }
    QChartView *chartView() const { return m_view; }

private:
    void clearShown() override;
    void startCounting() override;
    void updateLines() override;
    void showCounts(std::shared_ptr<const CountsByYear> counts);
    void redraw();
    void exportPicture(PictureFormat format);
    void exportTable();

    std::shared_ptr<const RegionList> m_regions;
    std::shared_ptr<const CountsByYear> m_counts;
    QSpinBox *m_minimumStrains;
    QChartView *m_view;
    QChart *m_chart;
};
