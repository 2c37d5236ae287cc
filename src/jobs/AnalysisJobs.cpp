/*
 * Builds the background jobs that read a file, and that store or drop hits. Each constructor hands
 * Job a lambda that gets a WorkControl and a message slot, and maps its task's result to
 * Succeeded, Stopped or Failed; the message is written only on failure. Jobs that work on the
 * database hold a StoreLease while they run, and a job that cannot take one fails at once with a
 * message.
 */
#include "AnalysisJobs.h"

#include "HitStore.h"
#include "StoringPipe.h"

#include <memory>
#include <utility>

ReadJob::ReadJob(std::shared_ptr<FileScan> result, const QString &fileName, const ScanSettings &settings,
                 QObject *parent)
    : Job(
          [result, fileName, settings](WorkControl &control, QString *message) {
              *result = FileScan::run(fileName, settings, &control);
              switch (result->status) {
              case FileScan::Status::Done:
                  return Outcome::Succeeded;
              case FileScan::Status::Stopped:
                  return Outcome::Stopped;
              case FileScan::Status::Failed:
                  break;
              }
              *message = result->error;
              return Outcome::Failed;
          },
          parent),
      m_result(std::move(result))
{
}

namespace {

// A lease of the store for the job's run, or why there is none.
StoreLease leaseFor(HitStore *store, QString *message)
{
    // The lease is taken at once and not waited for.
    StoreLease lease = StoreLease::take(*store);
    if (!lease)
        *message = QStringLiteral("The database is in use by another storing.");
    return lease;
}

} // namespace

StoreJob::StoreJob(std::shared_ptr<const HitSet> hits, HitStore *store, QObject *parent)
    : Job(
          [hits, store](WorkControl &control, QString *message) {
              const StoreLease lease = leaseFor(store, message);
              if (!lease)
                  return Outcome::Failed;
              if (store->storeHits(*hits, &control))
                  return Outcome::Succeeded;
              // A failure counts as a stop only when a stop was asked for and the store reports no
              // error; an error during a stop still fails the job.
              if (control.stopRequested() && store->errorText().isEmpty())
                  return Outcome::Stopped;
              *message = store->errorText();
              return Outcome::Failed;
          },
          parent)
{
}

PipedStoreJob::PipedStoreJob(std::shared_ptr<StoringPipe> pipe, StoreLease lease, QObject *parent)
    : Job(
          // A job's work must be copyable: the lease is shared until the work takes it,
          // and given back when the work ends (or with the job, if it never ran).
          [pipe, shared = std::make_shared<StoreLease>(std::move(lease))](WorkControl &control,
                                                                          QString *message) {
              const StoreLease held = std::move(*shared);
              // The pipe writes through the leased store's handle; only Committed counts as
              // success.
              switch (pipe->store(held.store()->handle(), control)) {
              case StoringPipe::Outcome::Committed:
                  return Outcome::Succeeded;
              case StoringPipe::Outcome::Stopped:
                  return Outcome::Stopped;
              case StoringPipe::Outcome::Failed:
                  break;
              }
              *message = pipe->errorText();
              return Outcome::Failed;
          },
          parent)
{
}

DropJob::DropJob(HitStore *store, QObject *parent)
    : Job(
          [store](WorkControl &, QString *message) {
              const StoreLease lease = leaseFor(store, message);
              if (!lease)
                  return Outcome::Failed;
              // On failure, the store's own error text becomes the job's message.
              if (store->dropHits())
                  return Outcome::Succeeded;
              *message = store->errorText();
              return Outcome::Failed;
          },
          parent)
{
}
