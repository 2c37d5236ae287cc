/*
 * Runs the report command through runReport with each row's arguments. It compares standard
 * output, standard error and the exit code byte for byte with tables worked out by hand for sites
 * numbered by position, by alignment column, or against a reference item or file. initTestCase
 * writes two small FASTA files into the temporary directory before any data slot runs, so rows may
 * name them; other inputs are fixture files found through data. Successful runs exit 0, while
 * numbering failures and usage errors exit 2 with one line on standard error and nothing on
 * standard output.
 */
#include "ReportProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The batch command's site numbering, its outputs worked out by hand from the rules.

namespace {

// Listing header when sites are numbered by position only: there is no site column, as the row
// with neither --aligned nor --reference expects.
const QByteArray hitsHeader = "item\tno\tfrom\tto\tsequon\tposition\tpeptide\n";
// Header used when a site label exists, that is with --aligned or --reference; the site column
// comes last.
const QByteArray hitsHeaderWithSite = "item\tno\tfrom\tto\tsequon\tposition\tpeptide\tsite\n";
// percent_sequons divides sequons by all items, and percent_covered divides them by the items long
// enough to reach the site.
const QByteArray sitesHeader =
    "site\tsequons\thits\tcovered\tpercent_sequons\tpercent_covered\tpeptides\tunknown\n";
// The item ">lower" of reference-strains.fa, and the empty s5 of the plain file.
const QByteArray lowerCaseInStrains =
    lowerCaseWarningLines("1 of 7 items holds lower-case residues that would form sequons in upper case.");
// The plain file written by initTestCase has six items, and its last, s5, has no residues, so rows
// on that file expect this warning.
const QByteArray emptyLastItem = noResiduesWarningLines("1 of 6 items holds no residues.");

// Returns the path of a named fixture file; the name is read as Latin-1.
QString data(const char *name)
{
    return fixture(QString::fromLatin1(name));
}

} // namespace

// Each *_data slot fills the rows that the slot of the same name fetches; QTest runs initTestCase
// first, so data slots may use the files it writes.
class TestReportNumbering : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hits_data();
    void hits();
    void sites_data();
    void sites();
    void poorAlignment_data();
    void poorAlignment();
    void numberingFails_data();
    void numberingFails();
    void usageErrors_data();
    void usageErrors();

private:
    // Holds the written inputs and the output files of every test; it is removed together with the
    // test object.
    QTemporaryDir m_dir;
    // Two items of different lengths, six and five columns, which --aligned refuses.
    QString m_unequal;
    // Six items: s0 to s4 carry sequons at residues 2, 7 and 14, and s5 is empty.
    QString m_plain;
};

void TestReportNumbering::initTestCase()
{
    // Without a usable directory every path built below would be wrong, so the run stops here.
    QVERIFY(m_dir.isValid());
    m_unequal = m_dir.filePath(QStringLiteral("unequal.fa"));
    QVERIFY(writeFile(m_unequal, ">a\nKNSTA-\n>b\nKNSTA\n"));
    m_plain = m_dir.filePath(QStringLiteral("plain.fa"));
    // Sequons: s1 and s2 at 2 (NAT) and 7 (NGS), s3 at 2 (NAS), s4 at 2 (NGT) and s0 at 14 (NVT);
    // the by-position sites table is counted from these.
    QVERIFY(writeFile(m_plain, ">s0\nAAAAAAAAAAAAKNVTR\n>s1\nRNATKANGSK\n>s2\nANATKANGSK\n>s3\nRNASKAAAAA\n"
                               ">s4\nKNGTR\n>s5\n"));
}

