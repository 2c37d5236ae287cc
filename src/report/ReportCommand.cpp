#include "ReportCommand.h"

#include "Analysis.h"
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
#include <sys/stat.h>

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
class ReportCommand::OutputFile
{
public:
    explicit OutputFile(const QString &path)
        : m_path(path), m_direct(path == u"-" || isSpecialFile(path)), m_file(path)
    {
    }
    ~OutputFile()
    {
        if (!m_direct)
            m_file.cancelWriting();
    }

    bool open()
    {
        if (m_path == u"-")
            return (m_plain.open(stdout, QIODevice::WriteOnly)) || fail(m_plain.errorString());
        if (m_direct) {
            m_plain.setFileName(m_path);
            return m_plain.open(QIODevice::WriteOnly) || fail(m_plain.errorString());
        }
        return m_file.open(QIODevice::WriteOnly) || fail(m_file.errorString());
    }
    QIODevice &device() { return m_direct ? static_cast<QIODevice &>(m_plain) : m_file; }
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
        if (m_direct)
            return m_plain.flush() || fail(m_plain.errorString());
        return m_file.commit() || fail(m_file.errorString());
    }

private:
    // A device, a pipe or a socket (/dev/null, a terminal, a named pipe) is written
    // as it is: a file written beside it and renamed over it would replace it.
    static bool isSpecialFile(const QString &path)
    {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode) &&
               !S_ISDIR(info.st_mode);
    }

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
    bool m_direct; // standard output or a special file: no file beside it
    StreamedSaveFile m_file;
    QFile m_plain;
};

bool ReportCommand::writeTable(const QString &path, const ResultTable &table)
{
    if (path.isEmpty())
        return true;
    OutputFile out(path);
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
    settings.keepSites = m_options.keepsSites();
    settings.keepHits = m_options.keepsHits();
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

    if (!writeAnalysisOutputs(hits))
        return OutputFailed;
    // The hit table is written on a thread of its own while the tables are
    // aggregated: both only read the hit set. No table is written unless the
    // database took every hit.
    std::future<bool> stored;
    if (m_options.wants(Output::Db))
        stored = std::async(std::launch::async, [this, hits] { return storeHits(*hits); });

    // The same tables and the same text as the result windows save. A table is
    // written as soon as it is made and then let go, so that no more than one is
    // held at a time; --all stays open in between. Only when --all goes to
    // standard output together with another output are both tables held, so that
    // the outputs follow each other in their usual order.
    const QString &detailPath = m_options.path(Output::Detail);
    const QString &summaryPath = m_options.path(Output::Summary);
    const QString &allPath = m_options.path(Output::All);
    const bool wantDetail = !detailPath.isEmpty() || !allPath.isEmpty();
    const bool wantSummary = !summaryPath.isEmpty() || !allPath.isEmpty();
    const bool allAfterOthers = allPath == u"-" && (detailPath == u"-" || summaryPath == u"-");
    if (!stored.valid())
        progress.begin("Process Data...");
    WorkControl *control = stored.valid() ? nullptr : &progress;
    std::optional<ResultTable> detail;
    std::optional<ResultTable> summary;
    std::unique_ptr<OutputFile> all;
    const auto openAll = [&all, &allPath] {
        all = std::make_unique<OutputFile>(allPath);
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
        if (!writeTable(detailPath, *detail))
            return OutputFailed;
        if (!allPath.isEmpty() && !allAfterOthers) {
            if (!openAll() || !all->write(*detail) || !all->write("\n"))
                return OutputFailed;
            detail.reset();
        }
    }
    if (wantSummary && !summary)
        summary = ResultTable::aggregate(hits, TableKind::Summary, control);
    progress.end();
    if (summary && !writeTable(summaryPath, *summary))
        return OutputFailed;
    if (!allPath.isEmpty()) {
        if (allAfterOthers && (!openAll() || !all->write(*detail) || !all->write("\n")))
            return OutputFailed;
        if (!all->write(*summary) || !all->commit())
            return OutputFailed;
    }
    return Done;
}

