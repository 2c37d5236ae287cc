#pragma once

#include "ArrangedRowsModel.h"
#include "GainLossRowsJob.h"
#include "GainLossTable.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A row per strain of a gain and loss table: its name, how many sites it gained,
// lost and does not cover against the reference, and those sites' labels. The rows
// are sorted and filtered off the GUI thread. A table set with setTable() is shown
// at once in file order when neither a sort nor a filter is asked for, else in
// file order until sorted, or with no rows until filtered.
class GainLossModel : public ArrangedSnapshotModel<GainLossTable, GainLossRowsJob, GainLossSort, QString>
{
    Q_OBJECT

public:
    enum Column {
        Item,
        Gained,
        Lost,
        NotCovered,
        Unknown,
        GainedSites,
        LostSites,
        NotCoveredSites,
        UnknownSites,
        ColumnCount
    };

    explicit GainLossModel(QObject *parent = nullptr);

    std::shared_ptr<const GainLossTable> table() const { return snapshot(); }
    int snapshotRows() const override { return snapshot()->strainCount(); }
    // The strains given, as the table writes them (TSV alone).
    Writer writer(std::vector<int> rows) const override;

    // The strain a row shows, as its index in the file.
    int strain(int row) const { return sourceRow(row); }

    // Orders the rows by a column, -1 for file order: counts as numbers, site
    // lists site by site in the numbering's order, names by their text ignoring
    // ASCII case; ties in file order. A newer sort or filter stops this one.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Shows only the items whose name holds the text, ignoring case; an empty
    // text shows every item. Arranged as a sort is.
    void setFilterText(const QString &text);
    QString filterText() const { return m_filterText; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The change a count or site-list column shows.
    static GainLossTable::Change change(int column);
    // Whether a column shows a count of sites (else a name or a list).
    static bool isCount(int column) { return column >= Gained && column <= Unknown; }
    // How a column sorts its rows.
    static GainLossSort sortOf(int column, Qt::SortOrder order);

private:
    GainLossSort wantedSort() const override { return sortOf(m_sortColumn, m_sortOrder); }
    QString wantedFilter() const override { return m_filterText; }
    QString rowTooltip(int strain) const;

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filterText;
};
