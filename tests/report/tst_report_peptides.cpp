#include "ReportProcess.h"

#include <QTemporaryDir>
#include <QTest>

// The batch command's peptides for mass spectrometry: the peptides of an enzyme
// with missed cleavages and their masses, the glycopeptides' m/z and the enzyme
// comparison. The tables are worked out by hand (masses from the monoisotopic
// residue masses, water 18.010565, proton 1.007276467).

namespace {

const QByteArray peptidesHeader = "site\tenzyme\tmissed\tpeptide\tlength\tsequons\tstrains\tpercent_covered\t"
                                  "mass\tmz2\tmz3\tmz4\tdetectable\n";

// One sequon at position 3 in each strain. Trypsin cuts after K1 and R6 of s1 and
// s2 (NATGR), not between K6 and P7 of s3 (NATGKPCR, to its last residue), and s4
// holds an X that only a peptide reaching its end takes in.
const QByteArray strains = ">s1\nAKNATGRCK\n"
                           ">s2\nAKNATGRCK\n"
                           ">s3\nAKNATGKPCR\n"
                           ">s4\nAKNATGRCXK\n";

} // namespace

class TestReportPeptides : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outputs_data();
    void outputs();
    void besideTables();
    void severalSequons_data();
    void severalSequons();
    void bestEnzymes_data();
    void bestEnzymes();
    void usageErrors_data();
    void usageErrors();

private:
    QTemporaryDir m_dir;
    QString m_strains;
};

void TestReportPeptides::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_strains = m_dir.filePath(QStringLiteral("strains.fa"));
    QVERIFY(writeFile(m_strains, strains));
}

// A stretch of influenza H3 with sites 8, 22 and 38 (H3 numbering) at positions 8,
// 22 and 38 here: one tryptic peptide carries the first two, and a missed
// cleavage joins the third. The rows as site:missed:peptide:sequons.
void TestReportPeptides::severalSequons_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("rows");

    const QString two = QStringLiteral("IPGNDNSTATLCLGHHAVPNGTIVK");
    const QString three = QStringLiteral("IPGNDNSTATLCLGHHAVPNGTIVKTITNDQIEVTNATELVQ");
    QTest::newRow("trypsin") << QStringList{"--enzyme", "trypsin"}
                             << QStringList{"8:0:" + two + ":2", "22:0:" + two + ":2",
                                            "38:0:TITNDQIEVTNATELVQ:1"};
    QTest::newRow("trypsin, one missed")
        << QStringList{"--enzyme", "trypsin", "--missed", "1"}
        << QStringList{"8:0:" + two + ":2",        "8:1:" + three + ":3",  "8:1:QK" + two + ":2",
                       "22:0:" + two + ":2",       "22:1:" + three + ":3", "22:1:QK" + two + ":2",
                       "38:0:TITNDQIEVTNATELVQ:1", "38:1:" + three + ":3"};
    QTest::newRow("glu-c") << QStringList{"--enzyme", "glu-c"}
                           << QStringList{"8:0:QKIPGNDNSTATLCLGHHAVPNGTIVKTITNDQIE:2",
                                          "22:0:QKIPGNDNSTATLCLGHHAVPNGTIVKTITNDQIE:2", "38:0:VTNATE:1"};
    // The tables' rule keeps to the window between neighbouring sequons: no
    // cleavage residue lies between 8 and 22, nor after 38.
    QTest::newRow("as specified") << QStringList{"--missed", "2"} << QStringList{};
}

void TestReportPeptides::severalSequons()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, rows);
    const QString file = m_dir.filePath(QStringLiteral("h3-stretch.fa"));
    // Positions from 1 as the default numbering labels them: the N of NST is 8.
    QVERIFY(writeFile(file, ">h3\nQKIPGNDNSTATLCLGHHAVPNGTIVKTITNDQIEVTNATELVQ\n"));
    const ReportRun run = runReport(QStringList{file} + options + QStringList{"--peptides", "-"});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.front() + '\n', peptidesHeader);
    QStringList found;
    for (const QByteArray &line : lines.mid(1)) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        found << QStringLiteral("%1:%2:%3:%4").arg(fields[0], fields[2], fields[3], fields[5]);
    }
    QCOMPARE(found, rows);
}

