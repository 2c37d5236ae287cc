#pragma once

#include "StrainProfileRows.h"
#include "TableJob.h"

#include <QString>

// Sorts and filters the strains of a profile on a worker thread.
using StrainProfileRowsJob = RowsJob<StrainProfile, StrainProfileRows, StrainProfileSort, QString>;
