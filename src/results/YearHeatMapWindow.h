#pragma once

#include "ProductJob.h"
#include "SiteView.h"
#include "YearHeatMap.h"

#include <memory>

class HitSet;
class QDoubleSpinBox;
class QScrollArea;
class QSpinBox;
class YearTable;

// How the sites' sequons come and go over the collection years: a heat map of
// sites by years, coloured by the share of each year's covering strains with a
// sequon, with its picture and table exported.
// setHits() shows the years of a hit set that keeps sites.
class YearHeatMapWindow : public SiteView
{
    Q_OBJECT

public:
    explicit YearHeatMapWindow(QWidget *parent = nullptr);

    YearJob *countingJob() const;
    // The regions bracketed beside the rows, in the map and its pictures; null for
    // none.
    void setRegions(std::shared_ptr<const RegionList> regions);
    // The table shown, null while counting or without a hit set.
    std::shared_ptr<const YearTable> table() const { return m_heatMap.table(); }
    // The map as painted: its rows are those the minimum percent keeps.
    const YearHeatMap &heatMap() const { return m_heatMap; }
    // The widget the map is painted on, in map coordinates.
    QWidget *heatMapWidget() const { return m_canvas; }

private:
    void clearShown() override;
    void startCounting() override;
    void updateLines() override;
    void showTable(std::shared_ptr<const YearTable> table);
    void chooseRows();
    void exportPicture(PictureFormat format);
    void exportTable();

    YearHeatMap m_heatMap;

    QSpinBox *m_minimumStrains;
    QDoubleSpinBox *m_minimumPercent;
    QScrollArea *m_scroll;
    QWidget *m_canvas;
};
