#pragma once

#include <QList>
#include <QMainWindow>

#include <memory>

namespace Ui {
class MainWindow;
}
class DataProcess;
class DialogProgress;
class SequenceItem;
class SequonHit;

// The program's one lasting window: opens a FASTA file, lists its items, shows the
// chosen item's sequence and hits, and opens the result windows.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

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
    void showHits(int index);
    void showSequence(int index);
    bool openFile(const QString &fileName);
    void disableResultButtons();
    template <class Window> void openResultWindow();

    Ui::MainWindow *ui;
    bool bepaint;
    QList<SequenceItem *> *storedItems;
    const QList<SequonHit *> *currentHits;
    SequonHit *currentHit;
    DataProcess *dataProcess;

    SequenceItem *m_listedItem = nullptr;  // the item whose hits the output table lists
    std::unique_ptr<DialogProgress> m_progress;
};
