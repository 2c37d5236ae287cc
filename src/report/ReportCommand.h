#pragma once

#include "Regions.h"
#include "ReportOptions.h"
#include "StructureColours.h"

#include <functional>
#include <memory>
#include <optional>

class Analysis;
class HitSet;
class ResultTable;
class SiteTable;
class QIODevice;

// One run of the batch command: reads and scans the FASTA file once and writes every
// output the options ask for. Messages go to standard error; run() gives the exit
// code.
class ReportCommand
{
public:
    enum ExitCode { Done = 0, OutputFailed = 1, DatabaseFailed = 1, UsageOrUnreadable = 2, NoItem = 3 };

    explicit ReportCommand(const ReportOptions &options);

    int run();

private:
    // Writes through writer to path ("-" is standard output). A file is replaced
    // only once all of it was written.
    bool writeOutput(const QString &path, const std::function<bool(QIODevice &)> &writer);
    static bool writeHits(const HitSet &hits, QIODevice &out);
    // Writes the hit table into the --db file.
    bool storeHits(const HitSet &hits);
    // Writes every output drawn from the analysis of hits: all but the hit table
    // of --db and the result tables.
    bool writeAnalysisOutputs(const std::shared_ptr<const HitSet> &hits);
    // The writer of one output of the analysis.
    bool write(Output output, Analysis &analysis, QIODevice &out) const;
    // Writes --structure: a PyMOL script, or an attribute file and its command file.
    bool writeStructure(const SiteTable &sites);
    // Writes a table's saved text to path, when one is given.
    bool writeTable(const QString &path, const ResultTable &table);

    class OutputFile;

    ReportOptions m_options;
    std::optional<RegionList> m_regions;        // --regions, read before the file
    std::optional<StructureMap> m_structureMap; // --structure-map, read before the file
};

// Parses the arguments and runs the command; the exit code of the program.
int runReport(const QStringList &arguments);
