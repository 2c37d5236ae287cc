#include "EnTableWidget.h"

#include "TableText.h"

#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QMouseEvent>
#include <QTextDocument>
#include <QToolTip>

#include <utility>

namespace {

// Entries beyond this many lines continue in a further column of the tooltip.
constexpr int tooltipLines = 27;
// A tooltip shows at most this many columns: a site that thousands of strains
// share would otherwise give a tooltip far wider than any screen, whose layout
// alone freezes the window for seconds.
constexpr int tooltipColumns = 6;

QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *cell = table->item(row, column);
    return cell ? cell->data(Qt::DisplayRole).toString() : QString();
}

} // namespace

EnTableWidget::EnTableWidget(QWidget *parent) : QTableWidget(parent)
{
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(this, &QTableWidget::cellClicked, this, &EnTableWidget::printToolTip);
    // Moves without a pressed button must be reported too: the tooltip appears
    // where the mouse last was.
    setAttribute(Qt::WA_MouseTracking, true);
}

EnTableWidget::~EnTableWidget() = default;

void EnTableWidget::setAnnotations(QStringList *annotations)
{
    this->annotations = annotations;
}

QString EnTableWidget::tooltipText(const QString &annotation)
{
    const QStringList parts = annotation.split(QLatin1Char('\n'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    const int shown = qMin(int(parts.size()), tooltipLines * tooltipColumns);
    QStringList lines(qMin(shown, tooltipLines));
    for (int i = 0; i < shown; ++i)
        lines[i % tooltipLines] += parts.at(i);

    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QLatin1Char('\n');
    const qsizetype hidden = parts.size() - 1 - shown;
    if (hidden > 0)
        text += tr("... %L1 more; the saved table lists them all").arg(hidden) + QLatin1Char('\n');
    // Sequence names keep the ">" of their header: two blanks set them apart
    // where they share a line, and every line ends in two blanks.
    text.replace(QLatin1Char('>'), QStringLiteral("  >"));
    text.replace(QLatin1Char('\n'), QStringLiteral("  \n"));
    text += QStringLiteral("  SUM = %1").arg(parts.size() - 1);
    return text;
}

QString EnTableWidget::tooltipDisplayText(const QString &text)
{
    // A tooltip that looks like markup would be shown as rich text: a name such as
    // "<b>strain" must show as written, so such a text is handed over escaped, in a
    // paragraph that keeps its blanks and lines.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

void EnTableWidget::printToolTip(int row, int column)
{
    Q_UNUSED(column);
    if (!annotations || row < 0 || row >= annotations->size())
        return;
    QToolTip::setFont(QFont(QStringLiteral("Courier New"), 10, QFont::Normal, false));
    QToolTip::showText(lastMousePos, tooltipDisplayText(tooltipText(annotations->at(row))), this);
}

void EnTableWidget::mouseMoveEvent(QMouseEvent *event)
{
    QTableWidget::mouseMoveEvent(event);
    lastMousePos = event->globalPosition().toPoint();
}

QString EnTableWidget::toText() const
{
    QVector<QStringList> cells;
    cells.reserve(rowCount());
    QStringList rowAnnotations;
    for (int r = 0; r < rowCount(); ++r) {
        QStringList row;
        row.reserve(columnCount());
        for (int c = 0; c < columnCount(); ++c)
            row.append(cellText(this, r, c));
        cells.append(row);
        rowAnnotations.append(annotations ? annotations->value(r) : QString());
    }
    return TableText::format(cells, rowAnnotations);
}

void EnTableWidget::copySelection()
{
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    const QTableWidgetSelectionRange range =
        ranges.isEmpty() ? QTableWidgetSelectionRange() : ranges.constFirst();

    QString text;
    for (int r = range.topRow(); r <= range.bottomRow(); ++r) {
        if (r > range.topRow())
            text += QLatin1Char('\n');
        for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) {
            if (c > range.leftColumn())
                text += QLatin1Char('\t');
            text += cellText(this, r, c);
        }
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}
