#pragma once

#include "Job.h"
#include "SnapshotTableModel.h"

#include <QPointer>
#include <QTimer>

#include <functional>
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
    // A job still running stops at its next check and deletes itself.
    ~ArrangedRowsModel() override;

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
    bool isArranging() const { return !m_job.isNull(); }

    // How many rows a view is given at a time.
    static constexpr int rowsAtATime = 1 << 16;

signals:
    // A sort or filter started on a worker thread.
    void rowsArranging();
    // The rows shown follow the last table and arrangement asked for.
    void rowsArranged();

protected:
    Job *arrangingJob() const { return m_job; }
    // Between beginResetModel() and endResetModel(): the rows of a new table,
    // the given ones or every one of `rows` in the table's order.
    void resetRows(std::vector<int> shown);
    void resetToTableOrder(int rows);
    // Stops the job under way, if any: nothing of it is shown.
    void stopArranging();
    // Starts a job without a parent (it outlives a model deleted while it runs and
    // ends on its own); onSucceeded(job) is called when it succeeds and no newer
    // job or stopArranging() stopped it.
    template <class JobType> void startArranging(JobType *job, std::function<void(JobType *)> onSucceeded)
    {
        stopArranging();
        m_job = job;
        connect(job, &Job::succeeded, this, [this, job, onSucceeded = std::move(onSucceeded)] {
            m_job = nullptr;
            onSucceeded(job);
        });
        job->start();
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
    QPointer<Job> m_job;
};
