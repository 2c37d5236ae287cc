#pragma once

#include "ResultTable.h"

#include <QAbstractTableModel>

#include <memory>

// A detail or summary table for the views: cells as text, each row's strains or
// peptides as its tooltip. Until a table is set it has the columns and no rows.
class ResultTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ResultTableModel(TableKind kind, QObject *parent = nullptr);

    void setTable(std::shared_ptr<const ResultTable> table);
    std::shared_ptr<const ResultTable> table() const { return m_table; }
    TableKind kind() const { return m_kind; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The row's annotation: its entries, each ended by a line break.
    QString annotation(int row) const;

    // The tooltip text for an annotation of `total` entries (-1: as many as it
    // holds): its entries in columns of 27 lines, at most six columns, then how many
    // more there are and the number of entries.
    static QString tooltipText(const QString &annotation, qsizetype total = -1);
    // What the tooltip is given for a tooltip text: the text itself, or, when the
    // toolkit would take it for markup, the text escaped so that it shows as written.
    static QString tooltipDisplayText(const QString &text);

    static QStringList detailHeaderLabels();
    static QStringList summaryHeaderLabels();

private:
    TableKind m_kind;
    std::shared_ptr<const ResultTable> m_table;
};
