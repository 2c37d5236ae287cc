#pragma once

#include <QString>
#include <QStringList>

// What one run of the batch command is asked to do. Each output is a path; "-"
// means standard output, an empty path that the output is not wanted.
struct ReportOptions
{
    QString inputFile;
    QString hitsPath; // --hits: one line per hit of every item

    bool hasOutput() const { return !hitsPath.isEmpty(); }
};

enum class ParseOutcome { Run, Help, Error };

// Parses the command line (arguments()[0] is the program). On Error, *error says why.
ParseOutcome parseReportArguments(const QStringList &arguments, ReportOptions *options, QString *error);

// The usage and option summary that --help prints.
QString reportUsage();
