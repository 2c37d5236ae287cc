#pragma once

#include "SequonScanner.h"

#include <QMainWindow>

#include <memory>

namespace Ui {
class MainWindow;
}
class DataProcess;
class DialogProgress;
struct SequenceRecord;

// The program's one lasting window: opens a FASTA file, lists its items, shows the
// chosen item's sequence and hits, and opens the result windows.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Opens a file as the Open action does once a name is chosen: reads it off the
    // GUI thread, then shows it and stores its hits. openFinished() follows.
    void openFile(const QString &fileName);
    // Whether a file is being read or its hits stored.
    bool isBusy() const;

signals:
    // A file opened by openFile() has been read and shown (its storing has begun),
    // or was refused with the "File Format Error" box.
    void openFinished(bool opened);

private slots:
    void on_actionAbout_Qt_triggered();
    void on_actionAbout_Quenmark_triggered();
    void on_clButton_Splitter_clicked();
    void on_action_Exit_triggered();
    void on_action_Summary_triggered();
    void on_action_Details_triggered();
    void on_action_Bepaint_toggled(bool checked);
    void on_actionOpen_triggered();
    void on_clButton_summary_clicked();
    void on_clButton_details_clicked();
    void on_clButton_bepaint_toggled(bool checked);
    void on_comboBox_itemTitle_currentIndexChanged(int index);
    void on_clButton_openfile_clicked();
    void setComponentEnable();
    void setComponentDisable();
    void setFunctionEnable();
    void setFunctionDisable();

private:
    void fileRead(DataProcess *opened);
    const SequenceRecord &shownItem(int index);
    void showNote(int index);
    void showHits(int index);
    void showSequence(int index);
    void disableResultButtons();
    template <class Window> void openResultWindow();

    Ui::MainWindow *ui;
    bool bepaint;
    DataProcess *dataProcess;

    DataProcess *m_opening = nullptr;        // a file being read, not yet shown
    std::unique_ptr<SequenceRecord> m_shown; // the item on display, as read from the file
    int m_shownIndex = -1;
    SequonScan m_shownScan; // its sequons and hits
    std::unique_ptr<DialogProgress> m_progress;
};
