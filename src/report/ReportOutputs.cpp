/*
 * Builds one table of the batch command's options, outputs and settings alike, and derives from it
 * the option lookups, the order of outputs on standard output, the check for pictures, the --help
 * text and two man page fragments. Each output row is made by output() or picture(), each setting
 * by setting() or numberingSetting(). reportOptionTable() keeps the rows in a function-local
 * static, so every caller reads the same rows, and outputOption() and standardOutputOrder() search
 * them. reportUsage() walks the rows section by section using shownName() and wrapped(), while
 * manSynopsis() and manStandardOutput() write the same facts as roff, with dashes escaped by
 * roffDashes().
 */
#include "ReportOutputs.h"

#include <algorithm>

namespace {

// Equal to the -1 default of ReportOption::standardOutputOrder, so a setting row also carries it;
// the helpers below therefore test isOutput as well before treating a row as an output kept off
// standard output.
constexpr int notOnStandardOutput = -1;

// The name and value name are converted from Latin-1 and the help from UTF-8. `order` is the row's
// place among the outputs written to standard output; an output that cannot go there passes
// notOnStandardOutput, as --structure and --db do.
ReportOption output(Output output, const char *name, const char *valueName, Product product, int order,
                    const char *help)
{
    ReportOption option;
    option.name = QString::fromLatin1(name);
    option.valueName = QString::fromLatin1(valueName);
    option.help = QString::fromUtf8(help);
    option.isOutput = true;
    option.output = output;
    option.product = product;
    option.standardOutputOrder = order;
    return option;
}

// A picture file: never standard output.
ReportOption picture(Output which, const char *name, const char *valueName, Product product, const char *help)
{
    // drawsPicture is what argumentsDrawPicture() looks for, so asking for --chart or
    // --counts-chart is what makes the program need QApplication.
    ReportOption option = output(which, name, valueName, product, notOnStandardOutput, help);
    option.drawsPicture = true;
    return option;
}

// isOutput stays false. usedBy names the outputs at least one of which must be asked for when this
// setting is given; an empty list, as for help, version and most numbering settings, lets it stand
// alone.
ReportOption setting(const char *name, const char *valueName, std::vector<Output> usedBy, const char *help)
{
    ReportOption option;
    option.name = QString::fromLatin1(name);
    option.valueName = QString::fromLatin1(valueName);
    option.help = QString::fromUtf8(help);
    option.usedBy = std::move(usedBy);
    return option;
}

ReportOption numberingSetting(const char *name, const char *valueName, std::vector<Output> usedBy,
                              const char *help)
{
    ReportOption option = setting(name, valueName, std::move(usedBy), help);
    // The section is the only difference from setting(): these rows are listed under the site
    // numbering heading of --help.
    option.section = HelpSection::Numbering;
    return option;
}

// The width of --help's name column and of its lines.
constexpr int helpIndent = 15;
// Only text run through wrapped() (the synopsis and the sentences on standard output) is held to
// this width; the help texts of the rows keep the line breaks written into the table.
constexpr int helpWidth = 78;

// "-h, --help" for help, else "--name VALUE".
QString shownName(const ReportOption &option)
{
    // help is the only row shown with a short form. For example "structure-map" with "FILE" is
    // shown as "--structure-map FILE", while a switch such as "aligned" is shown as just
    // "--aligned".
    QString shown =
        option.name == u"help" ? QStringLiteral("-h, --help") : QStringLiteral("--") + option.name;
    if (!option.valueName.isEmpty())
        shown += u' ' + option.valueName;
    return shown;
}

// Words wrapped into lines of at most `width` characters, the first after `first`,
// the others after `indent`.
QString wrapped(const QStringList &words, const QString &first, const QString &indent, int width)
{
    QString text = first;
    // lineStart is the index where the current line begins, so text.size() - lineStart is that
    // line's length, indent included.
    qsizetype lineStart = 0;
    // With an empty `first` the first word is written without a leading space.
    bool lineEmpty = first.isEmpty();
    for (const QString &word : words) {
        // A word joins the line while its length plus one space fits. With width 78, a
        // 70-character line takes a 7-character word (78) but sends an 8-character word to the
        // next line. A word longer than `width` still goes out, alone on its line, because an
        // empty line never breaks.
        if (!lineEmpty && text.size() - lineStart + 1 + word.size() > width) {
            text += u'\n';
            lineStart = text.size();
            text += indent;
            lineEmpty = true;
        }
        if (!lineEmpty)
            text += u' ';
        text += word;
        lineEmpty = false;
    }
    // The result always ends with a newline, even when there are no words.
    return text + u'\n';
}

QStringList standardOutputNames()
{
    QStringList names;
    // The names come back without dashes, as in "hits, sites, by-year".
    for (const Output output : standardOutputOrder())
        names << outputOption(output).name;
    return names;
}

QStringList notOnStandardOutputNames()
{
    QStringList names;
    for (const ReportOption &option : reportOptionTable()) {
        // These are taken in table order, with dashes: --chart, --structure, --counts-chart and
        // --db.
        if (option.isOutput && option.standardOutputOrder == notOnStandardOutput)
            names << QStringLiteral("--") + option.name;
    }
    return names;
}

QString roffDashes(QString text)
{
    // In roff a bare '-' may print as a hyphen; "\-" prints a minus, so "--by-year" becomes
    // "\-\-by\-year".
    return text.replace(u'-', QStringLiteral("\\-"));
}

} // namespace

