#include "ReportCommand.h"

#include "BestEnzymes.h"
#include "ConservationChart.h"
#include "CountsByYear.h"
#include "CountsChart.h"
#include "Enzyme.h"
#include "EnzymeComparison.h"
#include "FileScan.h"
#include "GainLossTable.h"
#include "HitStore.h"
#include "InputWarnings.h"
#include "NumberText.h"
#include "PeptideTable.h"
#include "ResultTable.h"
#include "SiteNumbering.h"
#include "SiteTable.h"
#include "StrainProfile.h"
#include "TableText.h"
#include "TerminalProgress.h"
#include "YearTable.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

#include <cstdio>
#include <future>
#include <optional>

namespace {

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// A warning as the window's box gives it: its text, then the details indented.
void printWarning(const InputWarning &warning)
{
    QString details = warning.details;
    details.replace(u'\n', QStringLiteral("\n  "));
    printTo(stderr, QStringLiteral("quenmark-report: warning: %1\n  %2\n").arg(warning.text, details));
}

// What the window says of a file that gives fewer sequons than its reader may
// expect; the run goes on.
void warnAboutInput(const FileScan &scan)
{
    const int items = scan.hits->strainCount();
    if (scan.otherText)
        printWarning(otherTextWarning(firstLineShown(scan.firstLine)));
    if (scan.noResidueItems > 0)
        printWarning(noResiduesWarning(scan.noResidueItems, items));
    if (scan.lowerCaseItems > 0)
        printWarning(lowerCaseWarning(scan.lowerCaseItems, items));
}

const char hitsHeader[] = "item\tno\tfrom\tto\tsequon\tposition\tpeptide\n";
const char hitsHeaderWithSite[] = "item\tno\tfrom\tto\tsequon\tposition\tpeptide\tsite\n";

} // namespace

// A file replaced only once it is whole (QSaveFile) that, where the system allows,
// starts writing to disk what it has been given every few megabytes: the sync that
// commit() waits for then finds little left to do.
class StreamedSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        const qint64 written = QSaveFile::writeData(data, length);
#ifdef Q_OS_LINUX
        m_unsent += qMax<qint64>(written, 0);
        if (m_unsent >= sendBytes) {
            m_unsent = 0;
            // Only starts the writing: it waits for nothing.
            ::sync_file_range(handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        }
#endif
        return written;
    }

private:
    static constexpr qint64 sendBytes = 4 << 20;
    qint64 m_unsent = 0;
};

// One output of the run: a file replaced only once all of it was written, or
// standard output. Failures are reported on standard error.
class ReportCommand::Output
{
public:
    explicit Output(const QString &path) : m_path(path), m_file(path) {}
    ~Output()
    {
        if (m_path != u"-")
            m_file.cancelWriting();
    }

    bool open()
    {
        if (m_path == u"-")
            return (m_stdout.open(stdout, QIODevice::WriteOnly)) || fail(m_stdout.errorString());
        return m_file.open(QIODevice::WriteOnly) || fail(m_file.errorString());
    }
    QIODevice &device() { return m_path == u"-" ? static_cast<QIODevice &>(m_stdout) : m_file; }
    bool write(const ResultTable &table)
    {
        return TableText::write(table, device()) || fail(device().errorString());
    }
    bool write(const char *text)
    {
        const qint64 length = qint64(qstrlen(text));
        return device().write(text, length) == length || fail(device().errorString());
    }
    bool commit()
    {
        if (m_path == u"-")
            return m_stdout.flush() || fail(m_stdout.errorString());
        return m_file.commit() || fail(m_file.errorString());
    }

private:
    bool fail(const QString &reason)
    {
        if (m_path == u"-")
            printTo(stderr,
                    QStringLiteral("quenmark-report: cannot write to standard output: %1\n").arg(reason));
        else
            printTo(stderr, QStringLiteral("quenmark-report: cannot write %1: %2\n").arg(m_path, reason));
        return false;
    }

