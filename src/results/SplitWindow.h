#pragma once

#include "ResultWindow.h"

class QSplitter;
class Ui_SplitWindow;

// The detail table and the summary table of the open file side by side, with a
// movable splitter between them; saves both into one file and copies from the
// table that has the focus.
class SplitWindow : public ResultWindow
{
    Q_OBJECT

public:
    // Starts the detail aggregation, then the summary aggregation, and fills both
    // tables. When the detail aggregation is cancelled the summary one is not run:
    // both tables stay empty.
    SplitWindow(std::shared_ptr<const HitSet> hits, QWidget *parent = nullptr);
    ~SplitWindow() override;

private slots:
    void on_actionCopy_Selection_triggered();
    void on_actionSave_All_triggered();

private:
    void retranslate() override;
    // Gives the detail table the room the summary does not need.
    void shareWidth();

    Ui_SplitWindow *ui;
    QSplitter *splitter;
};
