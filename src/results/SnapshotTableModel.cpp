#include "SnapshotTableModel.h"

SnapshotTableModel::SnapshotTableModel(QObject *parent) : QAbstractTableModel(parent) {}

int SnapshotTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !hasSnapshot() ? 0 : snapshotRows();
}

int SnapshotTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SnapshotTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ColumnDescription &column = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.header;
    case Qt::ToolTipRole:
        return column.toolTip.isEmpty() ? QVariant() : QVariant(column.toolTip);
    case Qt::InitialSortOrderRole:
        return column.firstOrder ? QVariant(int(*column.firstOrder)) : QVariant();
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}

void SnapshotTableModel::setColumns(std::vector<ColumnDescription> columns)
{
    const bool sameCount = columns.size() == m_columns.size();
    if (!sameCount)
        beginResetModel();
    m_columns = std::move(columns);
    if (!sameCount)
        endResetModel();
    else if (!m_columns.empty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

QVariant SnapshotTableModel::alignment(int column) const
{
    return m_columns[size_t(column)].number ? QVariant(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter))
                                            : QVariant();
}

bool SnapshotTableModel::isCell(const QModelIndex &index) const
{
    return checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid);
}

void SnapshotTableModel::replaceSnapshot(const std::function<void()> &swap)
{
    beginResetModel();
    swap();
    replaced();
    endResetModel();
    shown();
}