    QString m_path;
    StreamedSaveFile m_file;
    QFile m_stdout;
};

bool ReportCommand::writeTable(const QString &path, const ResultTable &table)
{
    if (path.isEmpty())
        return true;
    Output out(path);
    return out.open() && out.write(table) && out.commit();
}

ReportCommand::ReportCommand(const ReportOptions &options) : m_options(options) {}

int ReportCommand::run()
{
    NumberingRequest numbering;
    numbering.aligned = m_options.aligned;
    numbering.reference = m_options.reference;
    numbering.numberingStart = m_options.numberingStart;
    // A mistake in the regions or the structure map is told before the file is
    // read: site labels mean what the numbering asked for makes them mean.
    QString error;
    if (!m_options.regionsPath.isEmpty() &&
        !(m_regions = RegionList::read(m_options.regionsPath, numbering.numbering(), &error))) {
        printTo(stderr, QStringLiteral("quenmark-report: %1\n").arg(error));
        return UsageOrUnreadable;
    }
    if (!m_options.structureMapPath.isEmpty() &&
        !(m_structureMap = StructureMap::read(m_options.structureMapPath, numbering.numbering(), &error))) {
        printTo(stderr, QStringLiteral("quenmark-report: %1\n").arg(error));
        return UsageOrUnreadable;
    }
    TerminalProgress progress;
    progress.begin("Reading");
    ScanSettings settings;
    settings.numbering = numbering;
    settings.startWithinReference = true;
    settings.keepSites = m_options.wantsSites();
    settings.keepHits = m_options.wantsHits();
    if (m_options.wantsPeptides()) {
        settings.peptides.enzyme = enzymeNamed(m_options.enzyme);
        settings.peptides.missed = m_options.missed;
    }
    settings.peptides.compareEnzymes = m_options.wantsEnzymeComparison();
    const FileScan scan = FileScan::run(m_options.inputFile, settings, &progress);
    progress.end();
    if (scan.numberingFailed) {
        printTo(stderr, QStringLiteral("quenmark-report: %1\n").arg(scan.error));
        return UsageOrUnreadable;
    }
    if (scan.status == FileScan::Status::Failed) {
        const QString input =
            m_options.inputFile == u"-" ? QStringLiteral("standard input") : m_options.inputFile;
        printTo(stderr, QStringLiteral("quenmark-report: cannot read %1: %2\n").arg(input, scan.error));
        return UsageOrUnreadable;
    }
    const std::shared_ptr<const HitSet> hits = scan.hits;
    if (hits->strainCount() == 0) {
        printTo(stderr, QStringLiteral("File Content NULL valid Item!\n"));
        return NoItem;
    }
    warnAboutInput(scan);
    // One strain misnumbered is one too many to pass over in silence: any is told,
    // with the count, and the outputs are written all the same.
    if (scan.poorlyAligned > 0)
        printTo(stderr,
                QStringLiteral("quenmark-report: warning: %1\n")
                    .arg(poorAlignmentWarning(scan.poorlyAligned, hits->strainCount(), hits->numbering())));

    if (!m_options.hitsPath.isEmpty() &&
        !writeOutput(m_options.hitsPath, [&hits](QIODevice &out) { return writeHits(*hits, out); }))
        return OutputFailed;
    if (!writeSiteOutputs(hits))
        return OutputFailed;
    // The hit table is written on a thread of its own while the tables are
    // aggregated: both only read the hit set. No table is written unless the
    // database took every hit.
    std::future<bool> stored;
    if (!m_options.dbPath.isEmpty())
        stored = std::async(std::launch::async, [this, hits] { return storeHits(*hits); });

    // The same tables and the same text as the result windows save. A table is
    // written as soon as it is made and then let go, so that no more than one is
    // held at a time; --all stays open in between. Only when --all goes to
    // standard output together with another output are both tables held, so that
    // the outputs follow each other in their usual order.
    const bool wantDetail = !m_options.detailPath.isEmpty() || !m_options.allPath.isEmpty();
    const bool wantSummary = !m_options.summaryPath.isEmpty() || !m_options.allPath.isEmpty();
    const bool allAfterOthers =
        m_options.allPath == u"-" && (m_options.detailPath == u"-" || m_options.summaryPath == u"-");
    if (!stored.valid())
        progress.begin("Process Data...");
    WorkControl *control = stored.valid() ? nullptr : &progress;
    std::optional<ResultTable> detail;
    std::optional<ResultTable> summary;
    std::unique_ptr<Output> all;
    const auto openAll = [this, &all] {
        all = std::make_unique<Output>(m_options.allPath);
        return all->open();
    };
    if (wantDetail)
        detail = ResultTable::aggregate(hits, TableKind::Detail, control);
    // With the detail at hand, the summary needs no second pass over the hits.
    if (detail && wantSummary)
        summary = ResultTable::summaryOf(*detail);
    if (stored.valid() && !stored.get())
        return DatabaseFailed;
    if (detail) {
        if (!writeTable(m_options.detailPath, *detail))
            return OutputFailed;
        if (!m_options.allPath.isEmpty() && !allAfterOthers) {
            if (!openAll() || !all->write(*detail) || !all->write("\n"))
                return OutputFailed;
            detail.reset();
        }
    }
    if (wantSummary && !summary)
        summary = ResultTable::aggregate(hits, TableKind::Summary, control);
    progress.end();
    if (summary && !writeTable(m_options.summaryPath, *summary))
        return OutputFailed;
    if (!m_options.allPath.isEmpty()) {
        if (allAfterOthers && (!openAll() || !all->write(*detail) || !all->write("\n")))
            return OutputFailed;
        if (!all->write(*summary) || !all->commit())
            return OutputFailed;
    }
    return Done;
}

