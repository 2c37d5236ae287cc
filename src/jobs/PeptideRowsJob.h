#pragma once

#include "PeptideRows.h"
#include "TableJob.h"

// Sorts and filters the rows of a peptide table on a worker thread.
using PeptideRowsJob = RowsJob<PeptideTable, PeptideRows, PeptideSort, PeptideFilter>;
