#pragma once

#include "ProductJob.h"
#include "SiteView.h"

#include <memory>

class GainLossModel;
class HitSet;
class QLineEdit;

// Which sites each strain gained, lost or does not cover against a reference: the
// numbering's reference, else an item the user chose.
class GainLossWindow : public SiteView
{
    Q_OBJECT

public:
    explicit GainLossWindow(QWidget *parent = nullptr);

    // Compares the strains of a hit set that keeps sites with the reference its
    // sites are numbered on, or else with chosenStrain (-1: none), off the GUI
    // thread; a newer set stops the comparison of an older one. Without either
    // reference the window asks for an item and shows no rows; null empties it.
    void setAnalysis(std::shared_ptr<Analysis> analysis, int chosenStrain);
    void setHits(std::shared_ptr<const HitSet> hits, int chosenStrain);
    // The same with the item chosen last.
    using SiteView::setAnalysis;
    using SiteView::setHits;

    GainLossJob *countingJob() const;
    // The rows as shown, sorted and filtered.
    GainLossModel *gainLossModel() const { return m_model; }

signals:
    // The user double-clicked a row: the strain's index in the file.
    void strainActivated(int strain);

private:
    void clearShown() override;
    void startCounting() override;
    void updateLines() override;

    int m_chosenStrain = -1;
    QString m_referenceName; // as the reference line names it; empty without one

    GainLossModel *m_model;
    QLineEdit *m_filterEdit;
};
