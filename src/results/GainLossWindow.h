#pragma once

#include "CountingJob.h"

#include <QWidget>

#include <memory>

class GainLossJob;
class GainLossModel;
class HitSet;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Which sites each strain gained, lost or does not cover against a reference: the
// numbering's reference, else an item the user chose.
class GainLossWindow : public QWidget
{
    Q_OBJECT

public:
    explicit GainLossWindow(QWidget *parent = nullptr);
    ~GainLossWindow() override;

    // Compares the strains of a hit set that keeps sites with the reference its
    // sites are numbered on, or else with chosenStrain (-1: none), off the GUI
    // thread; a newer set stops the comparison of an older one. Without either
    // reference the window asks for an item and shows no rows; null empties it.
    void setHits(std::shared_ptr<const HitSet> hits, int chosenStrain);
    std::shared_ptr<const HitSet> hits() const { return m_hits; }

    // Whether the strains of the last hit set are still being compared.
    bool isCounting() const { return m_counting.isRunning(); }
    GainLossJob *countingJob() const;
    // The rows as shown, sorted and filtered.
    GainLossModel *gainLossModel() const { return m_model; }

signals:
    // The user double-clicked a row: the strain's index in the file.
    void strainActivated(int strain);

private:
    void updateLines();
    void exportTable();

    std::shared_ptr<const HitSet> m_hits;
    CountingJob<GainLossJob> m_counting;
    QString m_referenceName; // as the reference line names it; empty without one

    GainLossModel *m_model;
    QLabel *m_referenceLine;
    QLineEdit *m_filterEdit;
    QLabel *m_shownCount;
    QPushButton *m_export;
    QLabel *m_exportedLine;
    QTableView *m_table;
};
