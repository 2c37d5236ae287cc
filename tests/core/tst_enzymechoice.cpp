#include "BestEnzymes.h"
#include "EnzymeChoice.h"
#include "EnzymeComparison.h"
#include "FileScan.h"
#include "HitSet.h"
#include "SiteTable.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

// The best enzyme and pair of an enzyme comparison, on five strains whose sequons
// at sites 3 and 11 each enzyme reaches as worked out by hand. s1 gives every
// enzyme a detectable peptide at both; s2 and s3 hold an X at 8 that spoils all but
// the peptides NATGR and GKNATGR at 3 and NGTAKG and NGTAK (glu-c's and
// trypsin+glu-c's) at 11; s4's X at 6 spoils every peptide at 3 and lys-c's
// (2..15), asp-n's and chymotrypsin's (the whole strain) at 11; s5 has no sequon
// at 11. Per enzyme (trypsin-as-specified, trypsin, trypsin/p, lys-c, arg-c,
// glu-c, asp-n, chymotrypsin, trypsin+glu-c):
//   site 3:  80 80 80 40 80 40 40 40 80
//   site 11: 40 40 40 20 40 80 20 20 80
// and site 11 has a sequon in 80% of the strains.

namespace {

const QByteArray strains = ">s1\nGKNATGRGGENGTAKG\n"
                           ">s2\nGKNATGRXGENGTAKG\n"
                           ">s3\nGKNATGRXGENGTAKG\n"
                           ">s4\nGKNATXRGGENGTAKG\n"
                           ">s5\nGKNATGRGGEQGTAKG\n";

} // namespace

class TestEnzymeChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void best_data();
    void best();
    void reachesAsShown();
    void noSiteKept();

private:
    QTemporaryDir m_dir;
    std::shared_ptr<const EnzymeComparison> m_comparison;
};

void TestEnzymeChoice::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("strains.fa"));
    QVERIFY(writeFile(file, strains));
    ScanSettings settings;
    settings.keepSites = true;
    settings.peptides.compareEnzymes = true;
    const FileScan scan = FileScan::run(file, settings, nullptr);
    QCOMPARE(scan.status, FileScan::Status::Done);
    const auto sites = std::make_shared<const SiteTable>(*SiteTable::aggregate(scan.hits));
    m_comparison = std::make_shared<const EnzymeComparison>(*EnzymeComparison::aggregate(sites));
    QCOMPARE(m_comparison->rowCount(), 2);
}

void TestEnzymeChoice::best_data()
{
    QTest::addColumn<double>("minimumPercent");
    QTest::addColumn<double>("share");
    QTest::addColumn<std::vector<int>>("rows");
    QTest::addColumn<QString>("single");
    QTest::addColumn<int>("singleReached");
    QTest::addColumn<double>("singleMean");
    QTest::addColumn<QString>("pair");
    QTest::addColumn<int>("pairReached");
    QTest::addColumn<double>("pairMean");

    // Nothing reaches 90%: the mean decides. trypsin+glu-c has 80 at both sites;
    // the first pair with that mean joins trypsin-as-specified's strains at 3 with
    // glu-c's at 11.
    QTest::newRow("window's defaults") << 1.0 << 90.0 << std::vector<int>{0, 1} << "trypsin+glu-c" << 0
                                       << 80.0 << "trypsin-as-specified and glu-c" << 0 << 80.0;
    QTest::newRow("reached at 80") << 1.0 << 80.0 << std::vector<int>{0, 1} << "trypsin+glu-c" << 2 << 80.0
                                   << "trypsin-as-specified and glu-c" << 2 << 80.0;
    // At 40 trypsin-as-specified reaches both sites too, but with the lower mean.
    QTest::newRow("reached at 40") << 1.0 << 40.0 << std::vector<int>{0, 1} << "trypsin+glu-c" << 2 << 80.0
                                   << "trypsin-as-specified and glu-c" << 2 << 80.0;
    // Site 11 (80% of strains) left out: five enzymes tie at 80 on site 3, and the
    // first of them wins, as does the first pair.
    QTest::newRow("site 3 alone") << 80.1 << 80.0 << std::vector<int>{0} << "trypsin-as-specified" << 1
                                  << 80.0 << "trypsin-as-specified and trypsin" << 1 << 80.0;
    // 80 is kept at a minimum of 80.
    QTest::newRow("minimum at the edge") << 80.0 << 90.0 << std::vector<int>{0, 1} << "trypsin+glu-c" << 0
                                         << 80.0 << "trypsin-as-specified and glu-c" << 0 << 80.0;
    // Every choice reaches every site at 0: the highest mean still wins.
    QTest::newRow("share 0") << 0.0 << 0.0 << std::vector<int>{0, 1} << "trypsin+glu-c" << 2 << 80.0
                             << "trypsin-as-specified and glu-c" << 2 << 80.0;
}

void TestEnzymeChoice::best()
{
    QFETCH(double, minimumPercent);
    QFETCH(double, share);
    QFETCH(std::vector<int>, rows);

    const BestEnzymes best = BestEnzymes::choose(m_comparison, minimumPercent, share);
    QCOMPARE(best.rows(), rows);
    QTEST(EnzymeChoice::enzymesText(best.single().enzymes), "single");
    QTEST(best.single().reached, "singleReached");
    QTEST(best.single().meanPercent, "singleMean");
    QTEST(EnzymeChoice::enzymesText(best.pair().enzymes), "pair");
    QTEST(best.pair().reached, "pairReached");
    QTEST(best.pair().meanPercent, "pairMean");
    // The same as judging the rows directly.
    const EnzymeChoice single = EnzymeChoice::best(*m_comparison, rows, share, false);
    QCOMPARE(single.enzymes, best.single().enzymes);
}

// Reaching compares the percent as the views show it, to one decimal.
void TestEnzymeChoice::reachesAsShown()
{
    const quint32 lysC = quint32(1) << 3;
    QVERIFY(EnzymeChoice::reaches(*m_comparison, 1, lysC, 20));
    QVERIFY(!EnzymeChoice::reaches(*m_comparison, 1, lysC, 20.1));
    // A pair reaches where either enzyme's strains, together, do: lys-c and glu-c
    // give s1 to s4 at 11.
    const quint32 glu = quint32(1) << 5;
    QCOMPARE(m_comparison->percent(1, lysC | glu), 80.0);
}

// No site kept: no choice, and the table is its header alone.
void TestEnzymeChoice::noSiteKept()
{
    const BestEnzymes best = BestEnzymes::choose(m_comparison, 100.1, 90);
    QVERIFY(best.rows().empty());
    QCOMPARE(best.single().enzymes, quint32(0));
    QCOMPARE(best.pair().enzymes, quint32(0));
    QCOMPARE(best.text(), QByteArray(BestEnzymes::header));
}

QTEST_GUILESS_MAIN(TestEnzymeChoice)
#include "tst_enzymechoice.moc"
