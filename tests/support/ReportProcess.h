#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the batch command as a process and keeps what it said.
struct ReportRun
{
    int exitCode = -1; // -1 when the command did not finish normally
    QByteArray out;
    QByteArray err;
};

// What a started run said, once it has ended.
inline ReportRun endedRun(QProcess &process)
{
    ReportRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline ReportRun runReport(const QStringList &arguments, const QString &workingDirectory = QString())
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(QUENMARK_REPORT_PATH), arguments);
    return endedRun(process);
}

// Runs the batch command with the bytes on its standard input, through a pipe.
inline ReportRun runReportOnInput(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral(QUENMARK_REPORT_PATH), arguments);
    if (!process.waitForStarted(60000))
        return ReportRun();
    process.write(input);
    process.closeWriteChannel();
    return endedRun(process);
}

// A warning about the input on standard error: its text, then its details indented.
inline QByteArray warningLines(const QByteArray &text, const QByteArray &details)
{
    return "quenmark-report: warning: " + text + "\n  " + details + "\n";
}
inline QByteArray lowerCaseWarningLines(const QByteArray &text)
{
    return warningLines(text, "Sequons are found in upper-case letters only: lower-case letters form none.");
}
inline QByteArray noResiduesWarningLines(const QByteArray &text)
{
    return warningLines(text,
                        "A header with no sequence lines after it gives an item without residues: it has "
                        "no sequons.");
}
