/*
 * Keeps which rows of the subclass's table are shown, either as an explicit list or as the whole
 * table in its own order, and hands them to the view in parts of rowsAtATime. A single-shot timer
 * adds one part per turn of the event loop. show() moves to a new arrangement in one layout change
 * and carries each persistent index to its row's new place. resetRows() and resetToTableOrder()
 * set the rows during a model reset, so they emit nothing themselves.
 */
#include "ArrangedRowsModel.h"

#include <algorithm>
#include <numeric>

ArrangedRowsModel::ArrangedRowsModel(QObject *parent) : SnapshotTableModel(parent)
{
    // The zero interval fires once on the next turn of the event loop, and giveRows() starts it
    // again while rows remain.
    m_giving.setSingleShot(true);
    m_giving.setInterval(0);
    connect(&m_giving, &QTimer::timeout, this, &ArrangedRowsModel::giveRows);
}

int ArrangedRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_given;
}

std::vector<int> ArrangedRowsModel::shownRows() const
{
    if (!m_tableOrder)
        return m_shown;
    std::vector<int> rows(static_cast<size_t>(m_tableOrderRows));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

void ArrangedRowsModel::resetRows(std::vector<int> shown)
{
    m_tableOrder = false;
    m_tableOrderRows = 0;
    m_shown = std::move(shown);
    // With 200,000 rows the view gets 65,536 at once and the rest over three more timer turns.
    m_given = std::min(shownCount(), rowsAtATime);
    if (m_given < shownCount())
        m_giving.start();
}

void ArrangedRowsModel::resetToTableOrder(int rows)
{
    // Clears the list and the count given before switching to table order, so no part of the old
    // list is left to give.
    resetRows({});
    m_tableOrder = true;
    m_tableOrderRows = rows;
    m_given = std::min(rows, rowsAtATime);
    if (m_given < rows)
        m_giving.start();
}

void ArrangedRowsModel::giveRows()
{
    const int more = std::min(shownCount() - m_given, rowsAtATime);
    // All rows are given already, for example after a new arrangement shrank the count.
    if (more <= 0)
        return;
    beginInsertRows(QModelIndex(), m_given, m_given + more - 1);
    m_given += more;
    endInsertRows();
    if (m_given < shownCount())
        m_giving.start();
}

void ArrangedRowsModel::showRows(std::vector<int> shown, bool sameRows, int sourceRows)
{
    show(std::move(shown), -1, sameRows, sourceRows);
}

void ArrangedRowsModel::showTableOrder(int rows, bool sameRows)
{
    show({}, rows, sameRows, rows);
}

void ArrangedRowsModel::show(std::vector<int> shown, int tableOrderRows, bool sameRows, int sourceRows)
{
    const bool tableOrder = tableOrderRows >= 0;
    const int count = tableOrder ? tableOrderRows : int(shown.size());
    // The view keeps the rows it has, and gets the rest a part at a time.
    const int given = std::min(count, std::max(m_given, rowsAtATime));
    // Same rows in another order: the columns' layout stays.
    const auto hint =
        sameRows ? QAbstractItemModel::VerticalSortHint : QAbstractItemModel::NoLayoutChangeHint;
    emit layoutAboutToBeChanged({}, hint);
    // Selection, current item and the like follow their row, or go with it.
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        // Maps each table row to its new position, with -1 for rows the new arrangement leaves
        // out.
        std::vector<int> rowOf(size_t(sourceRows), -1);
        for (int row = 0; row < count; ++row)
            rowOf[size_t(tableOrder ? row : shown[size_t(row)])] = row;
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before) {
            // sourceRow() still reads the old arrangement here, because the new one is stored only
            // after the indexes move. Reversing this order would map the indexes through the wrong
            // rows.
            const int row = rowOf[size_t(sourceRow(index.row()))];
            // An index whose row is left out, or not yet given to the view, becomes invalid.
            after << (row < 0 || row >= given ? QModelIndex() : createIndex(row, index.column()));
        }
        changePersistentIndexList(before, after);
    }
    m_tableOrder = tableOrder;
    m_tableOrderRows = tableOrder ? count : 0;
    m_shown = std::move(shown);
    m_given = given;
    emit layoutChanged({}, hint);
    if (m_given < count)
        m_giving.start();
    else
        m_giving.stop();
    emit rowsArranged();
}
