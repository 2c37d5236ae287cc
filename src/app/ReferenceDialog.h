#pragma once

#include "ReferenceLookup.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Asks on what reference the sites are numbered: the item on display, the first
// sequence of a FASTA file, or none; and which reference residue is number 1.
class ReferenceDialog : public QDialog
{
    Q_OBJECT

public:
    // itemName is the chooser's current item as it shows it, empty when no file is
    // open; current is the numbering in use, whose reference is offered again.
    ReferenceDialog(const QString &itemName, const NumberingRequest &current, QWidget *parent = nullptr);

    // The numbering asked for: current's aligned flag with the chosen reference and
    // numbering start (1 without a reference).
    NumberingRequest request() const;

    // What the user can set, for scripts and tests.
    void chooseItem();
    void chooseFile(const QString &path);
    void chooseNoReference();
    void setNumberingStart(int residue);

private:
    void browse();
    void updateState();

    NumberingRequest m_current;
    QString m_itemName;
    QRadioButton *m_item;
    QLabel *m_itemLabel;
    QRadioButton *m_file;
    QLineEdit *m_path;
    QPushButton *m_browse;
    QRadioButton *m_none;
    QSpinBox *m_start;
    QDialogButtonBox *m_buttons;
};
