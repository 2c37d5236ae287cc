#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The batch command's outputs. A new output is a value here, a row in
// reportOptionTable() and a writer in ReportCommand: parsing, the checks, --help,
// the man page and the program's choice of application follow from the row.
enum class Output {
    Hits,
    Detail,
    Summary,
    All,
    Sites,
    Chart,
    Structure,
    ByYear,
    GainLoss,
    Strains,
    Itol,
    CountsByYear,
    CountsChart,
    Peptides,
    Glycopeptides,
    EnzymeComparison,
    BestEnzymes,
    Db,
};
constexpr int outputCount = int(Output::Db) + 1;

// What an output is written from: the reading that makes the hit set keeps what
// the products asked for need, and nothing more.
enum class Product {
    Hits,             // every strain's hits
    ResultTables,     // the detail and summary tables
    SiteTable,        // and what follows: every strain's sites, with its hits
    YearTable,        //
    GainLoss,         // every strain against the reference of the numbering
    StrainProfile,    //
    CountsByYear,     //
    PeptideTable,     // sites without hits, peptides of the enzyme asked for
    EnzymeComparison, // sites without hits, every enzyme's peptides
};

// Where --help lists an option.
enum class HelpSection { Options, Numbering };

// One option of the command, an output or a setting.
struct ReportOption
{
    QString name;      // without its dashes
    QString valueName; // as --help shows it; empty for a switch
    // --help's text beside or below the name, its lines as they are printed
    // (without their indent).
    QString help;
    HelpSection section = HelpSection::Options;

    // Outputs only.
    bool isOutput = false;
    Output output = Output::Hits;
    Product product = Product::Hits;
    // Its place among the outputs written to standard output, which follow each
    // other whole in this order; -1 when it cannot go there.
    int standardOutputOrder = -1;
    // Drawn with the widgets' painting (offscreen), which needs QApplication.
    bool drawsPicture = false;

    // Settings only: the outputs that use it; given without any of them it is a
    // mistake. Empty: it stands alone.
    std::vector<Output> usedBy;
};

// Every option, in --help's order (-h/--help and --version included).
const std::vector<ReportOption> &reportOptionTable();
// The row of an output.
const ReportOption &outputOption(Output output);
// The outputs that may go to standard output, in the order they are written there.
std::vector<Output> standardOutputOrder();
// Whether the arguments ask for a picture, and so for QApplication: any argument
// that starts with such an output's option, with one dash or two.
bool argumentsDrawPicture(const QStringList &arguments);

// "a", "a<lastJoin>b", "a, b<lastJoin>c": names in a sentence.
QString listedNames(const QStringList &names, const QString &lastJoin);

// The usage text of --help, made from the table.
QString reportUsage();
// The man page's synopsis lines (roff) and its sentence on standard output,
// made from the table.
QString manSynopsis();
QString manStandardOutput();
