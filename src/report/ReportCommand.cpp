#include "ReportCommand.h"

#include "DataProcess.h"
#include "ReportDatabase.h"
#include "SequenceItem.h"
#include "SequonHit.h"
#include "TableText.h"
#include "TerminalProgress.h"

#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

const char hitsHeader[] = "item\tno\tfrom\tto\tsequon\tposition\tpeptide\n";

} // namespace

ReportCommand::ReportCommand(const ReportOptions &options) : m_options(options) {}

int ReportCommand::run()
{
    DataProcess data(m_options.inputFile);
    if (!data.readError().isEmpty()) {
        printTo(stderr, QStringLiteral("quenmark-report: cannot read %1: %2\n")
                            .arg(m_options.inputFile, data.readError()));
        return UsageOrUnreadable;
    }
    if (data.itemCount() == 0) {
        printTo(stderr, QStringLiteral("File Content NULL valid Item!\n"));
        return NoItem;
    }

    if (!m_options.hitsPath.isEmpty() &&
        !writeOutput(m_options.hitsPath, [&data](QIODevice &out) { return writeHits(data, out); }))
        return OutputFailed;
    if (m_options.wantsTables() || !m_options.dbPath.isEmpty())
        return writeTables(data);
    return Done;
}

int ReportCommand::writeTables(DataProcess &data)
{
    ReportDatabase database;
    QString error;
    if (!database.open(m_options.dbPath, &error)) {
        printTo(
            stderr,
            QStringLiteral("quenmark-report: cannot open the database %1: %2\n")
                .arg(m_options.dbPath.isEmpty() ? QStringLiteral("(temporary)") : m_options.dbPath, error));
        return DatabaseFailed;
    }

    TerminalProgress progress;
    data.setProgressReporter(&progress);
    struct Detach
    {
        DataProcess &data;
        ~Detach() { data.setProgressReporter(nullptr); }
    } detach{data};
    const auto databaseFailed = [&progress] {
        printTo(stderr, QStringLiteral("quenmark-report: database error: %1\n").arg(progress.lastFailure()));
        return DatabaseFailed;
    };

    if (!data.insertData())
        return databaseFailed();
    // The same rows and the same text as the result windows save, as UTF-8.
    const auto tableText = [&data](int mode, QByteArray *text) {
        QVector<QStringList> *rows = data.aggregate(mode);
        if (!rows)
            return false;
        *text = TableText::formatRowsUtf8(*rows);
        rows->clear();
        return true;
    };
    QByteArray detail;
    QByteArray summary;
    if ((!m_options.detailPath.isEmpty() || !m_options.allPath.isEmpty()) && !tableText(1, &detail))
        return databaseFailed();
    if ((!m_options.summaryPath.isEmpty() || !m_options.allPath.isEmpty()) && !tableText(2, &summary))
        return databaseFailed();

    // Writes the pieces one after the other; --all is TableText::combine() of the
    // two texts, in bytes.
    const auto writeText = [this](const QString &path, std::initializer_list<QByteArrayView> pieces) {
        return path.isEmpty() || writeOutput(path, [pieces](QIODevice &out) {
                   for (QByteArrayView piece : pieces) {
                       if (out.write(piece.data(), piece.size()) != piece.size())
                           return false;
                   }
                   return true;
               });
    };
    if (!writeText(m_options.detailPath, {detail}) || !writeText(m_options.summaryPath, {summary}) ||
        !writeText(m_options.allPath, {detail, "\n", summary}))
        return OutputFailed;
    return Done;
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
        printTo(stderr,
                QStringLiteral("quenmark-report: cannot write %1: %2\n").arg(path, out.errorString()));
        out.cancelWriting();
        return false;
    }
    return true;
}

// One line per hit: the item's name and the six cells of the main window's hit
// table, positions from 1.
bool ReportCommand::writeHits(DataProcess &data, QIODevice &out)
{
    if (out.write(hitsHeader) < 0)
        return false;
    QString lines;
    for (int index = 0; index < data.itemCount(); ++index) {
        SequenceItem *item = data.createItem(index);
        for (const SequonHit *hit : item->hits()) {
            lines += hit->upperItemName();
            lines += u'\t';
            lines += QString::number(hit->indexNo());
            lines += u'\t';
            lines += QString::number(hit->prefixPos() + 1);
            lines += u'\t';
            lines += QString::number(hit->suffixPos() + 1);
            lines += u'\t';
            lines += hit->tag();
            lines += u'\t';
            lines += QString::number(hit->tagPos() + 1);
            lines += u'\t';
            lines += hit->truncation();
            lines += u'\n';
        }
        data.releaseItem(item);
        if (lines.size() >= 1 << 16 || index + 1 == data.itemCount()) {
            if (out.write(lines.toUtf8()) < 0)
                return false;
            lines.clear();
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
