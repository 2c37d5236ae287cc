#include "GainLossJob.h"

GainLossJob::GainLossJob(std::shared_ptr<const HitSet> hits, SequenceSites reference, QObject *parent)
    : Job(parent), m_hits(std::move(hits)), m_reference(std::move(reference))
{
}

Job::Outcome GainLossJob::run(QString *)
{
    std::optional<GainLossTable> table = GainLossTable::compare(m_hits, m_reference, this);
    if (!table)
        return Outcome::Stopped;
    m_table = std::make_shared<const GainLossTable>(std::move(*table));
    return Outcome::Succeeded;
}
