#include "AnalysisJobs.h"

#include "HitTableWriter.h"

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

StoreJob::StoreJob(std::shared_ptr<const HitSet> hits, sqlite3 *db, QObject *parent)
    : Job(
          [hits, db](WorkControl &control, QString *message) {
              HitTableWriter writer(db);
              const int strains = hits->strainCount();
              bool done = writer.begin();
              for (int strain = 0; done && strain < strains; ++strain) {
                  if (control.stopRequested()) {
                      // No lock is held while the user is asked what to do next.
                      writer.rollBack();
                      return Outcome::Stopped;
                  }
                  control.progress(strain, strains);
                  done = writer.writeStrain(*hits, strain);
              }
              if (done && control.stopRequested()) {
                  writer.rollBack();
                  return Outcome::Stopped;
              }
              if (!done || !writer.commit()) {
                  *message = writer.errorText();
                  writer.rollBack();
                  return Outcome::Failed;
              }
              control.progress(strains, strains);
              return Outcome::Succeeded;
          },
          parent)
{
}

DropJob::DropJob(sqlite3 *db, QObject *parent)
    : Job(
          [db](WorkControl &, QString *message) {
              HitTableWriter writer(db);
              if (writer.drop())
                  return Outcome::Succeeded;
              *message = writer.errorText();
              return Outcome::Failed;
          },
          parent)
{
}
