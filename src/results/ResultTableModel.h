#pragma once

#include "ResultTable.h"

#include <QAbstractTableModel>

#include <memory>

// A detail or summary table for the views: cells as text, each row's strains or
// peptides as its tooltip, and what each column means as its header's tooltip.
// Until a table is set it has the columns and no rows.
class ResultTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ResultTableModel(TableKind kind, QObject *parent = nullptr);

    void setTable(std::shared_ptr<const ResultTable> table);
    // How the file's sites are numbered, for the site column's header tooltip before
    // a table is set (a table brings its own).
    void setNumbering(const SiteNumbering &numbering);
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
    // What the numbers of a column mean, for its header's tooltip; empty for a
    // column the table does not have.
    static QString headerToolTip(TableKind kind, int column, const SiteNumbering &numbering);
    // The site column's part of that: what a site number is in this numbering.
    static QString siteToolTip(const SiteNumbering &numbering);

private:
    TableKind m_kind;
    std::shared_ptr<const ResultTable> m_table;
    SiteNumbering m_numbering = SiteNumbering::positions();
};
