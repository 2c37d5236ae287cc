/*
 * Turns the batch command's arguments into ReportOptions and refuses any combination it cannot
 * run. parseReportArguments builds one parser option from each row of reportOptionTable(), then
 * reads the FASTA file, the output paths, the settings and the rules that tie options together, in
 * that order, and ends with outputsApart. The first failure fills *error and stops the parse.
 * singleValue, percentValue and wholeValue share one rule: an option not given leaves the preset
 * value untouched. wants, keepsSites and keepsHits walk the same table to tell the scan what to
 * keep.
 */
#include "ReportOptions.h"

#include "Enzyme.h"
#include "QuenmarkVersion.h"
#include "SiteTable.h"
#include "StructureColours.h"

#include <QCommandLineParser>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <climits>
#include <map>

namespace {

// The value of an option that may be given once, with a non-empty value: what
// `needs` says.
bool singleValue(const QCommandLineParser &parser, const QCommandLineOption &option, QString *value,
                 QString *error, const QString &needs = QStringLiteral("a value"))
{
    // values() gives one entry per occurrence, so "--x a --x b" yields two; an option not given
    // yields an empty list, and value(0) then gives an empty string, which callers read as unset.
    const QStringList values = parser.values(option);
    const QString name = QStringLiteral("--") + option.names().constFirst();
    if (values.size() > 1) {
        *error = QStringLiteral("%1 is given more than once").arg(name);
        return false;
    }
    *value = values.value(0);
    // A value given but empty, as in "--x=", is refused, unlike an option not given at all.
    if (values.size() == 1 && value->isEmpty()) {
        *error = QStringLiteral("%1 needs %2").arg(name, needs);
        return false;
    }
    return true;
}

// A percent option of --best-enzymes, 0 to 100, kept to one decimal as the
// window's boxes keep it; unset leaves *value as it is.
bool percentValue(const QCommandLineParser &parser, const QCommandLineOption &option, double *value,
                  QString *error)
{
    QString text;
    if (!singleValue(parser, option, &text, error))
        return false;
    if (text.isEmpty())
        return true;
    bool number = false;
    const double percent = text.toDouble(&number);
    // The range test is negated as a whole, so a value that fails both comparisons, as NaN does,
    // is refused as well.
    if (!number || !(percent >= 0 && percent <= 100)) {
        *error = QStringLiteral("--%1 needs a percent from 0 to 100").arg(option.names().constFirst());
        return false;
    }
    *value = shownPercent(percent);
    return true;
}

// An option the parser does not know, as it was typed ("-foo", "--foo=1" as
// "--foo"); name is the parser's, without dashes.
QString asTyped(const QString &name, const QStringList &arguments)
{
    // Index 0 is skipped because the parser takes the first argument as the program's name; "--"
    // ends the options, so nothing after it is searched.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--")
            break;
        // Cuts at '=' and counts at most two dashes: "--foo=1" gives "--foo" and "-foo" gives
        // "-foo". "---foo" leaves "-foo" after two dashes, matches nothing and falls back to
        // "--foo".
        const QString option = argument.section(u'=', 0, 0);
        qsizetype dashes = 0;
        while (dashes < 2 && dashes < option.size() && option.at(dashes) == u'-')
            ++dashes;
        if (dashes > 0 && QStringView(option).sliced(dashes) == name)
            return option;
    }
    return QStringLiteral("--") + name;
}

