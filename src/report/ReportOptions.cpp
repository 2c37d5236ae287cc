#include "ReportOptions.h"

#include <QCommandLineParser>

namespace {

const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
const QCommandLineOption hitsOption(QStringLiteral("hits"), QString(), QStringLiteral("OUT"));

} // namespace

QString reportUsage()
{
    return QStringLiteral("Usage: quenmark-report FILE --hits OUT\n"
                          "\n"
                          "Reads the FASTA file FILE, finds the N-linked glycosylation sequons of every\n"
                          "item and writes the result tables as tab-separated text (UTF-8). OUT is a\n"
                          "file name, or - for standard output.\n"
                          "\n"
                          "Options:\n"
                          "  --hits OUT   one line per hit of every item, in file order: item, no,\n"
                          "               from, to, sequon, position, peptide (positions from 1)\n"
                          "  -h, --help   show this text\n"
                          "\n"
                          "Exit codes: 0 done; 1 an output file could not be written; 2 wrong usage or\n"
                          "FILE could not be read; 3 FILE holds no item.\n");
}

ParseOutcome parseReportArguments(const QStringList &arguments, ReportOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(helpOption);
    parser.addOption(hitsOption);
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return ParseOutcome::Error;
    }
    if (parser.isSet(helpOption))
        return ParseOutcome::Help;

    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        *error = QStringLiteral("No FASTA file given.");
        return ParseOutcome::Error;
    }
    if (files.size() > 1) {
        *error = QStringLiteral("Only one FASTA file can be read at a time.");
        return ParseOutcome::Error;
    }
    options->inputFile = files.first();

    const QStringList hitsPaths = parser.values(hitsOption);
    if (hitsPaths.size() > 1) {
        *error = QStringLiteral("--hits is given more than once.");
        return ParseOutcome::Error;
    }
    options->hitsPath = hitsPaths.value(0);
    if (hitsPaths.size() == 1 && options->hitsPath.isEmpty()) {
        *error = QStringLiteral("--hits needs a file name or -.");
        return ParseOutcome::Error;
    }
    if (!options->hasOutput()) {
        *error = QStringLiteral("No output asked for.");
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}
