#pragma once

#include "FileScan.h"
#include "Job.h"
#include "ResultTable.h"
#include "StoreLease.h"
#include "TableJob.h"

#include <memory>
#include <optional>

class HitStore;
class StoringPipe;

// Reads and scans a FASTA file into a hit set, keeping where each record begins.
class ReadJob final : public Job
{
public:
    explicit ReadJob(const QString &fileName, const ScanSettings &settings, QObject *parent = nullptr)
        : ReadJob(std::make_shared<FileScan>(), fileName, settings, parent)
    {
    }
    // What the reading gave; complete once succeeded() or failed() came.
    const FileScan &result() const { return *m_result; }

private:
    ReadJob(std::shared_ptr<FileScan> result, const QString &fileName, const ScanSettings &settings,
            QObject *parent);

    std::shared_ptr<FileScan> m_result;
};

// Writes a hit set into tempTable in one transaction: a stop or a failure rolls back
// the whole storing. Progress counts the strains written; the last report, all of
// them, comes once the table is committed.
class StoreJob final : public Job
{
public:
    // The job leases the store while it runs (StoreLease) and fails when another
    // user holds it; the caller keeps it open until the job has ended.
    StoreJob(std::shared_ptr<const HitSet> hits, HitStore *store, QObject *parent = nullptr);
};

// Writes the rows that a reading hands over while it goes on (StoringPipe) into
// tempTable in one transaction: succeeded() once committed, stopped() after a stop
// or when the pipe was abandoned or declined the reading, failed() when the
// database failed and the rows were asked for. Progress as StoreJob's.
class PipedStoreJob final : public Job
{
public:
    // The job's work holds the lease (not empty) until it ends; the caller keeps the
    // store open until then.
    PipedStoreJob(std::shared_ptr<StoringPipe> pipe, StoreLease lease, QObject *parent = nullptr);
};

// Drops tempTable: what an abandoned storing leaves behind.
class DropJob final : public Job
{
public:
    explicit DropJob(HitStore *store, QObject *parent = nullptr);
};

// Aggregates a hit set into a detail or summary table. Progress counts hits.
class AggregateJob final : public TableJob<ResultTable>
{
public:
    AggregateJob(std::shared_ptr<const HitSet> hits, TableKind kind, QObject *parent = nullptr)
        : TableJob([hits, kind](WorkControl *control) { return ResultTable::aggregate(hits, kind, control); },
                   parent)
    {
    }
    // The table, once succeeded() came.
    std::shared_ptr<const ResultTable> table() const { return result(); }
};