const std::vector<ReportOption> &reportOptionTable()
{
    // The rows are in --help's order, which the man synopsis also follows. The number after each
    // output's Product is its place on standard output; those numbers run 0 to 13 with no repeats.
    // Each '\n' inside a help string ends one printed help line.
    static const std::vector<ReportOption> table{
        output(Output::Hits, "hits", "OUT", Product::Hits, 0,
               "one line per hit of every item, in file order: item, no,\n"
               "from, to, sequon, position, peptide (positions from 1)"),
        output(Output::Detail, "detail", "OUT", Product::ResultTables, 11,
               "the detail table (one row per peptide at a site, with the\n"
               "strains that carry it), as the detail window saves it"),
        output(Output::Summary, "summary", "OUT", Product::ResultTables, 12,
               "the summary table (one row per site, with its peptides), as\n"
               "the summary window saves it"),
        output(Output::All, "all", "OUT", Product::ResultTables, 13,
               "both tables, as the split window saves them"),
        output(Output::Sites, "sites", "OUT", Product::SiteTable, 1,
               "one line per site where any item has a sequon: site, sequons,\n"
               "hits, covered, percent_sequons, percent_covered, peptides,\n"
               "unknown (items with X or B where the sequon would be: they\n"
               "leave it undecided and count as not covering the site)"),
        picture(Output::Chart, "chart", "OUT.svg|OUT.png", Product::SiteTable,
                "the conservation chart: a bar per site carried by at least 1%\n"
                "of the items, the percent of items with a sequon there and of\n"
                "the items covering it; SVG or PNG as the file name ends"),
        output(Output::Structure, "structure", "OUT.pml|OUT.defattr", Product::SiteTable, notOnStandardOutput,
               "colours for a 3D structure: each site's residue gets the\n"
               "percent of the items covering the site that have a sequon\n"
               "there (percent_covered of --sites), white at 0 to red at 100.\n"
               "OUT.pml is a PyMOL script (B-factors, sites of at least 50% as\n"
               "sticks); OUT.defattr a ChimeraX residue attribute file\n"
               "(sequon_percent), with OUT.cxc beside it that opens it and\n"
               "colours by it. A site is the residue of its number on chain A\n"
               "(158a is residue 158A) unless --structure-map says otherwise"),
        setting("structure-map", "FILE", {Output::Structure},
                "the chain and residue of the sites of --structure, a line\n"
                "each: first site, last site, chain (one letter or digit),\n"
                "offset, tab-separated, sites as the tables write them; blank\n"
                "lines and lines starting with # are skipped. A site in a range\n"
                "(first <= site <= last in site order; the first range that\n"
                "holds it counts) is residue (its number - offset) of that\n"
                "chain; a site outside every range is left out"),
        output(Output::ByYear, "by-year", "OUT", Product::YearTable, 2,
               "one line per site (as --sites) and collection year: site, year,\n"
               "strains, covered, sequons, percent (sequons / covered * 100);\n"
               "items without a year are counted as \"unknown\", last"),
        output(Output::GainLoss, "gain-loss", "OUT", Product::GainLoss, 7,
               "one line per item: the sites it has and the reference lacks\n"
               "(gained), the reference's sites it covers and lacks (lost),\n"
               "the reference's sites it does not cover, and those it leaves\n"
               "undecided with X or B (unknown); needs --reference"),
        output(Output::Strains, "strains", "OUT", Product::StrainProfile, 8,
               "one line per item, in file order, keyed by its name as a tree\n"
               "names its tip (without '>'): strain, year (empty when\n"
               "unknown), sequons, sites (their labels in site order), holes\n"
               "(the conserved sites it covers and lacks), then gained and\n"
               "lost (counts of --gain-loss) with --reference, then a column\n"
               "per region of --regions: how many of its sequons lie there"),
        setting("hole-percent", "P", {Output::Strains},
                "a site is conserved for the holes of --strains when at least P\n"
                "percent of the items covering it have a sequon there (above 0,\n"
                "at most 100; 90 by default)"),
        output(Output::Itol, "itol", "OUT", Product::SiteTable, 9,
               "a binary dataset for tree viewers (DATASET_BINARY, tab\n"
               "separated) of the sites carried by at least 1% of the items:\n"
               "per item, 1 where it has a sequon, 0 where it covers the site\n"
               "without one, -1 where it does not cover it or leaves it\n"
               "undecided"),
        output(Output::CountsByYear, "counts-by-year", "OUT", Product::CountsByYear, 10,
               "sequons per item, year by year: region, year, strains, mean,\n"
               "median, min, max; first for all items and all their sequons\n"
               "(region all), then for each region of --regions, counting only\n"
               "the items that cover the whole region (its first and last\n"
               "site). Years ascend, unknown last; a year without items has 0\n"
               "strains and empty numbers"),
        picture(Output::CountsChart, "counts-chart", "OUT.svg|OUT.png", Product::CountsByYear,
                "the chart of --counts-by-year: per region (and all) the mean\n"
                "sequons per item by year with the range from fewest to most;\n"
                "years with fewer than 10 items hatched, items of unknown year\n"
                "left out"),
        output(Output::Peptides, "peptides", "OUT", Product::PeptideTable, 3,
               "one line per site, missed cleavages and peptide of --enzyme:\n"
               "site, enzyme, missed, peptide, length, sequons, strains,\n"
               "percent_covered, mass, mz2, mz3, mz4, detectable (5-40\n"
               "residues with a mass); monoisotopic, C carbamidomethylated"),
        output(Output::Glycopeptides, "glycopeptides", "OUT", Product::PeptideTable, 4,
               "the m/z of each peptide with each glycan form on its N\n"
               "(deamidated, HexNAc, Man5, Man9, HexNAc4Hex5Fuc1,\n"
               "HexNAc4Hex5NeuAc2) at charges 2 to 4"),
        output(Output::EnzymeComparison, "enzyme-comparison", "OUT", Product::EnzymeComparison, 5,
               "per site, the percent of covering items whose peptide is\n"
               "detectable with each enzyme (no missed cleavage)"),
        output(Output::BestEnzymes, "best-enzymes", "OUT", Product::EnzymeComparison, 6,
               "the best enzyme and the best pair of enzymes, as the Enzyme\n"
               "Comparison window finds them: the most sites reached (a site\n"
               "is reached where the percent of --enzyme-comparison, to one\n"
               "decimal, is at least --reached-in), ties to the higher mean\n"
               "percent. One line per site kept, in site order: site, covered,\n"
               "percent_sequons, enzyme, enzyme_percent, enzyme_reaches,\n"
               "pair, pair_percent, pair_reaches (yes or no)"),
        setting("sequons-in", "PERCENT", {Output::BestEnzymes},
                "the sites --best-enzymes keeps: those with a sequon in at\n"
                "least PERCENT of the items (0 to 100, to one decimal; 1 by\n"
                "default)"),
        setting("reached-in", "PERCENT", {Output::BestEnzymes},
                "the percent of covering items that reaching a site takes for\n"
                "--best-enzymes (0 to 100, to one decimal; 90 by default)"),
        setting("enzyme", "NAME", {Output::Peptides, Output::Glycopeptides},
                "the enzyme of --peptides and --glycopeptides:\n"
                "trypsin-as-specified (the default, the tables' rule), trypsin,\n"
                "trypsin/p, lys-c, arg-c, glu-c, asp-n, chymotrypsin,\n"
                "trypsin+glu-c; the other tables keep their tryptic peptides"),
        setting("missed", "M", {Output::Peptides, Output::Glycopeptides},
                "missed cleavages of --peptides and --glycopeptides, 0 (the\n"
                "default) to 2"),
        setting("no-carbamidomethyl", "", {Output::Peptides, Output::Glycopeptides},
                "masses of --peptides and --glycopeptides with C as it is\n"
                "(--enzyme, --missed and --no-carbamidomethyl need one of them)"),
        output(Output::Db, "db", "PATH", Product::Hits, notOnStandardOutput,
               "also write the hit table (tempTable, as the window stores it)\n"
               "into the SQLite file PATH; without it no database is written.\n"
               "A new PATH appears only once whole; an existing database is\n"
               "written in one transaction and keeps its other tables"),
        setting("help", "", {}, "show this text"),
        setting("version", "", {}, "show the version"),
        numberingSetting("aligned", "", {},
                         "FILE is a multiple alignment (every item of one length, gaps\n"
                         "'-' or '.'): gaps are removed before scanning and a site is\n"
                         "the alignment column of the N"),
        numberingSetting("reference", "NAME_OR_FILE", {},
                         "number sites on a reference: the item of that name (with or\n"
                         "without its '>'), else the first sequence of that FASTA file\n"
                         "(only a file when FILE is -).\n"
                         "Without --aligned every item is aligned to it (semi-global,\n"
                         "BLOSUM62, gap open 11, extend 1); insertions get letters\n"
                         "after the number of the residue before them: 158a, 158b"),
        numberingSetting("numbering-start", "K", {},
                         "reference residue K is number 1; those before it are -1, -2,\n"
                         "... (no 0); K may not lie past the reference's last residue"),
        numberingSetting(
            "regions", "FILE",
            {Output::Sites, Output::Strains, Output::CountsByYear, Output::CountsChart, Output::Chart},
            "named stretches of the protein, a line each: name, first site,\n"
            "last site, tab-separated, sites as the tables write them (131,\n"
            "158a, -3); blank lines and lines starting with # are skipped.\n"
            "--sites then ends with a column regions: the names of the\n"
            "regions each site lies in (first <= site <= last in site\n"
            "order), comma-separated, in the file's order; --strains and\n"
            "--counts-by-year count the sequons in each region; --chart\n"
            "and --counts-chart draw them"),
    };
    // The vector lives until the program ends, so the references and pointers that outputOption()
    // and standardOutputOrder() take into it stay valid.
    return table;
}