// Every output drawn from the analysis of the hit set, one after another in the
// order they follow each other on standard output, then the files that cannot go
// there. The analysis makes each table once, for all the outputs that need it, and
// goes with the call.
bool ReportCommand::writeAnalysisOutputs(const std::shared_ptr<const HitSet> &hits)
{
    Analysis analysis(hits);
    std::vector<Output> order = standardOutputOrder();
    for (const Output output : {Output::Structure, Output::Chart, Output::CountsChart})
        order.push_back(output);
    for (const Output output : order) {
        const QString &path = m_options.path(output);
        if (path.isEmpty() || outputOption(output).product == Product::ResultTables)
            continue;
        if (output == Output::Structure) {
            if (!writeStructure(*analysis.siteTable()))
                return false;
            continue;
        }
        if (!writeOutput(path, [&](QIODevice &out) { return write(output, analysis, out); }))
            return false;
    }
    return true;
}

bool ReportCommand::write(Output output, Analysis &analysis, QIODevice &out) const
{
    const RegionList *regions = m_regions ? &*m_regions : nullptr;
    Analysis::ProfileSettings profile;
    profile.holePercent = m_options.holePercent;
    profile.regions = m_regions;
    const QString &path = m_options.path(output);
    switch (output) {
    case Output::Hits:
        return writeHits(*analysis.hits(), out);
    case Output::Sites:
        return analysis.siteTable()->write(out, regions);
    case Output::Chart:
        return writeConservationChart(out, *pictureFormatOf(path), QFileInfo(path).completeBaseName(),
                                      *analysis.siteTable(), ConservationChart::defaultMinimumPercent,
                                      nullptr, regions);
    case Output::ByYear:
        return analysis.yearTable()->write(out);
    case Output::GainLoss:
        return analysis.gainLoss(Analysis::numberingReference)->write(out);
    case Output::Strains:
        return analysis.strainProfile(profile)->write(out);
    case Output::Itol:
        return TreeDataset::writeItolBinary(out, *analysis.siteTable());
    case Output::CountsByYear:
        return analysis.countsByYear(profile)->write(out);
    case Output::CountsChart:
        return writeCountsChart(out, *pictureFormatOf(path), QFileInfo(path).completeBaseName(),
                                *analysis.countsByYear(profile), CountsChart::defaultMinimumStrains, nullptr);
    case Output::Peptides:
        return analysis.peptideTable(m_options.carbamidomethyl)->write(out);
    case Output::Glycopeptides:
        return analysis.peptideTable(m_options.carbamidomethyl)->writeGlycopeptides(out);
    case Output::EnzymeComparison:
        return analysis.enzymeComparison()->write(out);
    case Output::BestEnzymes:
        return BestEnzymes::choose(analysis.enzymeComparison(), m_options.sequonsIn, m_options.reachedIn)
            .write(out);
    case Output::Structure:
    case Output::Detail:
    case Output::Summary:
    case Output::All:
    case Output::Db:
        break;
    }
    return false;
}

bool ReportCommand::writeStructure(const SiteTable &sites)
{
    using namespace StructureColours;
    const StructureMap *map = m_structureMap ? &*m_structureMap : nullptr;
    const QString &path = m_options.path(Output::Structure);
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
    const QString &dbPath = m_options.path(Output::Db);
    const bool stored = HitStore::storeInFile(dbPath, hits, &progress, &reason, &openingFailed);
    progress.end();
    if (stored)
        return true;
    if (openingFailed)
        printTo(stderr,
                QStringLiteral("quenmark-report: cannot open the database %1: %2\n").arg(dbPath, reason));
    else
        printTo(stderr, QStringLiteral("quenmark-report: database error: %1\n").arg(reason));
    return false;
}

bool ReportCommand::writeOutput(const QString &path, const std::function<bool(QIODevice &)> &writer)
{
    OutputFile out(path);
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
