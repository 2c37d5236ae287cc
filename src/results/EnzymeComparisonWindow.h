#pragma once

#include "CountingJob.h"

#include <QWidget>

#include <memory>

class EnzymeComparisonJob;
class EnzymeComparisonModel;
class EnzymeFilterModel;
class HitSet;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableView;

// Which enzyme gives each site a detectable peptide, across strains: a column per
// enzyme, and above the table the enzyme and the pair of enzymes that reach the
// most sites shown.
class EnzymeComparisonWindow : public QWidget
{
    Q_OBJECT

public:
    explicit EnzymeComparisonWindow(QWidget *parent = nullptr);
    ~EnzymeComparisonWindow() override;

    // Compares the enzymes over a hit set that keeps sites and was read with
    // compareEnzymes, off the GUI thread; a newer set stops the count of an older
    // one. Null empties the window.
    void setHits(std::shared_ptr<const HitSet> hits);
    std::shared_ptr<const HitSet> hits() const { return m_hits; }

    bool isCounting() const { return m_counting.isRunning(); }
    EnzymeComparisonJob *countingJob() const;
    // The rows before filtering and sorting.
    EnzymeComparisonModel *comparisonModel() const { return m_model; }

private:
    void updateLines();
    // The line that names the best enzyme and pair over the sites shown.
    void updateBest();
    void exportTable();

    std::shared_ptr<const HitSet> m_hits;
    CountingJob<EnzymeComparisonJob> m_counting;

    EnzymeComparisonModel *m_model;
    EnzymeFilterModel *m_filter;
    QLabel *m_numberingLine;
    QDoubleSpinBox *m_minimumPercent;
    QDoubleSpinBox *m_share;
    QLabel *m_shownCount;
    QPushButton *m_export;
    QLabel *m_bestLine;
    QLabel *m_exportedLine;
    QTableView *m_table;
};