QString listedNames(const QStringList &names, const QString &lastJoin)
{
    // No names gives an empty string; one name gives that name alone.
    if (names.size() < 2)
        return names.join(QString());
    // For example, {"--chart", "--structure", "--counts-chart", "--db"} with " and " gives
    // "--chart, --structure, --counts-chart and --db".
    return names.sliced(0, names.size() - 1).join(QStringLiteral(", ")) + lastJoin + names.constLast();
}

const ReportOption &outputOption(Output output)
{
    const std::vector<ReportOption> &table = reportOptionTable();
    // The result of find_if is dereferenced without a check, so every Output value must have an
    // output row in the table.
    return *std::find_if(table.begin(), table.end(), [output](const ReportOption &option) {
        return option.isOutput && option.output == output;
    });
}

std::vector<Output> standardOutputOrder()
{
    std::vector<const ReportOption *> outputs;
    for (const ReportOption &option : reportOptionTable()) {
        if (option.isOutput && option.standardOutputOrder != notOnStandardOutput)
            outputs.push_back(&option);
    }
    // The order numbers are distinct, so this sort gives one fixed result: hits, sites, by-year,
    // peptides, glycopeptides, enzyme-comparison, best-enzymes, gain-loss, strains, itol,
    // counts-by-year, detail, summary, all.
    std::sort(outputs.begin(), outputs.end(), [](const ReportOption *a, const ReportOption *b) {
        return a->standardOutputOrder < b->standardOutputOrder;
    });
    std::vector<Output> order;
    for (const ReportOption *option : outputs)
        order.push_back(option->output);
    return order;
}

