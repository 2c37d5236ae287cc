#pragma once

#include "ResultTable.h"

#include <memory>

class AggregateJob;
class HitSet;
class ProgressReporter;
class QObject;

namespace ResultAggregation {

// Makes a job, without a parent and not started, that aggregates the hits into a
// table of that kind behind the reporter's display (label "Process Data...",
// window-modal), which begins here; a cancel stops the job, which ends the display
// as its success does. The caller connects to the job and starts it. The reporter
// is used only while context lives; the caller stops the job when context goes.
// Null without hits.
AggregateJob *make(std::shared_ptr<const HitSet> hits, TableKind kind, ProgressReporter *reporter,
                   QObject *context);

} // namespace ResultAggregation