// The outputs drawn from every strain's sites: --sites, --chart, --by-year, the
// peptide and enzyme outputs and --gain-loss.
bool ReportCommand::writeSiteOutputs(const std::shared_ptr<const HitSet> &hits)
{
    std::shared_ptr<const SiteTable> sites;
    if (!m_options.sitesPath.isEmpty() || !m_options.structurePath.isEmpty() ||
        !m_options.chartPath.isEmpty() || !m_options.byYearPath.isEmpty() || m_options.wantsPeptides() ||
        m_options.wantsEnzymeComparison() || m_options.wantsStrains()) {
        sites = std::make_shared<const SiteTable>(*SiteTable::aggregate(hits));
        if (!m_options.sitesPath.isEmpty() &&
            !writeOutput(m_options.sitesPath, [this, &sites](QIODevice &out) {
                return sites->write(out, m_regions ? &*m_regions : nullptr);
            }))
            return false;
        if (!m_options.structurePath.isEmpty() && !writeStructure(*sites))
            return false;
        // A chart file goes where the tables go: replaced only once it is whole.
        if (!m_options.chartPath.isEmpty() &&
            !writeOutput(m_options.chartPath, [this, &sites](QIODevice &out) {
                return writeConservationChart(out, *pictureFormatOf(m_options.chartPath),
                                              QFileInfo(m_options.chartPath).completeBaseName(), *sites,
                                              ConservationChart::defaultMinimumPercent, nullptr,
                                              m_regions ? &*m_regions : nullptr);
            }))
            return false;
        if (!m_options.byYearPath.isEmpty()) {
            const std::optional<YearTable> years = YearTable::aggregate(sites);
            if (!writeOutput(m_options.byYearPath, [&years](QIODevice &out) { return years->write(out); }))
                return false;
        }
        if (m_options.wantsPeptides()) {
            const std::optional<PeptideTable> peptides =
                PeptideTable::aggregate(sites, m_options.carbamidomethyl);
            if (!m_options.peptidesPath.isEmpty() &&
                !writeOutput(m_options.peptidesPath,
                             [&peptides](QIODevice &out) { return peptides->write(out); }))
                return false;
            if (!m_options.glycopeptidesPath.isEmpty() &&
                !writeOutput(m_options.glycopeptidesPath,
                             [&peptides](QIODevice &out) { return peptides->writeGlycopeptides(out); }))
                return false;
        }
        if (m_options.wantsEnzymeComparison()) {
            const auto comparison =
                std::make_shared<const EnzymeComparison>(*EnzymeComparison::aggregate(sites));
            if (!m_options.enzymeComparisonPath.isEmpty() &&
                !writeOutput(m_options.enzymeComparisonPath,
                             [&comparison](QIODevice &out) { return comparison->write(out); }))
                return false;
            if (!m_options.bestEnzymesPath.isEmpty()) {
                const BestEnzymes best =
                    BestEnzymes::choose(comparison, m_options.sequonsIn, m_options.reachedIn);
                if (!writeOutput(m_options.bestEnzymesPath,
                                 [&best](QIODevice &out) { return best.write(out); }))
                    return false;
            }
        }
    }
    // --gain-loss comes with --reference: the sites are numbered on it. The
    // profile of the strains compares them with it too, when there is one.
    std::shared_ptr<const GainLossTable> changes;
    if (hits->numberingReference() && (!m_options.gainLossPath.isEmpty() || m_options.wantsStrains()))
        changes = std::make_shared<const GainLossTable>(*GainLossTable::compare(hits, *hits->numberingReference()));
    if (!m_options.gainLossPath.isEmpty() &&
        !writeOutput(m_options.gainLossPath, [&changes](QIODevice &out) { return changes->write(out); }))
        return false;
    return !m_options.wantsStrains() || writeStrainOutputs(sites, changes);
}

