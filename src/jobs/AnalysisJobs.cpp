#include "AnalysisJobs.h"

#include "HitTableWriter.h"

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

StoreJob::StoreJob(std::shared_ptr<const HitSet> hits, sqlite3 *db, QObject *parent)
    : Job(parent), m_hits(std::move(hits)), m_db(db)
{
}

Job::Outcome StoreJob::run(QString *message)
{
    HitTableWriter writer(m_db);
    const int strains = m_hits->strainCount();
    bool done = writer.begin();
    for (int strain = 0; done && strain < strains; ++strain) {
        if (stopRequested()) {
            // No lock is held while the user is asked what to do next.
            writer.rollBack();
            return Outcome::Stopped;
        }
        progress(strain, strains);
        done = writer.writeStrain(*m_hits, strain);
    }
    if (done && stopRequested()) {
        writer.rollBack();
        return Outcome::Stopped;
    }
    if (!done || !writer.commit()) {
        *message = writer.errorText();
        writer.rollBack();
        return Outcome::Failed;
    }
    progress(strains, strains);
    return Outcome::Succeeded;
}

Job::Outcome DropJob::run(QString *message)
{
    HitTableWriter writer(m_db);
    if (writer.drop())
        return Outcome::Succeeded;
    *message = writer.errorText();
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
