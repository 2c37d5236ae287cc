#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

// The cells of a model, row by row, as the texts of the role.
inline QList<QStringList> cellRows(const QAbstractItemModel *model, int role = Qt::DisplayRole)
{
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data(role).toString();
        rows << row;
    }
    return rows;
}

inline QStringList headerLabels(const QAbstractItemModel *model)
{
    QStringList labels;
    for (int c = 0; c < model->columnCount(); ++c)
        labels << model->headerData(c, Qt::Horizontal).toString();
    return labels;
}
