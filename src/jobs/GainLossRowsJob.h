#pragma once

#include "GainLossRows.h"
#include "TableJob.h"

#include <QString>

// Sorts and filters the strains of a gain and loss table on a worker thread.
using GainLossRowsJob = RowsJob<GainLossTable, GainLossRows, GainLossSort, QString>;
