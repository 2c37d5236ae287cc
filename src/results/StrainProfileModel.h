#pragma once

#include "ArrangedRowsModel.h"
#include "StrainProfileRowsJob.h"

#include <QString>

#include <memory>
#include <vector>

// A row per strain of a profile: its name, year, sequons, their sites, its holes,
// the sites gained and lost against the reference of the numbering (when there is
// one) and its sequons in each region. The rows are sorted and filtered off the
// GUI thread, as the gain and loss rows are.
class StrainProfileModel
    : public ArrangedSnapshotModel<StrainProfile, StrainProfileRowsJob, StrainProfileSort, QString>
{
    Q_OBJECT

public:
    // The columns every profile has; then Gained and Lost with a reference, then
    // one per region.
    enum Column { Strain, Year, Sequons, Sites, Holes, FixedColumns };

    explicit StrainProfileModel(QObject *parent = nullptr);

    // Shows a profile (null: none), with the columns it has. A sort by a column
    // that it lacks goes back to file order.
    void setProfile(std::shared_ptr<const StrainProfile> profile);
    std::shared_ptr<const StrainProfile> profile() const { return snapshot(); }
    int snapshotRows() const override { return snapshot()->strainCount(); }
    // The strains given, as the profile writes them (TSV alone).
    Writer writer(std::vector<int> rows) const override;

    // The strain a row shows, as its index in the file.
    int strain(int row) const { return sourceRow(row); }

    // Orders the rows by a column, -1 for file order: counts and years as numbers
    // (unknown years last), site lists site by site in the numbering's order,
    // names by their text ignoring ASCII case; ties in file order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    // Shows only the strains whose name holds the text, ignoring case.
    void setFilterText(const QString &text);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // How a column of a profile sorts its rows.
    static StrainProfileSort sortOf(const StrainProfile *profile, int column, Qt::SortOrder order);

private:
    StrainProfileSort wantedSort() const override
    {
        return sortOf(snapshot().get(), m_sortColumn, m_sortOrder);
    }
    QString wantedFilter() const override { return m_filterText; }
    // The columns of a profile, none but the fixed ones for null.
    static std::vector<ColumnDescription> columnsOf(const StrainProfile *profile);

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filterText;
};
