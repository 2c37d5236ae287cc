#pragma once

#include "FileScan.h"
#include "Job.h"
#include "ResultTable.h"

#include <memory>
#include <optional>

class HitStore;

// Reads and scans a FASTA file into a hit set, keeping where each record begins.
class ReadJob : public Job
{
    Q_OBJECT

public:
    explicit ReadJob(const QString &fileName, const ScanSettings &settings, QObject *parent = nullptr);
    // What the reading gave; complete once succeeded() or failed() came.
    const FileScan &result() const { return m_result; }

protected:
    Outcome run(QString *message) override;

private:
    QString m_fileName;
    ScanSettings m_settings;
    FileScan m_result;
};

// Writes a hit set into tempTable in one transaction: a stop or a failure rolls back
// the whole storing. Progress counts the strains written; the last report, all of
// them, comes once the table is committed.
class StoreJob : public Job
{
    Q_OBJECT

public:
    // The job holds the store while it runs (HitStore::take()); the caller keeps it
    // open until the job has ended.
    StoreJob(std::shared_ptr<const HitSet> hits, HitStore *store, QObject *parent = nullptr);

protected:
    Outcome run(QString *message) override;

private:
    std::shared_ptr<const HitSet> m_hits;
    HitStore *m_store;
};

// Drops tempTable: what an abandoned storing leaves behind.
class DropJob : public Job
{
    Q_OBJECT

public:
    explicit DropJob(HitStore *store, QObject *parent = nullptr) : Job(parent), m_store(store) {}

protected:
    Outcome run(QString *message) override;

private:
    HitStore *m_store;
};

// Aggregates a hit set into a detail or summary table. Progress counts hits.
class AggregateJob : public Job
{
    Q_OBJECT

public:
    AggregateJob(std::shared_ptr<const HitSet> hits, TableKind kind, QObject *parent = nullptr);
    // The table, once succeeded() came.
    std::shared_ptr<const ResultTable> table() const { return m_table; }

protected:
    Outcome run(QString *message) override;

private:
    std::shared_ptr<const HitSet> m_hits;
    TableKind m_kind;
    std::shared_ptr<const ResultTable> m_table;
};
