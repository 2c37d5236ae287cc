#pragma once

#include "ProductJob.h"
#include "SiteView.h"

#include <memory>

class HitSet;
class PeptideTableModel;
class QCheckBox;
class QLineEdit;

// The peptides the chosen enzyme gives each site, across strains: their masses and
// m/z, which a mass spectrometer can find, and their glycan forms. setHits() shows
// the peptides of a hit set that keeps sites and was read with a peptide request;
// the peptides are counted anew for new masses too.
class PeptidesWindow : public SiteView
{
    Q_OBJECT

public:
    explicit PeptidesWindow(QWidget *parent = nullptr);

    PeptideJob *countingJob() const;
    // The rows as shown, sorted and filtered.
    PeptideTableModel *peptideModel() const { return m_model; }

private:
    void clearShown() override;
    // Counts the peptides of hits(), from the site table shown when it is theirs.
    void startCounting() override;
    void updateLines() override;
    // Gives each column room for the widest text of its table, the peptides up to
    // a point.
    void fitColumns();
    void exportGlycopeptides();

    PeptideTableModel *m_model;
    QLineEdit *m_filterEdit;
    QCheckBox *m_detectableOnly;
    QCheckBox *m_carbamidomethyl;
};