void TestReportNumbering::hits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QByteArray>("warnings");

    // from, to and position count residues with the gaps removed; site is the column.
    QTest::newRow("by column") << QStringList{data("aligned-gap-in-sequon.fa"), "--aligned", "--hits", "-"}
                               << hitsHeaderWithSite + ">NS-T\t1\t2\t7\tNST\t3\tKNSTGRA\t4\n"
                                                       ">NAT-P\t1\t8\t13\tNGT\t9\tKNGTAR\t10\n"
                                                       ">N-ST\t1\t3\t8\tNST\t4\tRNSTGRA\t4\n"
                                                       ">partial\t1\t3\t8\tNGT\t4\tKNGTAR\t10\n"
                               << QByteArray();
    // An insertion relative to the reference row takes the number of the reference residue before
    // it plus a letter for its place in the insertion, as in 7b.
    QTest::newRow("on a reference row")
        << QStringList{data("aligned-reference-row.fa"), "--aligned", "--reference", "ref", "--hits", "-"}
        << hitsHeaderWithSite + ">ref\t1\t1\t6\tNGT\t2\tKNGTARK\t2\n"
                                ">ref\t2\t7\t12\tNAS\t8\tKNASGR\t8\n"
                                ">insertion\t1\t9\t16\tNAT\t11\tKANATAAR\t7b\n"
        << QByteArray();
    QTest::newRow("by position: no site column")
        << QStringList{data("reference-40.fa"), "--hits", "-"}
        << hitsHeader + ">REF40\t1\t3\t14\tNGT\t8\tKWYCHNGTLDFRQ\n"
                        ">REF40\t2\t24\t38\tNIT\t30\tKCYFDMNITLQVGERP\n"
        << QByteArray();
    // Numbers count from residue 17 with no zero: residue 30 is 30 - 17 + 1 = 14, and residue 8,
    // before the start, is 8 - 17 = -9.
    QTest::newRow("on itself, from residue 17")
        << QStringList{data("reference-40.fa"),
                       "--reference",
                       "REF40",
                       "--numbering-start",
                       "17",
                       "--hits",
                       "-"}
        << hitsHeaderWithSite + ">REF40\t1\t3\t14\tNGT\t8\tKWYCHNGTLDFRQ\t-9\n"
                                ">REF40\t2\t24\t38\tNIT\t30\tKCYFDMNITLQVGERP\t14\n"
        << QByteArray();
    // Each strain is aligned to the reference file's item. The item with lower-case residues gives
    // no hits, only the warning, and in >ends position 12 still maps to reference site 8.
    QTest::newRow("aligned pairwise")
        << QStringList{data("reference-strains.fa"), "--reference", data("reference-40.fa"), "--hits", "-"}
        << hitsHeaderWithSite + ">upper\t1\t3\t14\tNGT\t8\tKWYCHNGTLDFRQ\t8\n"
                                ">upper\t2\t24\t38\tNIT\t30\tKCYFDMNITLQVGERP\t30\n"
                                ">insert\t1\t3\t14\tNGT\t8\tKWYCHNGTLDFRQ\t8\n"
                                ">insert\t2\t14\t29\tNKT\t22\tRQVIPAEGNKTQSWHKC\t20b\n"
                                ">insert\t3\t29\t43\tNIT\t35\tKCYFDMNITLQVGERP\t30\n"
                                ">insertCopy\t1\t3\t14\tNGT\t8\tKWYCHNGTLDFRQ\t8\n"
                                ">insertCopy\t2\t14\t29\tNKT\t22\tRQVIPAEGNKTQSWHKC\t20b\n"
                                ">insertCopy\t3\t29\t43\tNIT\t35\tKCYFDMNITLQVGERP\t30\n"
                                ">partial\t1\t20\t34\tNIT\t26\tKCYFDMNITLQVGER\t30\n"
                                ">ends\t1\t7\t18\tNGT\t12\tKWYCHNGTLDFRQ\t8\n"
                                ">ends\t2\t28\t42\tNIT\t34\tKCYFDMNITLQVGERP\t30\n"
                                ">subst\t1\t3\t14\tNGT\t8\tKWYCHNGTLOFRQ\t8\n"
                                ">subst\t2\t24\t38\tNIT\t30\tKCYFDMNITLQVGERP\t30\n"
        << lowerCaseInStrains;
}

void TestReportNumbering::hits()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, listing);

    // One run of the command per row; warnings reach standard error even when the run succeeds
    // with exit code 0.
    const ReportRun run = runReport(arguments);
    // QTEST compares the value directly against the row's "warnings" column.
    QTEST(run.err, "warnings");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, listing);
}

