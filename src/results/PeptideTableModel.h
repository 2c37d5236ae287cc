#pragma once

#include "ArrangedRowsModel.h"
#include "PeptideRowsJob.h"
#include "PeptideTable.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;

// The rows of a peptide table for the Peptides window: strains as "count/N (xx.x%)"
// of the N strains covering the site, masses and m/z with four decimals ("NA"
// without a mass), the glycan forms' m/z as each row's tooltip. The rows are sorted
// and filtered off the GUI thread. A table set with setTable() is shown at once in
// the table's order when nothing is filtered, sorted when that is done; with no
// rows until filtered otherwise.
class PeptideTableModel
    : public ArrangedSnapshotModel<PeptideTable, PeptideRowsJob, PeptideSort, PeptideFilter>
{
    Q_OBJECT

public:
    enum Column {
        Site,
        Missed,
        Peptide,
        Length,
        Sequons,
        Strains,
        Mass,
        Mz2,
        Mz3,
        Mz4,
        Detectable,
        ColumnCount
    };

    explicit PeptideTableModel(QObject *parent = nullptr);

    std::shared_ptr<const PeptideTable> table() const { return snapshot(); }
    int snapshotRows() const override { return snapshot()->rowCount(); }
    // The rows given, as the table writes its text (TSV alone).
    Writer writer(std::vector<int> rows) const override;

    // Orders the rows by a column: the site column in the table's order (site,
    // missed cleavages, peptide), counts and masses as numbers (rows without a mass
    // first), peptides by their letters; ties in the table's order. A newer sort or
    // filter stops this one.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Shows only the rows whose site label or peptide holds the text, ignoring
    // case, and when asked only the detectable ones. Arranged as a sort is.
    void setFilterText(const QString &text);
    QString filterText() const { return m_filter.text; }
    void setDetectableOnly(bool only);
    bool detectableOnly() const { return m_filter.detectableOnly; }

    // The rows shown, in their order, as the table writes its text or its
    // glycopeptides; false when the device failed.
    bool writeShown(QIODevice &out, bool glycopeptides) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // How a column sorts the rows.
    static PeptideSort sortOf(int column, Qt::SortOrder order);
    // The enzyme and missed cleavages of a request, as the views name them:
    // "trypsin, up to 1 missed cleavage"; empty without an enzyme.
    static QString requestText(const PeptideRequest &request);

private:
    PeptideSort wantedSort() const override { return sortOf(m_sortColumn, m_sortOrder); }
    PeptideFilter wantedFilter() const override { return m_filter; }
    QString glycanTooltip(int row) const;

    int m_sortColumn = Site;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    PeptideFilter m_filter;
};