bool argumentsDrawPicture(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        for (const ReportOption &option : reportOptionTable()) {
            // This is a prefix test on every argument, values included. "--chart=out.svg" and
            // "-counts-chart" both count, and so does any argument that merely begins with such a
            // name.
            if (option.drawsPicture && (argument.startsWith(QStringLiteral("--") + option.name) ||
                                        argument.startsWith(u'-' + option.name)))
                return true;
        }
    }
    return false;
}

QString reportUsage()
{
    // The synopsis begins with FILE, then lists every option except help and version, each in
    // brackets as shownName() writes it.
    QStringList synopsis{QStringLiteral("FILE")};
    for (const ReportOption &option : reportOptionTable()) {
        if (option.name != u"help" && option.name != u"version")
            synopsis << u'[' + shownName(option) + u']';
    }
    // The continuation indent is 22 spaces, the length of "Usage: quenmark-report", so later lines
    // of the synopsis sit under the words that follow that head.
    QString text = wrapped(synopsis, QStringLiteral("Usage: quenmark-report"), QString(22, u' '), helpWidth);
    text += QStringLiteral("\n"
                           "Reads the FASTA file FILE, finds the N-linked glycosylation sequons of every\n"
                           "item and writes the result tables as tab-separated text (UTF-8). FILE may be\n"
                           "- for standard input; gzip files (.gz) are read as they are. OUT is a file\n"
                           "name, or - for standard output.\n");
    // This lambda appends every row of one section, each headed by two spaces and its shown name.
    const auto section = [&text](HelpSection which) {
        for (const ReportOption &option : reportOptionTable()) {
            if (option.section != which)
                continue;
            const QString head = QStringLiteral("  ") + shownName(option);
            text += head;
            const QStringList lines = option.help.split(u'\n');
            // A head shorter than helpIndent takes the first help line beside it, padded out to
            // column 15: "  --hits OUT" is 12 characters, so 3 spaces follow it. A longer head,
            // such as "  --structure-map FILE" at 22 characters, starts every help line on a new
            // line indented 15.
            const bool beside = head.size() < helpIndent;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i == 0 && beside)
                    text += QString(helpIndent - head.size(), u' ');
                else
                    text += u'\n' + QString(helpIndent, u' ');
                text += lines.at(i);
            }
            text += u'\n';
        }
    };
    text += QStringLiteral("\nOptions:\n");
    section(HelpSection::Options);
    text += QStringLiteral("\nSite numbering (by default a site is the position of the sequon's N):\n");
    section(HelpSection::Numbering);
    text += QStringLiteral("\n"
                           "A collection year is read from each header: first a date field standing alone\n"
                           "between '|' or blanks (2024-04-29, 2024-04, 2024, 1998/12/28, 2005/03/,\n"
                           "2005//), else the year that ends the first influenza-style strain name\n"
                           "(A/Brisbane/10/2007, B/Victoria/2/87: two-digit years up to this year's are\n"
                           "20YY, the others 19YY).\n"
                           "\n");
    // The sentence is built from the rows, so adding or moving an output changes it without any
    // edit here. The first list carries dashes and the second does not.
    const QString together =
        QStringLiteral("Several outputs may be given in one run, each to a file of its own: no two "
                       "may name the same file, nor FILE or the reference file. Any but %1 may go to "
                       "standard output; those follow each other whole, in this order: %2.")
            .arg(listedNames(notOnStandardOutputNames(), QStringLiteral(" and ")),
                 standardOutputNames().join(QStringLiteral(", ")));
    // The sentence is split on single spaces and wrapped to 78 columns with no indent.
    text += wrapped(together.split(u' '), QString(), QString(), helpWidth);
    text += QStringLiteral("\n"
                           "Warnings on standard error, as the window gives them, leave the run going:\n"
                           "FILE has no header and looks like other text, items hold no residues, lower\n"
                           "case hides sequons.\n"
                           "\n"
                           "Exit codes: 0 done; 1 an output file could not be written, or the database\n"
                           "could not be opened or failed; 2 wrong usage (one line on standard error says\n"
                           "what is wrong) or FILE could not be read; 3 FILE holds no item.\n");
    return text;
}