void TestReportNumbering::sites_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("warnings");

    // Site 2 worked out: four of six items hold a sequon there (66.6667), and five items reach
    // residue 2 because s5 is empty, so 4 of 5 is 80. Only s0 reaches site 14, hence 100.
    QTest::newRow("by position") << QStringList{m_plain, "--sites", "-"}
                                 << sitesHeader + "2\t4\t3\t5\t66.6667\t80\t3\t0\n"
                                                  "7\t2\t2\t4\t33.3333\t50\t1\t0\n"
                                                  "14\t1\t1\t1\t16.6667\t100\t1\t0\n"
                                 << emptyLastItem;
    QTest::newRow("by column") << QStringList{data("aligned-gap-in-sequon.fa"), "--aligned", "--sites", "-"}
                               << sitesHeader + "4\t2\t2\t4\t40\t50\t2\t0\n"
                                                "10\t3\t2\t5\t60\t60\t1\t0\n"
                               << QByteArray();
    // Residue 17 of the reference is number 1: residue 8 is -9, the insertion after
    // residue 20 is 4a..., residue 30 is 14, the one after residue 40 24a...
    QTest::newRow("on a reference file, from residue 17")
        << QStringList{data("reference-strains.fa"),
                       "--reference",
                       data("reference-40.fa"),
                       "--numbering-start",
                       "17",
                       "--sites",
                       "-"}
        << sitesHeader + "-17a\t1\t0\t1\t14.2857\t100\t0\t0\n"
                         "-9\t6\t5\t7\t85.7143\t85.7143\t2\t0\n"
                         "4b\t2\t2\t7\t28.5714\t28.5714\t1\t0\n"
                         "14\t6\t6\t7\t85.7143\t85.7143\t2\t0\n"
                         "24b\t1\t0\t1\t14.2857\t100\t0\t0\n"
        << lowerCaseInStrains;
}

void TestReportNumbering::sites()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, table);

    const ReportRun run = runReport(arguments);
    QTEST(run.err, "warnings");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, table);

    // The same bytes into a file.
    const QString out = m_dir.filePath(QStringLiteral("sites.tsv"));
    // Removed first so that a table left by an earlier row cannot pass the comparison below.
    QFile::remove(out);
    QStringList toFile = arguments;
    // Every row ends with the output path "-", so replacing the last argument sends the same table
    // to the file and leaves standard output empty.
    toFile.last() = out;
    const ReportRun written = runReport(toFile);
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.out, QByteArray());
    QCOMPARE(fileBytes(out), table);
}

void TestReportNumbering::poorAlignment_data()
{
    const QString poor = data("numbering-poor-alignment.fa");
    const QString one = m_dir.filePath(QStringLiteral("one-poor.fa"));
    // A copy of reference-40.fa with one unrelated strain added, so one of its two strains aligns
    // poorly and the warning takes the singular form.
    QVERIFY(writeFile(one, fileBytes(data("reference-40.fa")) +
                               ">other\nMALWMRLLPLLALLALWGPDPAAAFVNQHLCGSHLVEALYLVCGERGFFYTPKT\n"));
    // The closing sentence that every poor-alignment warning here ends with.
    const QByteArray after =
        " Sites of such strains may be numbered wrongly: a reference closer to them numbers "
        "them better.\n";
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");
    // Of numbering-poor-alignment.fa: "below", "unrelated" and its copy, counted
    // once each though the copy is aligned once.
    QTest::newRow("on an item")
        << QStringList{poor, "--reference", "ref"}
        << "quenmark-report: warning: 3 of 9 strains align poorly to reference ref: less "
           "than half of their residues are identical to the reference residues they "
           "align to." +
               after;
    // Against a file, the warning names the reference's id followed by its description in
    // brackets.
    QTest::newRow("on a file") << QStringList{poor, "--reference", data("reference-40.fa")}
                               << "quenmark-report: warning: 3 of 9 strains align poorly to reference REF40 "
                                  "(A/Test/1/2000): less than half of their residues are identical to the "
                                  "reference residues they align to." +
                                      after;
    QTest::newRow("one strain")
        << QStringList{one, "--reference", "REF40"}
        << "quenmark-report: warning: 1 of 2 strains aligns poorly to reference REF40 "
           "(A/Test/1/2000): less than half of its residues are identical to the "
           "reference residues they align to." +
               after;
    // Only the lower case of one item is worth a word.
    QTest::newRow("none") << QStringList{data("reference-strains.fa"), "--reference", data("reference-40.fa")}
                          << lowerCaseInStrains;
    // Without --reference nothing is aligned, so no warning is expected at all.
    QTest::newRow("by position: nothing aligned") << QStringList{poor} << QByteArray();
}

