#pragma once

#include "LatestJob.h"
#include "SnapshotTableModel.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A table whose rows show rows of a table its subclass holds, some of them and in
// some order. Which and in what order is worked out off the GUI thread by a job
// (sorting or filtering a million rows would stall the window) and then moved in
// one step, the selection following its row; until then the rows shown before
// stay. A view is given many rows a part at a time, a turn of the event loop
// apart, as making room for a million of them at once would stall it too.
class ArrangedRowsModel : public SnapshotTableModel
{
    Q_OBJECT

public:
    explicit ArrangedRowsModel(QObject *parent = nullptr);

    // The rows the view has so far: all of shownCount() once they are given.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;

    // How many rows are shown.
    int shownCount() const { return m_tableOrder ? m_tableOrderRows : int(m_shown.size()); }
    // The table's row that a row shows.
    int sourceRow(int row) const { return m_tableOrder ? row : m_shown[size_t(row)]; }
    // Whether every row of the table is shown, in its own order.
    bool inTableOrder() const { return m_tableOrder; }
    // The table's rows as shown, top to bottom.
    std::vector<int> shownRows() const;

    // Whether the rows shown are being brought to the last arrangement asked for.
    bool isArranging() const { return m_job.isRunning(); }

    // How many rows a view is given at a time.
    static constexpr int rowsAtATime = 1 << 16;

signals:
    // A sort or filter started on a worker thread.
    void rowsArranging();
    // The rows shown follow the last table and arrangement asked for.
    void rowsArranged();

protected:
    Job *arrangingJob() const { return m_job.job(); }
    // Between beginResetModel() and endResetModel(): the rows of a new table,
    // the given ones or every one of `rows` in the table's order.
    void resetRows(std::vector<int> shown);
    void resetToTableOrder(int rows);
    // Stops the job under way, if any: nothing of it is shown.
    void stopArranging() { m_job.stop(); }
    // Starts a job without a parent (it outlives a model deleted while it runs and
    // ends on its own); onSucceeded(job) is called when it succeeds and no newer
    // job or stopArranging() stopped it.
    template <class JobType> void startArranging(JobType *job, std::function<void(JobType *)> onSucceeded)
    {
        m_job.start(job, [onSucceeded = std::move(onSucceeded)](Job *done) {
            onSucceeded(static_cast<JobType *>(done));
        });
        emit rowsArranging();
    }
    // Shows `shown`, rows of a table of sourceRows rows, in one layout change;
    // sameRows: the rows shown before, in another order. Emits rowsArranged().
    void showRows(std::vector<int> shown, bool sameRows, int sourceRows);
    // The same with every row of the table in its order.
    void showTableOrder(int rows, bool sameRows);

private:
    void show(std::vector<int> shown, int tableOrderRows, bool sameRows, int sourceRows);
    // Gives the view the next part of the rows shown.
    void giveRows();

    // The rows shown: every one of m_tableOrderRows in the table's order, or these.
    bool m_tableOrder = false;
    int m_tableOrderRows = 0;
    std::vector<int> m_shown;
    int m_given = 0; // rows the view has
    QTimer m_giving;
    LatestJob<Job> m_job; // still running when the model goes, it stops at its next check
};

// A snapshot model whose rows a RowsJob sorts and filters off the GUI thread: Sort()
// is the table's own order and an empty Filter keeps every row. A table set with
// setTable() is shown at once in its order when nothing is filtered, sorted when
// that is done; with no rows until filtered otherwise. Every row in the last sort's
// order is kept, so that a new filter of the same sort needs no sort.
template <class Table, class RowsJob, class Sort, class Filter>
class ArrangedSnapshotModel : public SnapshotModel<Table, ArrangedRowsModel>
{
public:
    using SnapshotModel<Table, ArrangedRowsModel>::SnapshotModel;

    // Whether arranging changes the rows' order (else only which rows are shown).
    bool isSorting() const
    {
        const RowsJob *job = arrangingJob();
        return job && job->sort() != (m_shownAs ? m_shownAs->sort : Sort());
    }
    RowsJob *arrangingJob() const { return static_cast<RowsJob *>(ArrangedRowsModel::arrangingJob()); }

protected:
    // The arrangement asked for now.
    virtual Sort wantedSort() const = 0;
    virtual Filter wantedFilter() const = 0;

    // Brings the rows shown to the arrangement asked for; a newer one stops this.
    void arrange()
    {
        this->stopArranging();
        if (!this->snapshot())
            return;
        const Arrangement wanted{wantedSort(), wantedFilter()};
        if (m_shownAs && m_shownAs->sort == wanted.sort && m_shownAs->filter == wanted.filter) {
            emit this->rowsArranged();
            return;
        }
        const bool sameRows = m_shownAs && m_shownAs->filter == wanted.filter;
        if (wanted.sort == Sort() && wanted.filter.isEmpty()) {
            m_shownAs = wanted;
            this->showTableOrder(this->snapshotRows(), sameRows);
            return;
        }
        const std::shared_ptr<const std::vector<int>> sorted =
            m_sorted && m_sortedBy == wanted.sort ? m_sorted : nullptr;
        this->template startArranging<RowsJob>(
            new RowsJob(this->snapshot(), wanted.sort, wanted.filter, sorted), [this](RowsJob *job) {
                auto &rows = job->rows();
                if (rows.sorted) {
                    m_sorted = std::move(rows.sorted);
                    m_sortedBy = job->sort();
                }
                const bool sameRows = m_shownAs && m_shownAs->filter == job->filter();
                m_shownAs = Arrangement{job->sort(), job->filter()};
                this->showRows(std::move(rows.shown), sameRows, this->snapshotRows());
            });
    }

private:
    struct Arrangement
    {
        Sort sort;
        Filter filter;
    };

    // Stops the sort or filter of the table before, and shows the new one's rows
    // as far as they are at hand; then arranges them.
    void replaced() override
    {
        this->stopArranging();
        m_sorted.reset();
        m_shownAs.reset();
        // The table's order is at hand, and sorted rows come to it in one step;
        // filtered ones would show rows the filter leaves out.
        if (this->snapshot() && wantedFilter().isEmpty()) {
            this->resetToTableOrder(this->snapshotRows());
            m_shownAs = Arrangement{Sort(), Filter()};
        } else {
            this->resetRows({});
        }
    }
    void shown() override { arrange(); }

    std::optional<Arrangement> m_shownAs; // none: the table's rows are not arranged yet
    std::shared_ptr<const std::vector<int>> m_sorted;
    Sort m_sortedBy;
};
