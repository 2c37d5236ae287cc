#include "GainLossRowsJob.h"

GainLossRowsJob::GainLossRowsJob(std::shared_ptr<const GainLossTable> table, GainLossSort sort,
                                 QString filter, std::shared_ptr<const std::vector<int>> sorted,
                                 QObject *parent)
    : Job(parent), m_table(std::move(table)), m_sort(sort), m_filter(std::move(filter)),
      m_sorted(std::move(sorted))
{
}

Job::Outcome GainLossRowsJob::run(QString *)
{
    std::optional<GainLossRows> rows = GainLossRows::arrange(*m_table, m_sort, m_filter, m_sorted, this);
    if (!rows)
        return Outcome::Stopped;
    m_rows = std::move(*rows);
    return Outcome::Succeeded;
}
