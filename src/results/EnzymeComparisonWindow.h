#pragma once

#include "ProductJob.h"
#include "SiteView.h"

#include <memory>

class EnzymeComparisonModel;
class EnzymeFilterModel;
class HitSet;
class QDoubleSpinBox;
class QLabel;

// Which enzyme gives each site a detectable peptide, across strains: a column per
// enzyme, and above the table the enzyme and the pair of enzymes that reach the
// most sites shown. setHits() compares the enzymes over a hit set that keeps sites
// and was read with compareEnzymes.
class EnzymeComparisonWindow : public SiteView
{
    Q_OBJECT

public:
    explicit EnzymeComparisonWindow(QWidget *parent = nullptr);

    EnzymeComparisonJob *countingJob() const;
    // The rows before filtering and sorting.
    EnzymeComparisonModel *comparisonModel() const { return m_model; }

private:
    void clearShown() override;
    void startCounting() override;
    void updateLines() override;
    // The line that names the best enzyme and pair over the sites shown.
    void updateBest();
    // One width for every enzyme, filling the view.
    void fitColumns();

    EnzymeComparisonModel *m_model;
    EnzymeFilterModel *m_filter;
    QDoubleSpinBox *m_minimumPercent;
    QDoubleSpinBox *m_share;
    QLabel *m_bestLine;
};
