#pragma once

#include "CountingJob.h"
#include "YearHeatMap.h"

#include <QWidget>

#include <memory>

class HitSet;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class YearJob;
class YearTable;

// How the sites' sequons come and go over the collection years: a heat map of
// sites by years, coloured by the share of each year's covering strains with a
// sequon, with its picture and table exported.
class YearHeatMapWindow : public QWidget
{
    Q_OBJECT

public:
    explicit YearHeatMapWindow(QWidget *parent = nullptr);
    ~YearHeatMapWindow() override;

    // Shows the years of a hit set that keeps sites, counted off the GUI thread; a
    // newer set stops the count of an older one. Null empties the window.
    void setHits(std::shared_ptr<const HitSet> hits);
    std::shared_ptr<const HitSet> hits() const { return m_hits; }

    // Whether the years of the last hit set are still being counted.
    bool isCounting() const { return m_counting.isRunning(); }
    YearJob *countingJob() const;
    // The table shown, null while counting or without a hit set.
    std::shared_ptr<const YearTable> table() const { return m_heatMap.table(); }
    // The map as painted: its rows are those the minimum percent keeps.
    const YearHeatMap &heatMap() const { return m_heatMap; }
    // The widget the map is painted on, in map coordinates.
    QWidget *heatMapWidget() const { return m_canvas; }

private:
    void showTable(std::shared_ptr<const YearTable> table);
    void chooseRows();
    void updateLines();
    void exportPicture(const QString &format);
    void exportTable();

    std::shared_ptr<const HitSet> m_hits;
    CountingJob<YearJob> m_counting;
    YearHeatMap m_heatMap;

    QLabel *m_numberingLine;
    QSpinBox *m_minimumStrains;
    QDoubleSpinBox *m_minimumPercent;
    QLabel *m_shownCount;
    QPushButton *m_exportPng;
    QPushButton *m_exportSvg;
    QPushButton *m_exportTsv;
    QScrollArea *m_scroll;
    QWidget *m_canvas;
    QLabel *m_exportedLine;
};
