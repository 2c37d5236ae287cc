#pragma once

#include "ProductJob.h"
#include "SiteView.h"

#include <memory>

class QDoubleSpinBox;
class QLineEdit;
class RegionList;
class StrainProfileModel;

// A row per strain, in file order until sorted: its year, sequons, sites, holes,
// the sites gained and lost against the reference of the numbering and its sequons
// in each region; filtered by name, exported as the table shown and as a tree
// viewer's dataset of the strains shown.
class StrainsWindow : public SiteView
{
    Q_OBJECT

public:
    explicit StrainsWindow(QWidget *parent = nullptr);

    // The regions counted in columns of their own; null for none. Counts anew.
    void setRegions(std::shared_ptr<const RegionList> regions);
    // The percent of covering strains with a sequon that makes a site conserved,
    // and a conserved site a strain lacks a hole. Counts anew when it changes.
    void setHolePercent(double percent);
    double holePercent() const;

    StrainProfileJob *countingJob() const;
    StrainProfileModel *profileModel() const { return m_model; }

signals:
    // The user double-clicked a row: the strain's index in the file.
    void strainActivated(int strain);

private:
    void clearShown() override;
    void startCounting() override;
    void updateLines() override;
    void recount();
    void exportTreeDataset();

    std::shared_ptr<const RegionList> m_regions;
    StrainProfileModel *m_model;
    QLineEdit *m_filterEdit;
    QDoubleSpinBox *m_holePercent;
};
