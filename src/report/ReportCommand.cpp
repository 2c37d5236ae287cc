#include "ReportCommand.h"

#include "FileScan.h"
#include "HitTableWriter.h"
#include "ResultTable.h"
#include "TableText.h"
#include "TerminalProgress.h"

#include <QFile>
#include <QSaveFile>

#include <sqlite3.h>

#include <cstdio>
#include <optional>

namespace {

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

const char hitsHeader[] = "item\tno\tfrom\tto\tsequon\tposition\tpeptide\n";

void appendNumber(QByteArray &out, qint64 n)
{
    char digits[24];
    const int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
    out.append(digits, length);
}

// Closes the connection at the end of the run.
struct Connection
{
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

} // namespace

ReportCommand::ReportCommand(const ReportOptions &options) : m_options(options) {}

int ReportCommand::run()
{
    TerminalProgress progress;
    progress.begin("Reading");
    const FileScan scan = FileScan::run(m_options.inputFile, ScanRules(), &progress, false);
    progress.end();
    if (scan.status == FileScan::Status::Failed) {
        printTo(stderr, QStringLiteral("quenmark-report: cannot read %1: %2\n").arg(m_options.inputFile, scan.error));
        return UsageOrUnreadable;
    }
    const std::shared_ptr<const HitSet> hits = scan.hits;
    if (hits->strainCount() == 0) {
        printTo(stderr, QStringLiteral("File Content NULL valid Item!\n"));
        return NoItem;
    }

    if (!m_options.hitsPath.isEmpty() &&
        !writeOutput(m_options.hitsPath, [&hits](QIODevice &out) { return writeHits(*hits, out); }))
        return OutputFailed;
    if (!m_options.dbPath.isEmpty() && !storeHits(*hits))
        return DatabaseFailed;

    // The same tables and the same text as the result windows save.
    std::optional<ResultTable> detail;
    std::optional<ResultTable> summary;
    progress.begin("Process Data...");
    if (!m_options.detailPath.isEmpty() || !m_options.allPath.isEmpty())
        detail = ResultTable::aggregate(hits, TableKind::Detail, &progress);
    if (!m_options.summaryPath.isEmpty() || !m_options.allPath.isEmpty())
        summary = ResultTable::aggregate(hits, TableKind::Summary, &progress);
    progress.end();

    const auto writeTables = [this](const QString &path, const std::optional<ResultTable> &first,
                                    const std::optional<ResultTable> &second) {
        return path.isEmpty() || writeOutput(path, [&first, &second](QIODevice &out) {
                   // --all is the detail text, a line break and the summary text.
                   return TableText::write(*first, out) &&
                          (!second || (out.write("\n", 1) == 1 && TableText::write(*second, out)));
               });
    };
    if (!writeTables(m_options.detailPath, detail, std::nullopt) ||
        !writeTables(m_options.summaryPath, summary, std::nullopt) ||
        !writeTables(m_options.allPath, detail, summary))
        return OutputFailed;
    return Done;
}

bool ReportCommand::storeHits(const HitSet &hits)
{
    Connection connection;
    if (sqlite3_open_v2(m_options.dbPath.toUtf8().constData(), &connection.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        printTo(stderr, QStringLiteral("quenmark-report: cannot open the database %1: %2\n")
                            .arg(m_options.dbPath, QString::fromUtf8(sqlite3_errmsg(connection.db))));
        return false;
    }
    sqlite3_busy_timeout(connection.db, 5000);
    TerminalProgress progress;
    progress.begin("Insert Data...");
    HitTableWriter writer(connection.db);
    bool stored = writer.begin();
    for (int strain = 0; stored && strain < hits.strainCount(); ++strain) {
        stored = writer.writeStrain(hits, strain);
        if ((strain & 0xfff) == 0)
            progress.progress(strain, hits.strainCount());
    }
    stored = stored && writer.commit();
    progress.end();
    if (!stored) {
        printTo(stderr, QStringLiteral("quenmark-report: database error: %1\n").arg(writer.errorText()));
        writer.rollBack();
    }
    return stored;
}

bool ReportCommand::writeOutput(const QString &path, const std::function<bool(QIODevice &)> &writer)
{
    if (path == u"-") {
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly) || !writer(out) || !out.flush()) {
            printTo(stderr, QStringLiteral("quenmark-report: cannot write to standard output: %1\n")
                                .arg(out.errorString()));
            return false;
        }
        return true;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !writer(out) || !out.commit()) {
        printTo(stderr, QStringLiteral("quenmark-report: cannot write %1: %2\n").arg(path, out.errorString()));
        out.cancelWriting();
        return false;
    }
    return true;
}

// One line per hit: the item's name and the six cells of the main window's hit
// table, positions from 1.
bool ReportCommand::writeHits(const HitSet &hits, QIODevice &out)
{
    if (out.write(hitsHeader) < 0)
        return false;
    QByteArray lines;
    for (int strain = 0; strain < hits.strainCount(); ++strain) {
        const std::string_view name = hits.name(strain);
        const qsizetype first = hits.firstHit(strain);
        const qsizetype end = hits.firstHit(strain + 1);
        for (qsizetype h = first; h < end; ++h) {
            const HitSet::Hit &hit = hits.hit(h);
            lines.append(name.data(), qsizetype(name.size()));
            lines += '\t';
            appendNumber(lines, h - first + 1);
            lines += '\t';
            appendNumber(lines, qint64(hit.prefixPos) + 1);
            lines += '\t';
            appendNumber(lines, qint64(hit.suffixPos) + 1);
            lines += '\t';
            lines += hits.tag(hit);
            lines += '\t';
            appendNumber(lines, qint64(hit.tagPos) + 1);
            lines += '\t';
            const std::string_view peptide = hits.peptides().bytes(hit.peptide);
            lines.append(peptide.data(), qsizetype(peptide.size()));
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
    case ParseOutcome::Error:
        printTo(stderr, QStringLiteral("quenmark-report: %1\n\n%2").arg(error, reportUsage()));
        return ReportCommand::UsageOrUnreadable;
    case ParseOutcome::Run:
        break;
    }
    return ReportCommand(options).run();
}
