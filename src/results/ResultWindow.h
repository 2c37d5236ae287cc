#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QVector>

class EnTableWidget;
class QAction;

// What the detail, summary and split windows share: the Copy, Save and Close keys,
// the close that tells the opener (through destroyed()) that its controls may come
// back, the language change, and the filling of a table from aggregation rows.
class ResultWindow : public QMainWindow
{
    Q_OBJECT

protected:
    explicit ResultWindow(QWidget *parent);

    // The actions whose slots the Copy and the Save key run.
    void setKeyActions(QAction *copyAction, QAction *saveAction);
    // The form's retranslateUi().
    virtual void retranslate() = 0;

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

    // Puts strings 0 to columns - 1 of every row into the table and string
    // `columns` (the annotation) into annotations, attaches annotations and
    // empties rows. Null (a cancelled aggregation) or empty rows leave the table
    // without rows.
    static void fillTable(EnTableWidget *table, QVector<QStringList> *rows, int columns,
                          QStringList *annotations);

    // Column titles of the detail and the summary table.
    static QStringList detailHeaderLabels();
    static QStringList summaryHeaderLabels();

private:
    QAction *copyAction = nullptr;
    QAction *saveAction = nullptr;
};
