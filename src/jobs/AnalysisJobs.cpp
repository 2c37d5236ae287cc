#include "AnalysisJobs.h"

#include "HitStore.h"

ReadJob::ReadJob(const QString &fileName, const ScanSettings &settings, QObject *parent)
    : Job(parent), m_fileName(fileName), m_settings(settings)
{
}

Job::Outcome ReadJob::run(QString *message)
{
    m_result = FileScan::run(m_fileName, m_settings, this);
    switch (m_result.status) {
    case FileScan::Status::Done:
        return Outcome::Succeeded;
    case FileScan::Status::Stopped:
        return Outcome::Stopped;
    case FileScan::Status::Failed:
        break;
    }
    *message = m_result.error;
    return Outcome::Failed;
}

namespace {

// Holds a store for the job's run, or tells that another user holds it.
class StoreClaim
{
public:
    explicit StoreClaim(HitStore *store) : m_store(store), m_held(store->take()) {}
    ~StoreClaim()
    {
        if (m_held)
            m_store->give();
    }
    StoreClaim(const StoreClaim &) = delete;
    StoreClaim &operator=(const StoreClaim &) = delete;

    bool held(QString *message) const
    {
        if (!m_held)
            *message = QStringLiteral("The database is in use by another storing.");
        return m_held;
    }

private:
    HitStore *m_store;
    bool m_held;
};

} // namespace

StoreJob::StoreJob(std::shared_ptr<const HitSet> hits, HitStore *store, QObject *parent)
    : Job(parent), m_hits(std::move(hits)), m_store(store)
{
}

Job::Outcome StoreJob::run(QString *message)
{
    const StoreClaim claim(m_store);
    if (!claim.held(message))
        return Outcome::Failed;
    if (m_store->storeHits(*m_hits, this))
        return Outcome::Succeeded;
    if (stopRequested() && m_store->errorText().isEmpty())
        return Outcome::Stopped;
    *message = m_store->errorText();
    return Outcome::Failed;
}

Job::Outcome DropJob::run(QString *message)
{
    const StoreClaim claim(m_store);
    if (!claim.held(message))
        return Outcome::Failed;
    if (m_store->dropHits())
        return Outcome::Succeeded;
    *message = m_store->errorText();
    return Outcome::Failed;
}

AggregateJob::AggregateJob(std::shared_ptr<const HitSet> hits, TableKind kind, QObject *parent)
    : Job(parent), m_hits(std::move(hits)), m_kind(kind)
{
}

Job::Outcome AggregateJob::run(QString *)
{
    std::optional<ResultTable> table = ResultTable::aggregate(m_hits, m_kind, this);
    if (!table)
        return Outcome::Stopped;
    m_table = std::make_shared<const ResultTable>(std::move(*table));
    return Outcome::Succeeded;
}
