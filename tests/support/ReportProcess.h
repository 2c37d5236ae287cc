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

inline ReportRun runReport(const QStringList &arguments, const QString &workingDirectory = QString())
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(QUENMARK_REPORT_PATH), arguments);
    ReportRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
