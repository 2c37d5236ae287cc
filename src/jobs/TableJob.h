#pragma once

#include "Job.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Computes one table on a worker thread. The computation holds its own share of
// what it reads, checks the stop flag and reports progress through the control it
// is given, and returns nullopt when asked to stop. A new table job is one line:
//     new TableJob<ResultTable>([hits](WorkControl *c) { return ResultTable::aggregate(hits, kind, c); })
// A table an Analysis makes is asked for through a ProductJob instead, so that
// every view shares it. No signals of its own: those of Job tell its end.
template <class Table> class TableJob : public Job
{
public:
    using Compute = std::function<std::optional<Table>(WorkControl *control)>;

    explicit TableJob(Compute compute, QObject *parent = nullptr)
        : TableJob(std::make_shared<Made>(), std::move(compute), parent)
    {
    }

    // The table, once succeeded() came.
    std::shared_ptr<const Table> result() const { return m_made->table; }

protected:
    // The table to take parts from, once succeeded() came.
    Table &madeTable() { return *m_made->table; }

private:
    // Where the worker thread puts the table: the job and its work share it.
    struct Made
    {
        std::shared_ptr<Table> table;
    };

    TableJob(std::shared_ptr<Made> made, Compute compute, QObject *parent)
        : Job(
              [made, compute = std::move(compute)](WorkControl &control, QString *) {
                  std::optional<Table> table = compute(&control);
                  if (!table)
                      return Outcome::Stopped;
                  made->table = std::make_shared<Table>(std::move(*table));
                  return Outcome::Succeeded;
              },
              parent),
          m_made(std::move(made))
    {
    }

    std::shared_ptr<Made> m_made;
};

// Sorts and filters the rows of a table on a worker thread, by Rows::arrange():
// every row sorted (unless `sorted`, the rows already in that sort's order, is
// given), then those the filter keeps.
template <class Table, class Rows, class Sort, class Filter> class RowsJob : public TableJob<Rows>
{
public:
    RowsJob(std::shared_ptr<const Table> table, Sort sort, Filter filter,
            std::shared_ptr<const std::vector<int>> sorted = nullptr, QObject *parent = nullptr)
        : TableJob<Rows>(
              [table, sort, filter, sorted = std::move(sorted)](WorkControl *control) {
                  return Rows::arrange(*table, sort, filter, sorted, control);
              },
              parent),
          m_table(std::move(table)), m_sort(sort), m_filter(std::move(filter))
    {
    }

    std::shared_ptr<const Table> table() const { return m_table; }
    Sort sort() const { return m_sort; }
    const Filter &filter() const { return m_filter; }
    // The rows, once succeeded() came.
    Rows &rows() { return this->madeTable(); }

private:
    std::shared_ptr<const Table> m_table;
    Sort m_sort;
    Filter m_filter;
};
