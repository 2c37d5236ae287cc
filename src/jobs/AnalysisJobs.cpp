#include "AnalysisJobs.h"

#include "HitStore.h"
#include "StoringPipe.h"

#include <QScopeGuard>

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
    : Job(
          [hits, store](WorkControl &control, QString *message) {
              const StoreClaim claim(store);
              if (!claim.held(message))
                  return Outcome::Failed;
              if (store->storeHits(*hits, &control))
                  return Outcome::Succeeded;
              if (control.stopRequested() && store->errorText().isEmpty())
                  return Outcome::Stopped;
              *message = store->errorText();
              return Outcome::Failed;
          },
          parent)
{
}

PipedStoreJob::PipedStoreJob(std::shared_ptr<StoringPipe> pipe, HitStore *store, QObject *parent)
    : Job(
          [pipe, store](WorkControl &control, QString *message) {
              const auto giveBack = qScopeGuard([store] { store->give(); });
              switch (pipe->store(store->handle(), control)) {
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
              const StoreClaim claim(store);
              if (!claim.held(message))
                  return Outcome::Failed;
              if (store->dropHits())
                  return Outcome::Succeeded;
              *message = store->errorText();
              return Outcome::Failed;
          },
          parent)
{
}
