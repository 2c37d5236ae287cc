#include "ResultWindow.h"

#include "TableFillBatch.h"

#include "EnTableWidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTableWidgetItem>

ResultWindow::ResultWindow(QWidget *parent) : QMainWindow(parent) {}

void ResultWindow::setKeyActions(QAction *copyAction, QAction *saveAction)
{
    this->copyAction = copyAction;
    this->saveAction = saveAction;
}

void ResultWindow::keyPressEvent(QKeyEvent *event)
{
    QAction *action = nullptr;
    if (event->matches(QKeySequence::Copy)) {
        action = copyAction;
    } else if (event->matches(QKeySequence::Save)) {
        action = saveAction;
    } else if (event->matches(QKeySequence::Close)) {
        close();
        return;
    } else {
        event->ignore();
        return;
    }
    if (action)
        action->trigger();
}

void ResultWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // The window is only hidden; the opener listens to destroyed() to enable its
    // controls again, on every close.
    emit destroyed(nullptr);
}

void ResultWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void ResultWindow::fillTable(EnTableWidget *table, QVector<QStringList> *rows, int columns,
                             QStringList *annotations)
{
    if (!rows || rows->isEmpty())
        return;
    // One row count change, then the cells in one batch.
    table->setRowCount(int(rows->size()));
    annotations->reserve(annotations->size() + rows->size());
    {
        TableFillBatch batch(table);
        for (int i = 0; i < rows->size(); ++i) {
            const QStringList &row = rows->at(i);
            for (int c = 0; c < columns; ++c)
                table->setItem(i, c, new QTableWidgetItem(row.value(c)));
            annotations->append(row.value(columns));
        }
    }
    table->setAnnotations(annotations);
    // The process holds no result rows any more, so its next aggregation starts empty.
    *rows = QVector<QStringList>();
}

QStringList ResultWindow::detailHeaderLabels()
{
    return {QStringLiteral("No. of N-linked\nglycosy-lation\n sites"),
            QStringLiteral("glycosy-lation\nsites"), QStringLiteral("residue"),
            QStringLiteral("percent(number)\nstrains with \nsequence conserved"),
            QStringLiteral("amino acid\nsequence")};
}

QStringList ResultWindow::summaryHeaderLabels()
{
    return {QStringLiteral("No. of N-linked\nglycosy-lation\n sites"),
            QStringLiteral("glycosy-lation\nsites"),
            QStringLiteral("percent(number)\nstrains with \nsequence conserved")};
}
