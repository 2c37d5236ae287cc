/*
 * Wraps an aggregation job in a progress display. The display begins here. A cancel, whether from
 * its button or a step, stops the job through a guarded pointer. Success or stop clears the
 * handler and ends the display.
 */
#include "ResultAggregation.h"

#include "AnalysisJobs.h"
#include "ProgressReporter.h"

#include <QPointer>

#include <utility>

AggregateJob *ResultAggregation::make(std::shared_ptr<const HitSet> hits, TableKind kind,
                                      ProgressReporter *reporter, QObject *context)
{
    if (!hits)
        return nullptr;
    auto *job = new AggregateJob(std::move(hits), kind);
    reporter->begin(QStringLiteral("Process Data..."), 0, 100, ProgressReporter::Modality::Window);
    // The guard lets the cancel handler and the progress slot outlive a job already deleted
    // without touching it.
    const QPointer<Job> guarded(job);
    reporter->setCancelHandler([guarded] {
        if (guarded)
            guarded->requestStop();
    });
    // A cancel already pending when the display opens stops the job before it runs.
    if (reporter->step(0))
        job->requestStop();
    // The reporter belongs to the context: when it goes, the job is left to end alone.
    QObject::connect(job, &Job::progressed, context, [reporter, guarded](qint64 done, qint64 total) {
        if (reporter->step(total > 0 ? int(done * 100 / total) : 0) && guarded)
            guarded->requestStop();
    });
    // Clearing the handler first keeps a later cancel from reaching this job.
    const auto ended = [reporter] {
        reporter->setCancelHandler(nullptr);
        reporter->end();
    };
    QObject::connect(job, &Job::succeeded, context, ended);
    QObject::connect(job, &Job::stopped, context, ended);
    return job;
}
