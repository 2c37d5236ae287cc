#pragma once

#include "ResultTable.h"

#include <QPoint>
#include <QTableView>

#include <memory>

class QIODevice;
class QMouseEvent;
class ResultTableModel;

// The table of every result window: a view of one detail or summary table. A click
// on a row shows the row's strains or peptides as a tooltip where the mouse is;
// the table saves as text and copies its selection.
class EnTableWidget : public QTableView
{
    Q_OBJECT

public:
    explicit EnTableWidget(QWidget *parent = nullptr);
    ~EnTableWidget() override;

    // Which table the view shows: sets its columns; the rows come with setTable().
    void setTableKind(TableKind kind);
    void setTable(std::shared_ptr<const ResultTable> table);
    ResultTableModel *resultModel() const { return m_model; }

    // Writes the whole table with its annotation blocks in the saved-text format;
    // a table without rows writes nothing.
    bool writeText(QIODevice &out) const;
    // The same text.
    QString toText() const;
    // Puts the selected block of cells on the clipboard: tabs between cells, line
    // feeds between rows, no annotations. With nothing selected the clipboard ends
    // up empty.
    void copySelection();

    // The global position of the last mouse move the table received.
    QPoint lastMousePosition() const { return lastMousePos; }

public slots:
    void printToolTip(int row, int column);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    ResultTableModel *m_model = nullptr;
    QPoint lastMousePos;
};