// The outputs drawn from every strain's profile: --strains, --itol,
// --counts-by-year and --counts-chart.
bool ReportCommand::writeStrainOutputs(const std::shared_ptr<const SiteTable> &sites,
                                       const std::shared_ptr<const GainLossTable> &changes)
{
    StrainProfile::Settings settings;
    settings.holePercent = m_options.holePercent;
    settings.regions = m_regions;
    settings.changes = changes;
    const auto profile = std::make_shared<const StrainProfile>(*StrainProfile::aggregate(sites, settings));
    if (!m_options.strainsPath.isEmpty() &&
        !writeOutput(m_options.strainsPath, [&profile](QIODevice &out) { return profile->write(out); }))
        return false;
    if (!m_options.itolPath.isEmpty() &&
        !writeOutput(m_options.itolPath,
                     [&sites](QIODevice &out) { return TreeDataset::writeItolBinary(out, *sites); }))
        return false;
    if (m_options.countsByYearPath.isEmpty() && m_options.countsChartPath.isEmpty())
        return true;
    const std::optional<CountsByYear> counts = CountsByYear::aggregate(profile);
    if (!m_options.countsByYearPath.isEmpty() &&
        !writeOutput(m_options.countsByYearPath, [&counts](QIODevice &out) { return counts->write(out); }))
        return false;
    // A chart file goes where the tables go: replaced only once it is whole.
    return m_options.countsChartPath.isEmpty() ||
           writeOutput(m_options.countsChartPath, [this, &counts](QIODevice &out) {
               return writeCountsChart(out, *pictureFormatOf(m_options.countsChartPath),
                                       QFileInfo(m_options.countsChartPath).completeBaseName(), *counts,
                                       CountsChart::defaultMinimumStrains, nullptr);
           });
}

bool ReportCommand::writeStructure(const SiteTable &sites)
{
    using namespace StructureColours;
    const StructureMap *map = m_structureMap ? &*m_structureMap : nullptr;
    const QString &path = m_options.structurePath;
    if (formatOf(path) == Format::Pymol)
        return writeOutput(path, [&](QIODevice &out) { return writePymol(sites, map, out); });
    return writeOutput(path, [&](QIODevice &out) { return writeChimeraAttributes(sites, map, out); }) &&
           writeOutput(commandsPathOf(path),
                       [&](QIODevice &out) { return writeChimeraCommands(QFileInfo(path).fileName(), out); });
}

