#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

// A table of results counted off the GUI thread: a snapshot that never changes once
// counted, given whole and replaced whole. What the columns are is a list: each
// column's header, its header's tooltip, the order a first click sorts it in and
// whether it holds numbers (set to the right). Until a snapshot is set the model
// has the columns and no rows.
class SnapshotTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The typed value that a column sorts by, where a sort filter model sorts.
    static constexpr int SortRole = Qt::UserRole;

    struct ColumnDescription
    {
        QString header;
        QString toolTip;
        // The order of a first click on the header; none leaves it to the view.
        std::optional<Qt::SortOrder> firstOrder;
        bool number = false;
    };

    // Writes rows of the snapshot given when it was made, through its table's own
    // writer: tab-separated, or comma-separated when csv is true and the table has
    // that form; false when the device failed.
    using Writer = std::function<bool(QIODevice &out, bool csv)>;

    explicit SnapshotTableModel(QObject *parent = nullptr);

    const std::vector<ColumnDescription> &columns() const { return m_columns; }
    // Whether a snapshot is set.
    virtual bool hasSnapshot() const = 0;
    // Empties the model.
    virtual void clear() = 0;
    // The rows of the snapshot, in its own order.
    virtual int snapshotRows() const = 0;
    // A writer of the snapshot's rows given, in their order; it keeps the
    // snapshot, so that a newer one set meanwhile does not change what it writes.
    // Null without a snapshot.
    virtual Writer writer(std::vector<int> rows) const = 0;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    void setColumns(std::vector<ColumnDescription> columns);
    // The alignment of a column's cells, as its description says.
    QVariant alignment(int column) const;
    // Checks an index of this model's cells; false for any other.
    bool isCell(const QModelIndex &index) const;

    // Replaces the snapshot in one reset: swap() sets it, then replaced() runs
    // before the views learn of it and shown() after.
    void replaceSnapshot(const std::function<void()> &swap);
    virtual void replaced() {}
    virtual void shown() {}

private:
    std::vector<ColumnDescription> m_columns;
};

// A snapshot model over a snapshot of one type, set with setTable().
template <class Snapshot, class Base = SnapshotTableModel> class SnapshotModel : public Base
{
public:
    using Base::Base;

    // Null empties the model.
    void setTable(std::shared_ptr<const Snapshot> snapshot)
    {
        this->replaceSnapshot([&] { m_snapshot = std::move(snapshot); });
    }
    const std::shared_ptr<const Snapshot> &snapshot() const { return m_snapshot; }

    bool hasSnapshot() const override { return m_snapshot != nullptr; }
    void clear() override { setTable(nullptr); }

private:
    std::shared_ptr<const Snapshot> m_snapshot;
};