void TestReportPeptides::outputs_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("listing");

    QTest::newRow("trypsin, one missed cleavage")
        << QStringList{"--enzyme", "trypsin", "--missed", "1", "--peptides", "-"}
        << peptidesHeader +
               "3\ttrypsin\t0\tNATGKPCR\t8\t1\t1\t25\t902.4392\t452.2269\t301.8204\t226.6171\tyes\n"
               "3\ttrypsin\t0\tNATGR\t5\t1\t3\t75\t517.2609\t259.6377\t173.4276\t130.3225\tyes\n"
               "3\ttrypsin\t1\tAKNATGKPCR\t10\t1\t1\t25\t1101.5713\t551.7929\t368.1977\t276.4001\tyes\n"
               "3\ttrypsin\t1\tAKNATGR\t7\t1\t3\t75\t716.3929\t359.2037\t239.8049\t180.1055\tyes\n"
               "3\ttrypsin\t1\tNATGRCK\t7\t1\t2\t50\t805.3865\t403.7005\t269.4694\t202.3539\tyes\n"
               "3\ttrypsin\t1\tNATGRCXK\t8\t1\t1\t25\tNA\tNA\tNA\tNA\tno\n";
    // Without carbamidomethyl C weighs 57.021464 less.
    QTest::newRow("trypsin, C as it is")
        << QStringList{"--enzyme", "TRYPSIN", "--no-carbamidomethyl", "--peptides", "-"}
        << peptidesHeader +
               "3\ttrypsin\t0\tNATGKPCR\t8\t1\t1\t25\t845.4178\t423.7162\t282.8132\t212.3617\tyes\n"
               "3\ttrypsin\t0\tNATGR\t5\t1\t3\t75\t517.2609\t259.6377\t173.4276\t130.3225\tyes\n";
    // The tables' own rule cuts before a P: s3's K6 ends its peptide.
    QTest::newRow("as specified") << QStringList{"--peptides", "-"}
                                  << peptidesHeader + "3\ttrypsin-as-specified\t0\tNATGK\t5\t1\t1\t25\t"
                                                      "489.2547\t245.6346\t164.0922\t123.3210\tyes\n"
                                                      "3\ttrypsin-as-specified\t0\tNATGR\t5\t1\t3\t75\t517."
                                                      "2609\t259.6377\t173.4276\t130.3225\tyes\n";
    QTest::newRow("glycopeptides") << QStringList{"--enzyme", "arg-c", "--glycopeptides", "-"}
                                   << QByteArray("site\tpeptide\tform\tcharge\tmz\n"
                                                 "3\tAKNATGKPCR\tdeamidated\t2\t552.2849\n");
    // Per enzyme, the strains whose peptide without missed cleavage is detectable:
    // s4's X spoils every peptide that reaches its end.
    QTest::newRow("enzyme comparison")
        << QStringList{"--enzyme-comparison", "-"}
        << QByteArray("site\tcovered\ttrypsin-as-specified\ttrypsin\ttrypsin/p\tlys-c\targ-c\tglu-c\tasp-n\t"
                      "chymotrypsin\ttrypsin+glu-c\n"
                      "3\t4\t100\t100\t100\t75\t100\t75\t75\t75\t100\n");
}

void TestReportPeptides::outputs()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, listing);

    const ReportRun run = runReport(QStringList{m_strains} + options);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    if (options.contains(QStringLiteral("--glycopeptides"))) {
        // Six forms at three charges for each of the peptides; the first line is
        // worked out here.
        QVERIFY(run.out.startsWith(listing));
        QCOMPARE(run.out.count('\n'), 1 + 2 * 6 * 3);
        return;
    }
    QCOMPARE(run.out, listing);
}

// A run for the peptides alone reads no hits, which only the tables use: the
// peptides come out as they do beside the tables.
void TestReportPeptides::besideTables()
{
    const QStringList peptides{"--enzyme", "trypsin", "--missed", "2", "--peptides", "-"};
    const ReportRun alone = runReport(QStringList{m_strains} + peptides);
    const ReportRun beside = runReport(QStringList{m_strains} + peptides +
                                       QStringList{"--all", m_dir.filePath(QStringLiteral("all.txt")),
                                                   "--sites", m_dir.filePath(QStringLiteral("sites.tsv"))});
    QCOMPARE(alone.exitCode, 0);
    QCOMPARE(beside.exitCode, 0);
    QVERIFY(alone.out.startsWith(peptidesHeader + "3\ttrypsin\t0\tNATGKPCR\t"));
    QCOMPARE(beside.out, alone.out);
    QVERIFY(fileBytes(m_dir.filePath(QStringLiteral("sites.tsv"))).contains("\n3\t4\t4\t"));
}