bool ReportCommand::storeHits(const HitSet &hits)
{
    TerminalProgress progress;
    progress.begin("Insert Data...");
    QString reason;
    bool openingFailed = false;
    const bool stored = HitStore::storeInFile(m_options.dbPath, hits, &progress, &reason, &openingFailed);
    progress.end();
    if (stored)
        return true;
    if (openingFailed)
        printTo(stderr, QStringLiteral("quenmark-report: cannot open the database %1: %2\n")
                            .arg(m_options.dbPath, reason));
    else
        printTo(stderr, QStringLiteral("quenmark-report: database error: %1\n").arg(reason));
    return false;
}

bool ReportCommand::writeOutput(const QString &path, const std::function<bool(QIODevice &)> &writer)
{
    Output out(path);
    if (!out.open())
        return false;
    if (!writer(out.device())) {
        printTo(stderr, path == u"-"
                            ? QStringLiteral("quenmark-report: cannot write to standard output: %1\n")
                                  .arg(out.device().errorString())
                            : QStringLiteral("quenmark-report: cannot write %1: %2\n")
                                  .arg(path, out.device().errorString()));
        return false;
    }
    return out.commit();
}

// One line per hit: the item's name and the six cells of the main window's hit
// table, positions from 1.
bool ReportCommand::writeHits(const HitSet &hits, QIODevice &out)
{
    // Numbered sites follow in a last column.
    const bool numbered = hits.numbering().mode() != SiteNumbering::Mode::Position;
    if (out.write(numbered ? hitsHeaderWithSite : hitsHeader) < 0)
        return false;
    QByteArray lines;
    QByteArray scratch;
    for (int strain = 0; strain < hits.strainCount(); ++strain) {
        const std::string_view name = hits.name(strain);
        const qsizetype first = hits.firstHit(strain);
        const qsizetype end = hits.firstHit(strain + 1);
        for (qsizetype h = first; h < end; ++h) {
            const HitSet::Hit &hit = hits.hit(h);
            lines.append(name.data(), qsizetype(name.size()));
            lines += '\t';
            appendInteger(lines, h - first + 1);
            lines += '\t';
            appendInteger(lines, qint64(hit.prefixPos) + 1);
            lines += '\t';
            appendInteger(lines, qint64(hit.suffixPos) + 1);
            lines += '\t';
            lines += hits.tag(hit, &scratch);
            lines += '\t';
            appendInteger(lines, qint64(hit.tagPos) + 1);
            lines += '\t';
            const std::string_view peptide = hits.peptides().bytes(hit.peptide);
            lines.append(peptide.data(), qsizetype(peptide.size()));
            if (numbered) {
                lines += '\t';
                hits.numbering().appendLabel(lines, hits.site(h));
            }
            lines += '\n';
        }
        if (lines.size() >= (1 << 16) || strain + 1 == hits.strainCount()) {
            if (out.write(lines) != lines.size())
                return false;
            lines.truncate(0);
        }
    }
    return true;
}

int runReport(const QStringList &arguments)
{
    ReportOptions options;
    QString error;
    switch (parseReportArguments(arguments, &options, &error)) {
    case ParseOutcome::Help:
        printTo(stdout, reportUsage());
        return ReportCommand::Done;
    case ParseOutcome::Version:
        printTo(stdout, reportVersion());
        return ReportCommand::Done;
    case ParseOutcome::Error:
        printTo(stderr, QStringLiteral("quenmark-report: %1; see --help\n").arg(error));
        return ReportCommand::UsageOrUnreadable;
    case ParseOutcome::Run:
        break;
    }
    return ReportCommand(options).run();
}
