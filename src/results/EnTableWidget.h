#pragma once

#include "ResultTable.h"

#include <QPoint>
#include <QTableView>

#include <memory>

class QIODevice;
class QMouseEvent;
class ResultTableModel;

// The table of every result window: a view of one detail or summary table. A click
// on a row shows the row's strains or peptides as a tooltip where the mouse is; a
// scroll or a resize takes it away. The columns start as wide as their header and
// the cells on screen. The table saves as text and copies its selection.
class EnTableWidget : public QTableView
{
    Q_OBJECT

public:
    explicit EnTableWidget(QWidget *parent = nullptr);
    ~EnTableWidget() override;

    // Which table the view shows: sets its columns; the rows come with setTable().
    void setTableKind(TableKind kind);
    void setTable(std::shared_ptr<const ResultTable> table);
    // How the file's sites are numbered, for the header tooltips while no table is set.
    void setNumbering(const SiteNumbering &numbering);
    ResultTableModel *resultModel() const { return m_model; }
    // The width the columns took together when they were last fitted to the header
    // and the rows on screen.
    int fittedWidth() const { return m_fittedWidth; }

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
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ResultTableModel *m_model = nullptr;
    SiteNumbering m_numbering = SiteNumbering::positions();
    int m_fittedWidth = 0;
    QPoint lastMousePos;
};