// What the parser found wrong, in this command's words: lower case, no full stop.
QString parserError(const QCommandLineParser &parser, const QStringList &arguments)
{
    QStringList unknown;
    for (const QString &name : parser.unknownOptionNames())
        unknown << QStringLiteral("'%1'").arg(asTyped(name, arguments));
    // Unknown options are told first and alone, even when the parser has other errors; otherwise
    // its own text is reworded, e.g. "Missing value after '--x'." becomes "missing value after
    // '--x'".
    if (!unknown.isEmpty())
        return (unknown.size() == 1 ? QStringLiteral("unknown option %1")
                                    : QStringLiteral("unknown options %1"))
            .arg(unknown.join(QStringLiteral(", ")));
    QString text = parser.errorText();
    if (text.endsWith(u'.'))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

// Where a path leads, so that two names of one file compare equal: the file itself
// when it exists, else the name in its folder.
QString fileKey(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath resolves links and "..", so "a/../out.tsv" and "out.tsv" give one key. A
    // file not yet made takes its folder's canonical path instead; when the folder is missing too,
    // canonicalPath is empty and the cleaned absolute path is used.
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + u'/' + info.fileName();
}

// Whether a path names a character device (/dev/null, a terminal): it takes any
// number of outputs, one after another, as standard output does.
bool isCharacterDevice(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Two outputs given one file would leave only the one written last, and an output
// naming a file read would replace it. Standard output and character devices take
// any number of outputs: each is written whole, one after another. An output that
// cannot go to standard output (--db) takes "-" as a file's name.
bool outputsApart(const ReportOptions &options, QString *error)
{
    struct Named
    {
        QString option;
        QString path;
        QString key;
    };
    QList<Named> read;
    const auto addRead = [&read](const QString &what, const QString &path) {
        read.append({what, path, fileKey(path)});
    };
    // Standard input is no file, so nothing written can clash with it.
    if (options.inputFile != u"-")
        addRead(QStringLiteral("the FASTA file read"), options.inputFile);
    // Only a reference that is a file is guarded; any other value is not looked up as a path.
    if (!options.reference.isEmpty() && QFileInfo(options.reference).isFile())
        addRead(QStringLiteral("the reference file read"), options.reference);
    if (!options.regionsPath.isEmpty())
        addRead(QStringLiteral("the regions file read"), options.regionsPath);
    if (!options.structureMapPath.isEmpty())
        addRead(QStringLiteral("the structure map read"), options.structureMapPath);
    QList<Named> written;
    const auto addWritten = [&](const ReportOption &option, const QString &path) {
        // Unset outputs, "-" for outputs that may go to standard output, and character devices are
        // never compared. For an output without a standard output order, such as --db, "-" goes on
        // and is compared as a file's name.
        if (path.isEmpty() || (path == u"-" && option.standardOutputOrder >= 0) || isCharacterDevice(path))
            return true;
        const Named output{QStringLiteral("--") + option.name, path, fileKey(path)};
        // Files read are checked before earlier outputs, so an output naming both is reported as
        // naming the file read.
        for (const Named &file : read) {
            if (file.key == output.key) {
                *error = QStringLiteral("%1 names %2, %3").arg(output.option, file.option, file.path);
                return false;
            }
        }
        for (const Named &earlier : written) {
            if (earlier.key == output.key) {
                *error = QStringLiteral("%1 and %2 name the same file, %3")
                             .arg(earlier.option, output.option, earlier.path);
                return false;
            }
        }
        written.append(output);
        return true;
    };
    for (const ReportOption &option : reportOptionTable()) {
        if (!option.isOutput)
            continue;
        if (!addWritten(option, options.path(option.output)))
            return false;
        // An attribute file comes with a command file beside it.
        const QString &structure = options.path(Output::Structure);
        // The ChimeraX command file is checked as a second output under --structure, so a clash
        // with it is reported under that name.
        if (option.output == Output::Structure &&
            StructureColours::formatOf(structure) == StructureColours::Format::ChimeraX &&
            !addWritten(option, StructureColours::commandsPathOf(structure)))
            return false;
    }
    return true;
}

// Checks a whole number option's value against [least, most]; unset leaves *value
// as it is.
bool wholeValue(const QCommandLineParser &parser, const QCommandLineOption &option, int least, int most,
                const QString &mistake, int *value, QString *error)
{
    QString text;
    if (!singleValue(parser, option, &text, error))
        return false;
    if (text.isEmpty())
        return true;
    bool number = false;
    *value = text.toInt(&number);
    // toInt gives false for any text that is not a whole number or does not fit an int.
    if (!number || *value < least || *value > most) {
        *error = mistake;
        return false;
    }
    return true;
}

} // namespace

QString reportVersion()
{
    return QStringLiteral("quenmark-report " QUENMARK_VERSION "\n");
}

bool ReportOptions::wants(Product product) const
{
    for (const ReportOption &option : reportOptionTable()) {
        // True as soon as any output of that product is asked for.
        if (option.isOutput && option.product == product && wants(option.output))
            return true;
    }
    return false;
}

bool ReportOptions::hasOutput() const
{
    for (const QString &output : paths) {
        if (!output.isEmpty())
            return true;
    }
    return false;
}

bool ReportOptions::keepsSites() const
{
    for (const ReportOption &option : reportOptionTable()) {
        // Relies on the order of Product: every product declared from SiteTable on needs the sites
        // kept.
        if (option.isOutput && wants(option.output) && option.product >= Product::SiteTable)
            return true;
    }
    return false;
}

bool ReportOptions::keepsHits() const
{
    // The peptide outputs are written from the sites alone.
    for (const ReportOption &option : reportOptionTable()) {
        // Any wanted output other than the peptide table and the enzyme comparison needs the hits
        // kept.
        if (option.isOutput && wants(option.output) && option.product != Product::PeptideTable &&
            option.product != Product::EnzymeComparison)
            return true;
    }
    return false;
}

ParseOutcome parseReportArguments(const QStringList &arguments, ReportOptions *options, QString *error)
{
    QCommandLineParser parser;
    // Reads "-foo" as the long option "--foo" rather than as -f -o -o, which is why asTyped also
    // accepts a single dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    std::map<QString, QCommandLineOption> byName;
    for (const ReportOption &row : reportOptionTable()) {
        const QStringList names =
            row.name == u"help" ? QStringList{QStringLiteral("h"), row.name} : QStringList{row.name};
        QCommandLineOption option(names);
        if (!row.valueName.isEmpty())
            option.setValueName(row.valueName);
        parser.addOption(option);
        // byName keeps each option for the lookups below; named() uses at(), which throws if a
        // name is not in the table.
        byName.emplace(row.name, option);
    }
    const auto named = [&byName](const char *name) -> const QCommandLineOption & {
        return byName.at(QString::fromLatin1(name));
    };
    // parse() reports errors rather than exiting, so the message can be reworded and the exit code
    // chosen by the caller.
    if (!parser.parse(arguments)) {
        *error = parserError(parser, arguments);
        return ParseOutcome::Error;
    }
    // Help and version are answered before the FASTA file is asked for, so "--help" alone
    // succeeds.
    if (parser.isSet(named("help")))
        return ParseOutcome::Help;
    if (parser.isSet(named("version")))
        return ParseOutcome::Version;

    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        *error = QStringLiteral("no FASTA file given");
        return ParseOutcome::Error;
    }
    if (files.size() > 1) {
        *error = QStringLiteral("only one FASTA file can be read at a time");
        return ParseOutcome::Error;
    }
    options->inputFile = files.first();

    for (const ReportOption &row : reportOptionTable()) {
        if (!row.isOutput)
            continue;
        QString &path = options->path(row.output);
        // The wording of an empty value's error tells whether "-" is allowed for this output.
        const QString needs =
            row.standardOutputOrder >= 0 ? QStringLiteral("a file name or -") : QStringLiteral("a value");
        if (!singleValue(parser, byName.at(row.name), &path, error, needs))
            return ParseOutcome::Error;
        // The suffix is matched without regard to case, so "chart.SVG" is accepted.
        if (row.drawsPicture && !path.isEmpty() &&
            !path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) &&
            !path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            *error = QStringLiteral("--%1 needs a file name ending in .svg or .png").arg(row.name);
            return ParseOutcome::Error;
        }
    }
    if (!singleValue(parser, named("regions"), &options->regionsPath, error) ||
        !singleValue(parser, named("structure-map"), &options->structureMapPath, error) ||
        !percentValue(parser, named("sequons-in"), &options->sequonsIn, error) ||
        !percentValue(parser, named("reached-in"), &options->reachedIn, error) ||
        !singleValue(parser, named("reference"), &options->reference, error))
        return ParseOutcome::Error;
    options->aligned = parser.isSet(named("aligned"));
    const QString &structure = options->path(Output::Structure);
    // formatOf gives no format for any suffix other than the two named below.
    if (!structure.isEmpty() && !StructureColours::formatOf(structure)) {
        *error =
            QStringLiteral("--structure needs a file name ending in .pml (PyMOL) or .defattr (ChimeraX)");
        return ParseOutcome::Error;
    }
    QString enzyme;
    if (!singleValue(parser, named("enzyme"), &enzyme, error))
        return ParseOutcome::Error;
    if (!enzyme.isEmpty()) {
        if (!enzymeNamed(enzyme)) {
            QStringList names;
            for (const Enzyme &known : enzymes())
                names << known.name;
            *error =
                QStringLiteral("unknown enzyme %1: one of %2").arg(enzyme, names.join(QStringLiteral(", ")));
            return ParseOutcome::Error;
        }
        // The name is stored as the enzyme table gives it, not as typed.
        options->enzyme = enzymeNamed(enzyme)->name;
    }
    if (!wholeValue(parser, named("missed"), 0, 2, QStringLiteral("--missed needs 0, 1 or 2"),
                    &options->missed, error))
        return ParseOutcome::Error;
    options->carbamidomethyl = !parser.isSet(named("no-carbamidomethyl"));
    // Checked only once the outputs are read, since wants() reads the paths filled above.
    if (options->wants(Output::GainLoss) && options->reference.isEmpty()) {
        *error = QStringLiteral("--gain-loss needs --reference: the items are compared with the reference");
        return ParseOutcome::Error;
    }
    // Standard input is read once: no item of it can be looked up beforehand.
    if (options->inputFile == u"-" && !options->reference.isEmpty() &&
        !QFileInfo(options->reference).isFile()) {
        *error = QStringLiteral("--reference with standard input must name a FASTA file");
        return ParseOutcome::Error;
    }
    // INT_MAX as the upper bound lets every positive int through; 0 and negative values fail.
    if (!wholeValue(parser, named("numbering-start"), 1, INT_MAX,
                    QStringLiteral("--numbering-start needs a whole number of 1 or more"),
                    &options->numberingStart, error))
        return ParseOutcome::Error;
    // Checked after the value itself, so a bad value is reported before a missing --reference.
    if (parser.isSet(named("numbering-start")) && options->reference.isEmpty()) {
        *error = QStringLiteral("--numbering-start needs --reference");
        return ParseOutcome::Error;
    }
    // Every option read so far may be valid and still leave nothing to write; this refuses that
    // case.
    if (!options->hasOutput()) {
        *error = QStringLiteral("no output asked for");
        return ParseOutcome::Error;
    }
    QString holePercent;
    if (!singleValue(parser, named("hole-percent"), &holePercent, error))
        return ParseOutcome::Error;
    if (!holePercent.isEmpty()) {
        bool number = false;
        options->holePercent = holePercent.toDouble(&number);
        // The lower bound is open and the upper closed: 0 is refused and 100 is accepted; NaN
        // fails both tests.
        if (!number || !(options->holePercent > 0 && options->holePercent <= 100)) {
            *error = QStringLiteral("--hole-percent needs a percent above 0, at most 100");
            return ParseOutcome::Error;
        }
    }
    // A setting that changes nothing of what is asked for would be ignored.
    for (const ReportOption &row : reportOptionTable()) {
        // Only rows with users are checked, and only when the setting was typed; presets never
        // raise this error.
        if (row.usedBy.empty() || !parser.isSet(byName.at(row.name)))
            continue;
        QStringList users;
        bool used = false;
        for (const Output output : row.usedBy) {
            users << QStringLiteral("--") + outputOption(output).name;
            // One wanted user is enough; the error lists every user, joined with "or".
            used = used || options->wants(output);
        }
        if (!used) {
            *error =
                QStringLiteral("--%1 needs %2").arg(row.name, listedNames(users, QStringLiteral(" or ")));
            return ParseOutcome::Error;
        }
    }
    // Done last, so that a bad value is reported before a clash between paths.
    if (!outputsApart(*options, error))
        return ParseOutcome::Error;
    return ParseOutcome::Run;
}