// Five strains with sequons at 3 and 11, where each enzyme's percent is worked out
// by hand (tests/core/tst_enzymechoice): at 3 trypsin-as-specified, trypsin,
// trypsin/p, arg-c and trypsin+glu-c give 80, the others 40; at 11 glu-c and
// trypsin+glu-c 80, lys-c, asp-n and chymotrypsin 20, the others 40. s5 has no
// sequon at 11 (80% of the strains).
void TestReportPeptides::bestEnzymes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("listing");

    const QByteArray header = "site\tcovered\tpercent_sequons\tenzyme\tenzyme_percent\tenzyme_reaches\tpair\t"
                              "pair_percent\tpair_reaches\n";
    // The window's defaults, 1% and 90%: nothing reaches, the mean decides.
    QTest::newRow("defaults")
        << QStringList{}
        << header + "3\t5\t100\ttrypsin+glu-c\t80\tno\ttrypsin-as-specified and glu-c\t80\tno\n"
                    "11\t5\t80\ttrypsin+glu-c\t80\tno\ttrypsin-as-specified and glu-c\t80\tno\n";
    QTest::newRow("reached in 80")
        << QStringList{"--reached-in", "80"}
        << header + "3\t5\t100\ttrypsin+glu-c\t80\tyes\ttrypsin-as-specified and glu-c\t80\tyes\n"
                    "11\t5\t80\ttrypsin+glu-c\t80\tyes\ttrypsin-as-specified and glu-c\t80\tyes\n";
    // Site 11 left out: five enzymes tie on site 3, and the first wins.
    QTest::newRow("sequons in 90") << QStringList{"--sequons-in", "90", "--reached-in", "80"}
                                   << header + "3\t5\t100\ttrypsin-as-specified\t80\tyes\t"
                                               "trypsin-as-specified and trypsin\t80\tyes\n";
    // A minimum kept to one decimal as the window's box keeps it: 80.04 is 80.
    QTest::newRow("one decimal")
        << QStringList{"--sequons-in", "80.04", "--reached-in", "80.04"}
        << header + "3\t5\t100\ttrypsin+glu-c\t80\tyes\ttrypsin-as-specified and glu-c\t80\tyes\n"
                    "11\t5\t80\ttrypsin+glu-c\t80\tyes\ttrypsin-as-specified and glu-c\t80\tyes\n";
}

void TestReportPeptides::bestEnzymes()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, listing);

    const QString file = m_dir.filePath(QStringLiteral("two-sites.fa"));
    QVERIFY(writeFile(file, ">s1\nGKNATGRGGENGTAKG\n"
                            ">s2\nGKNATGRXGENGTAKG\n"
                            ">s3\nGKNATGRXGENGTAKG\n"
                            ">s4\nGKNATXRGGENGTAKG\n"
                            ">s5\nGKNATGRGGEQGTAKG\n"));
    const ReportRun run = runReport(QStringList{file} + options + QStringList{"--best-enzymes", "-"});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, listing);
    // Beside the comparison it draws on, both come out, the comparison first.
    const ReportRun both = runReport(QStringList{file} + options +
                                     QStringList{"--best-enzymes", "-", "--enzyme-comparison", "-"});
    QCOMPARE(both.exitCode, 0);
    QVERIFY(both.out.startsWith("site\tcovered\ttrypsin-as-specified\t"));
    QVERIFY(both.out.endsWith(listing));
}

void TestReportPeptides::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("unknown enzyme")
        << QStringList{"--enzyme", "pepsin", "--peptides", "-"}
        << QByteArray("unknown enzyme pepsin: one of trypsin-as-specified, trypsin, trypsin/p, lys-c, arg-c, "
                      "glu-c, asp-n, chymotrypsin, trypsin+glu-c");
    QTest::newRow("three missed") << QStringList{"--missed", "3", "--peptides", "-"}
                                  << QByteArray("--missed needs 0, 1 or 2");
    QTest::newRow("missed not a number")
        << QStringList{"--missed", "one", "--peptides", "-"} << QByteArray("--missed needs 0, 1 or 2");
    QTest::newRow("reached in without best enzymes")
        << QStringList{"--reached-in", "50", "--enzyme-comparison", "-"}
        << QByteArray("--reached-in needs --best-enzymes");
    QTest::newRow("sequons in without best enzymes") << QStringList{"--sequons-in", "5", "--peptides", "-"}
                                                     << QByteArray("--sequons-in needs --best-enzymes");
    QTest::newRow("percent over 100") << QStringList{"--reached-in", "100.5", "--best-enzymes", "-"}
                                      << QByteArray("--reached-in needs a percent from 0 to 100");
    QTest::newRow("percent below 0") << QStringList{"--sequons-in", "-1", "--best-enzymes", "-"}
                                     << QByteArray("--sequons-in needs a percent from 0 to 100");
    QTest::newRow("percent not a number") << QStringList{"--sequons-in", "ten", "--best-enzymes", "-"}
                                          << QByteArray("--sequons-in needs a percent from 0 to 100");
}

void TestReportPeptides::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reason);

    const ReportRun run = runReport(QStringList{m_strains} + arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, "quenmark-report: " + reason + "; see --help\n");
}

QTEST_GUILESS_MAIN(TestReportPeptides)
#include "tst_report_peptides.moc"
