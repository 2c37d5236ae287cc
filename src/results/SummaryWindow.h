#pragma once

#include "ResultWindow.h"

class DataProcess;
class Ui_SummaryWindow;

// The summary table of the open file: one row per sequon site, with the share of
// strains that have a sequon there and, as the row's tooltip, the peptide
// stretches found at it.
class SummaryWindow : public ResultWindow
{
    Q_OBJECT

public:
    // Runs the summary aggregation of dataProcess (with its progress display) and
    // fills the table; a cancelled aggregation leaves the table empty.
    SummaryWindow(DataProcess *dataProcess, QWidget *parent = nullptr);
    ~SummaryWindow() override;

private slots:
    void on_actionCopy_Select_triggered();
    void on_actionSave_Summary_triggered();

private:
    void retranslate() override;
    void fillTable();

    Ui_SummaryWindow *ui;
    DataProcess *dataProcess;
    QVector<QStringList> *rows = nullptr;
    QStringList annotations;
};
