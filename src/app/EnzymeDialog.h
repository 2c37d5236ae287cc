#pragma once

#include "HitSet.h"

#include <QDialog>

struct Enzyme;
class QDialogButtonBox;
class QSpinBox;
class QTreeWidget;

// Asks which enzyme digests the sequons' peptides, and with how many missed
// cleavages (0 to 2).
class EnzymeDialog : public QDialog
{
    Q_OBJECT

public:
    // current is the request in use (a null enzyme stands for the default), chosen
    // at first.
    explicit EnzymeDialog(const PeptideRequest &current, QWidget *parent = nullptr);

    // The chosen enzyme and missed cleavages, with current's compareEnzymes.
    PeptideRequest request() const;

    // What the user can set, for scripts and tests. chooseEnzyme() is false for a
    // name enzymeNamed() does not know.
    bool chooseEnzyme(const QString &name);
    void setMissedCleavages(int missed);

    // Where an enzyme cuts, in words: "after K or R, not before P".
    static QString cutsText(const Enzyme &enzyme);

private:
    PeptideRequest m_current;
    QTreeWidget *m_enzymes;
    QSpinBox *m_missed;
    QDialogButtonBox *m_buttons;
};