// The warning goes to standard error once, and the outputs are written as ever.
void TestReportNumbering::poorAlignment()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);

    // --sites - is appended so that each row also checks the table still comes out beside the
    // warning.
    const ReportRun run = runReport(arguments + QStringList{"--sites", "-"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, err);
    // count('\n') > 1 asks for at least one row after the header line; the output is printed if
    // the check fails.
    QVERIFY2(run.out.startsWith(sitesHeader) && run.out.count('\n') > 1, run.out.constData());
}

void TestReportNumbering::numberingFails_data()
{
    // A path in the temporary directory that is never created.
    const QString missing = m_dir.filePath(QStringLiteral("missing.fa"));
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("lengths differ")
        << QStringList{m_unequal, "--aligned"}
        << QByteArray(
               "The sequences are not aligned (lengths differ): align them first, or number the sites on "
               "a reference");
    QTest::newRow("reference neither item nor file")
        << QStringList{data("reference-strains.fa"), "--reference", "nope"}
        << QByteArray("The reference \"nope\" is neither an item of the file nor a FASTA file.");
    QTest::newRow("reference file missing")
        << QStringList{data("reference-strains.fa"), "--reference", missing}
        << "The reference \"" + missing.toUtf8() + "\" is neither an item of the file nor a FASTA file.";
    // With --aligned the reference must still be an item, and the message is the same as without
    // --aligned.
    QTest::newRow("aligned, reference not an item")
        << QStringList{data("aligned-gap-in-sequon.fa"), "--aligned", "--reference", "nope"}
        << QByteArray("The reference \"nope\" is neither an item of the file nor a FASTA file.");
}

// Nothing is written when the sites cannot be numbered.
void TestReportNumbering::numberingFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    const QString out = m_dir.filePath(QStringLiteral("not-written.tsv"));
    QFile::remove(out);
    // A hits file is also requested, so the check below shows that no output file is opened before
    // numbering fails.
    const ReportRun run = runReport(arguments + QStringList{"--hits", out, "--sites", "-"});
    QCOMPARE(run.exitCode, 2);
    // Numbering failures, unlike usage errors, carry no "; see --help" suffix.
    QCOMPARE(run.err, "quenmark-report: " + message + "\n");
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!QFile::exists(out));
}

void TestReportNumbering::usageErrors_data()
{
    const QString file = data("reference-strains.fa");
    const QString reference = data("reference-40.fa");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("start without reference") << QStringList{file, "--numbering-start", "17", "--sites", "-"}
                                             << QByteArray("--numbering-start needs --reference");
    QTest::newRow("aligned, start without reference")
        << QStringList{data("aligned-gap-in-sequon.fa"), "--aligned", "--numbering-start", "2", "--hits", "-"}
        << QByteArray("--numbering-start needs --reference");
    // Both 0 and a number with trailing letters are refused with the same reason; only whole
    // numbers of 1 or more are taken.
    QTest::newRow("start 0") << QStringList{file, "--reference", reference, "--numbering-start",
                                            "0",  "--hits",      "-"}
                             << QByteArray("--numbering-start needs a whole number of 1 or more");
    QTest::newRow("start not a number")
        << QStringList{file, "--reference", reference, "--numbering-start", "17a", "--hits", "-"}
        << QByteArray("--numbering-start needs a whole number of 1 or more");
    QTest::newRow("reference twice") << QStringList{file,      "--reference", reference, "--reference",
                                                    reference, "--hits",      "-"}
                                     << QByteArray("--reference is given more than once");
    // The --name=value form with nothing after the equals sign counts as no value.
    QTest::newRow("reference empty") << QStringList{file, "--reference=", "--hits", "-"}
                                     << QByteArray("--reference needs a value");
}

void TestReportNumbering::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reason);

    const ReportRun run = runReport(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // Usage errors end with a pointer to --help and leave standard output empty.
    QCOMPARE(run.err, "quenmark-report: " + reason + "; see --help\n");
}

// Builds main around a QCoreApplication without a GUI; the moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_GUILESS_MAIN(TestReportNumbering)
#include "tst_report_numbering.moc"
