#pragma once

#include "ResultWindow.h"

class Ui_SummaryWindow;

// The summary table of the open file: one row per sequon site, with the share of
// strains that have a sequon there and, as the row's tooltip, the peptide
// stretches found at it.
class SummaryWindow : public ResultWindow
{
    Q_OBJECT

public:
    // Starts the summary aggregation of the hits (with its progress display);
    // the table fills when it is done. A cancelled aggregation leaves it empty.
    SummaryWindow(std::shared_ptr<const HitSet> hits, QWidget *parent = nullptr);
    ~SummaryWindow() override;

signals:
    // The user asked for the Sites window (the Sites… button).
    void sitesRequested();

private slots:
    void on_actionCopy_Select_triggered();
    void on_actionSave_Summary_triggered();

private:
    void retranslate() override;

    Ui_SummaryWindow *ui;
};
