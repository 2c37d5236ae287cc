#pragma once

#include "ResultWindow.h"

class Ui_DetailWindow;

// The detail table of the open file: one row per peptide stretch at a site, with
// the share of strains that carry it and, as the row's tooltip, their names.
class DetailWindow : public ResultWindow
{
    Q_OBJECT

public:
    // Starts the detail aggregation of the hits (with its progress display); the
    // table fills when it is done. A cancelled aggregation leaves the table empty.
    DetailWindow(std::shared_ptr<const HitSet> hits, QWidget *parent = nullptr);
    ~DetailWindow() override;

private slots:
    void on_actionCopy_Selected_Detail_triggered();
    void on_actionSave_Detail_triggered();

private:
    void retranslate() override;

    Ui_DetailWindow *ui;
};
