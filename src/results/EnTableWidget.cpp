/*
 * Implements the result table view over a ResultTableModel that the view owns and replaces
 * whenever the table kind changes. setTableKind() and setTable() swap the model or its rows and
 * refit the columns, keeping the fitted width. Mouse moves record the global position where click
 * tooltips appear, and scrolling or resizing hides those tooltips. Tooltip events from the
 * header's viewport reset the tooltip font, because row tooltips set a monospaced one. Text export
 * goes through TableText on the model's table, and copying walks the bounding block of the
 * selection.
 */
#include "EnTableWidget.h"

#include "ResultTableModel.h"
#include "TableLook.h"
#include "TableText.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFont>
#include <QHeaderView>
#include <QMouseEvent>
#include <QToolTip>

EnTableWidget::EnTableWidget(QWidget *parent) : QTableView(parent)
{
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { printToolTip(index.row(), index.column()); });
    // Moves without a pressed button must be reported too: the tooltip appears
    // where the mouse last was.
    setAttribute(Qt::WA_MouseTracking, true);
    // The header's tooltips say what a column means, in the usual tooltip font:
    // the rows' tooltips set their own.
    horizontalHeader()->viewport()->installEventFilter(this);
    // A model exists from construction on, which is why setTable(), setNumbering() and
    // printToolTip() use m_model without testing it.
    setTableKind(TableKind::Detail);
}

EnTableWidget::~EnTableWidget() = default;

void EnTableWidget::setTableKind(TableKind kind)
{
    // The same kind keeps the current model, and with it its rows.
    if (m_model && m_model->kind() == kind)
        return;
    ResultTableModel *old = m_model;
    m_model = new ResultTableModel(kind, this);
    // The stored numbering is handed on, so a change of kind keeps the file's numbering.
    m_model->setNumbering(m_numbering);
    setModel(m_model);
    // The old model is deleted only after the view has switched to the new one, so the view never
    // holds a deleted model.
    delete old;
    m_fittedWidth = TableLook::fitColumns(this);
}

void EnTableWidget::setTable(std::shared_ptr<const ResultTable> table)
{
    // A null table keeps the current kind and is passed on to the model as it is.
    if (table)
        setTableKind(table->kind());
    m_model->setTable(std::move(table));
    m_fittedWidth = TableLook::fitColumns(this);
}

void EnTableWidget::setNumbering(const SiteNumbering &numbering)
{
    m_numbering = numbering;
    m_model->setNumbering(numbering);
}

void EnTableWidget::printToolTip(int row, int column)
{
    // A row outside the model, such as -1 from an invalid index, shows no tooltip.
    if (row < 0 || row >= m_model->rowCount())
        return;
    QToolTip::setFont(QFont(QStringLiteral("Courier New"), 10, QFont::Normal, false));
    // A negative column is raised to 0, so the row's tooltip is still read from a valid index.
    QToolTip::showText(lastMousePos,
                       m_model->data(m_model->index(row, qMax(column, 0)), Qt::ToolTipRole).toString(), this);
}

void EnTableWidget::mouseMoveEvent(QMouseEvent *event)
{
    QTableView::mouseMoveEvent(event);
    lastMousePos = event->globalPosition().toPoint();
}

void EnTableWidget::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // A row's tooltip stays where the row was: it no longer points at it.
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

void EnTableWidget::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

bool EnTableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && watched == horizontalHeader()->viewport())
        QToolTip::setFont(QApplication::font("QTipLabel"));
    return QTableView::eventFilter(watched, event);
}

bool EnTableWidget::writeText(QIODevice &out) const
{
    const std::shared_ptr<const ResultTable> table = m_model->table();
    // Having no table counts as success and writes nothing.
    return !table || TableText::write(*table, out);
}

QString EnTableWidget::toText() const
{
    const std::shared_ptr<const ResultTable> table = m_model->table();
    return table ? QString::fromUtf8(TableText::utf8(*table)) : QString();
}

void EnTableWidget::copySelection()
{
    const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
    QString text;
    if (!selection.isEmpty()) {
        // The selection is one block; the model may keep it as several ranges.
        int top = selection.constFirst().top();
        int bottom = selection.constFirst().bottom();
        int left = selection.constFirst().left();
        int right = selection.constFirst().right();
        for (const QItemSelectionRange &range : selection) {
            top = qMin(top, range.top());
            bottom = qMax(bottom, range.bottom());
            left = qMin(left, range.left());
            right = qMax(right, range.right());
        }
        for (int r = top; r <= bottom; ++r) {
            if (r > top)
                text += QLatin1Char('\n');
            for (int c = left; c <= right; ++c) {
                if (c > left)
                    text += QLatin1Char('\t');
                // Cells are copied as the model displays them, with the default display role.
                text += m_model->data(m_model->index(r, c)).toString();
            }
        }
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
