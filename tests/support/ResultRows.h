#pragma once

#include "ResultTable.h"
#include "TableText.h"

#include <QStringList>
#include <QVector>

// Each row of a result table as its cell texts followed by its annotation.
inline QVector<QStringList> rowsOf(const ResultTable &table)
{
    QVector<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table.columnCount(); ++c)
            row << TableText::cellText(table, r, c);
        rows << (row << TableText::annotation(table, r));
    }
    return rows;
}