// In each .RB line the brackets are roman and the option name bold. For a valued option a second
// .IR line puts the value in italics before the closing bracket.
QString manSynopsis()
{
    QString text;
    for (const ReportOption &option : reportOptionTable()) {
        if (option.name == u"help" || option.name == u"version")
            continue;
        const QString name = roffDashes(QStringLiteral("--") + option.name);
        if (option.valueName.isEmpty()) {
            text += QStringLiteral(".RB [ %1 ]\n").arg(name);
            continue;
        }
        // Spaces split roff arguments, so "OUT.svg|OUT.png" becomes "OUT.svg | OUT.png", and .IR
        // alternates italic and roman: both file names italic, the bar and the bracket roman.
        text += QStringLiteral(".RB [ %1\n.IR %2 ]\n")
                    .arg(name, option.valueName.split(u'|').join(QStringLiteral(" | ")));
    }
    return text;
}

QString manStandardOutput()
{
    // Each name becomes a bold line, for example ".B \-\-chart".
    QStringList notThere = notOnStandardOutputNames();
    for (QString &name : notThere)
        name = QStringLiteral(".B ") + roffDashes(name);
    // roff: a list item per line, the commas after the names.
    QString text = QStringLiteral("Any of them but\n");
    for (qsizetype i = 0; i < notThere.size(); ++i) {
        QString line = notThere.at(i);
        // Every name except the last two is rewritten from ".B name" to ".BR name ,": mid(3) drops
        // ".B " so the comma can follow the name in roman. With the four names today, --chart and
        // --structure get commas, "and" follows --counts-chart, and --db ends the list.
        if (i + 2 < notThere.size())
            line = QStringLiteral(".BR ") + line.mid(3) + QStringLiteral(" ,");
        text += line + u'\n';
        // With a single name this never fires, so no "and" is written.
        if (i + 2 == notThere.size())
            text += QStringLiteral("and\n");
    }
    // The order names carry no leading dashes, but their hyphens are still escaped, as in
    // "by\-year" and "gain\-loss".
    const QString order = roffDashes(standardOutputNames().join(QStringLiteral(", ")));
    text +=
        wrapped(QStringLiteral("may go to standard output; those follow each other whole, in this order: %1.")
                    .arg(order)
                    .split(u' '),
                QString(), QString(), helpWidth);
    return text;
}
