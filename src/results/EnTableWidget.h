#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTableWidget>

class QMouseEvent;

// The table of every result window. Beside its cells it carries one annotation per
// row (entries each ended by a line break: the sequence names or the peptide
// stretches behind the row); a click on a row shows that annotation as a tooltip.
class EnTableWidget : public QTableWidget
{
    Q_OBJECT

public:
    explicit EnTableWidget(QWidget *parent = nullptr);
    ~EnTableWidget() override;

    // Attaches the annotation list of the window (entry i belongs to row i). The
    // table neither copies, changes nor deletes it.
    void setAnnotations(QStringList *annotations);

    // The whole table with its annotation blocks, in the saved-text format.
    QString toText() const;
    // Puts the selected block of cells on the clipboard: tabs between cells, line
    // feeds between rows, no annotations. With nothing selected the clipboard ends
    // up empty.
    void copySelection();

    // The tooltip text for one annotation: its entries in columns of 27 lines,
    // followed by the number of entries.
    static QString tooltipText(const QString &annotation);
    // What the tooltip is given for a tooltip text: the text itself, or, when the
    // toolkit would take it for markup, the text escaped so that it shows as written.
    static QString tooltipDisplayText(const QString &text);

    // The global position of the last mouse move the table received.
    QPoint lastMousePosition() const { return lastMousePos; }

public slots:
    void printToolTip(int row, int column);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QStringList *annotations = nullptr;
    QPoint lastMousePos;
};
