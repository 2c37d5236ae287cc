#pragma once

#include "GainLossRows.h"
#include "Job.h"

#include <QString>

#include <memory>
#include <vector>

// Sorts and filters the strains of a gain and loss table on a worker thread.
class GainLossRowsJob : public Job
{
    Q_OBJECT

public:
    GainLossRowsJob(std::shared_ptr<const GainLossTable> table, GainLossSort sort, QString filter,
                    std::shared_ptr<const std::vector<int>> sorted = nullptr, QObject *parent = nullptr);

    std::shared_ptr<const GainLossTable> table() const { return m_table; }
    GainLossSort sort() const { return m_sort; }
    QString filter() const { return m_filter; }
    // The rows, once succeeded() came.
    GainLossRows &rows() { return m_rows; }

protected:
    Outcome run(QString *message) override;

private:
    std::shared_ptr<const GainLossTable> m_table;
    GainLossSort m_sort;
    QString m_filter;
    std::shared_ptr<const std::vector<int>> m_sorted;
    GainLossRows m_rows;
};
