#pragma once

#include "CountingJob.h"

#include <QWidget>

#include <memory>

class HitSet;
class PeptideJob;
class PeptideTableModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The peptides the chosen enzyme gives each site, across strains: their masses and
// m/z, which a mass spectrometer can find, and their glycan forms.
class PeptidesWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PeptidesWindow(QWidget *parent = nullptr);
    ~PeptidesWindow() override;

    // Shows the peptides of a hit set that keeps sites and was read with a peptide
    // request, aggregated off the GUI thread; a newer set stops the count of an
    // older one. Null empties the window.
    void setHits(std::shared_ptr<const HitSet> hits);
    std::shared_ptr<const HitSet> hits() const { return m_hits; }

    // Whether the peptides are being counted (for a new set, or masses anew).
    bool isCounting() const { return m_counting.isRunning(); }
    PeptideJob *countingJob() const;
    // The rows as shown, sorted and filtered.
    PeptideTableModel *peptideModel() const { return m_model; }

private:
    // Counts the peptides of m_hits, from the site table shown when it is theirs.
    void count();
    void updateLines();
    // Gives each column room for the widest text of its table, the peptides up to
    // a point.
    void fitColumns();
    void exportRows(bool glycopeptides);

    std::shared_ptr<const HitSet> m_hits;
    CountingJob<PeptideJob> m_counting;

    PeptideTableModel *m_model;
    QLabel *m_digestLine;
    QLineEdit *m_filterEdit;
    QCheckBox *m_detectableOnly;
    QCheckBox *m_carbamidomethyl;
    QLabel *m_shownCount;
    QPushButton *m_export;
    QPushButton *m_exportGlycopeptides;
    QLabel *m_exportedLine;
    QTableView *m_table;
};
