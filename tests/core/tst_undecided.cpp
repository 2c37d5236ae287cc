#include "FileScan.h"
#include "GainLossTable.h"
#include "HitSet.h"
#include "SequonScanner.h"
#include "SiteScan.h"
#include "SiteTable.h"
#include "TestFiles.h"
#include "YearTable.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Where an X (any residue) or a B (D or N) leaves a sequon undecided, and what that
// does to the tables: worked out by hand from the rule.

namespace {

using Positions = std::vector<int>;

// By position, all at site 2 (the residue after the first K): a has a sequon; b,
// c, d and f leave it undecided (X first, B first, X third, a run of X over it); e
// covers it without one; g has one with X as its second residue. 2001: a, b, f, g;
// 2002: c, d, e.
const QByteArray positionStrains = ">a |2001\nKNVTRAA\n"
                                   ">b |2001\nKXVTRAA\n"
                                   ">c |2002\nKBVSRAA\n"
                                   ">d |2002\nKNVXRAA\n"
                                   ">e |2002\nKDVTRAA\n"
                                   ">f |2001\nKXXXXXX\n"
                                   ">g |2001\nKNXTRAA\n";

} // namespace

Q_DECLARE_METATYPE(Positions)

class TestUndecided : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windows_data();
    void windows();
    void sitesByPosition();
    void yearsAndChanges();
    void sitesOnReference();

private:
    QTemporaryDir m_dir;
    QString m_positions;
};

void TestUndecided::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_positions = m_dir.filePath(QStringLiteral("positions.fa"));
    QVERIFY(writeFile(m_positions, positionStrains));
}

void TestUndecided::windows_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<Positions>("sequons");
    QTest::addColumn<Positions>("undecided");

    QTest::newRow("X first") << "AXVTM" << Positions{} << Positions{1};
    QTest::newRow("B first") << "ABVTM" << Positions{} << Positions{1};
    QTest::newRow("X second stays a sequon") << "ANXTM" << Positions{1} << Positions{};
    QTest::newRow("X third") << "ANVXM" << Positions{} << Positions{1};
    QTest::newRow("X fourth stays a sequon") << "ANVSX" << Positions{1} << Positions{};
    QTest::newRow("B third is D or N, never S or T") << "ANVBM" << Positions{} << Positions{};
    QTest::newRow("B second or fourth stays a sequon") << "NBTB" << Positions{0} << Positions{};
    QTest::newRow("X first and third") << "XAXA" << Positions{} << Positions{0};
    QTest::newRow("P second") << "XPTA" << Positions{} << Positions{};
    QTest::newRow("P fourth") << "XVTP" << Positions{} << Positions{};
    QTest::newRow("X over the whole site") << "KXXXXXX" << Positions{} << Positions{1, 2, 3};
    QTest::newRow("too short for four residues") << "XVT" << Positions{} << Positions{};
    QTest::newRow("lower case is not read") << "xvtm" << Positions{} << Positions{};
    QTest::newRow("no X or B") << "DVTMNAS" << Positions{} << Positions{};
    // An undecided window beside a sequon: NXSX reads as a sequon at 0, and X at 1
    // could start one (X, S, X, then A).
    QTest::newRow("beside a sequon") << "NXSXA" << Positions{0} << Positions{1};
}

void TestUndecided::windows()
{
    QFETCH(QString, sequence);
    QFETCH(Positions, sequons);
    QFETCH(Positions, undecided);
    const SequonScanner scanner;
    SequonScan scan;
    scanner.scan(QByteArrayView(sequence.toLatin1()), &scan);
    QCOMPARE(scan.sequons, sequons);
    QCOMPARE(scan.undecided, undecided);
    // Decoded text finds the same.
    SequonScan text;
    scanner.scan(QStringView(sequence), &text);
    QCOMPARE(text.sequons, sequons);
    QCOMPARE(text.undecided, undecided);
}

// Seven strains cover site 2; four leave it undecided, so three count as covering
// it, of which two have a sequon.
void TestUndecided::sitesByPosition()
{
    const auto hits = siteHitsOf(m_positions);
    QVERIFY(hits);
    const std::optional<SiteTable> table = SiteTable::aggregate(hits);
    QVERIFY(table);
    QCOMPARE(table->text(), QByteArray("site\tsequons\thits\tcovered\tpercent_sequons\tpercent_covered\tpeptides"
                                       "\tunknown\n"
                                       "2\t2\t2\t3\t28.5714\t66.6667\t2\t4\n"));
}

void TestUndecided::yearsAndChanges()
{
    const auto hits = siteHitsOf(m_positions);
    QVERIFY(hits);
    const auto sites = std::make_shared<const SiteTable>(*SiteTable::aggregate(hits));
    const std::optional<YearTable> years = YearTable::aggregate(sites);
    QVERIFY(years);
    QCOMPARE(years->text(), QByteArray("site\tyear\tstrains\tcovered\tsequons\tpercent\n"
                                       "2\t2001\t4\t2\t2\t100\n"
                                       "2\t2002\t3\t1\t0\t0\n"));

    // Against a: only e has lost the site; the others that lack it leave it
    // undecided.
    const std::optional<GainLossTable> changes = GainLossTable::compare(hits, hits->strainSites(0));
    QVERIFY(changes);
    QCOMPARE(changes->text(), QByteArray("item\tgained\tlost\tnot_covered\tunknown\n"
                                         ">a\t\t\t\t\n"
                                         ">b\t\t\t\t2\n"
                                         ">c\t\t\t\t2\n"
                                         ">d\t\t\t\t2\n"
                                         ">e\t\t2\t\t\n"
                                         ">f\t\t\t\t2\n"
                                         ">g\t\t\t\t\n"));
    QCOMPARE(changes->labels(1, GainLossTable::Unknown), QStringLiteral("2"));
    QCOMPARE(changes->count(4, GainLossTable::Lost), 1);
}

// On a reference, the residue at a site is the one aligned to the reference's: the
// strain with an insertion before it still leaves the reference's site 6
// undecided, and its own sequon in the insertion is 19a.
void TestUndecided::sitesOnReference()
{
    const QString reference = m_dir.filePath(QStringLiteral("reference.fa"));
    QVERIFY(writeFile(reference, ">ref\nMCWKHNGSWYRCFEKDMWYGTAHKCWFMER\n"));
    const QString file = m_dir.filePath(QStringLiteral("strains.fa"));
    QVERIFY(writeFile(file, ">same\nMCWKHNGSWYRCFEKDMWYGTAHKCWFMER\n"
                            ">unclear\nMCWKHXGSWYRCFEKDMWYNGTAHKCWFMER\n"));
    const auto hits = siteHitsOf(file, reference);
    QVERIFY(hits);
    const std::optional<SiteTable> table = SiteTable::aggregate(hits);
    QVERIFY(table);
    QCOMPARE(table->text(), QByteArray("site\tsequons\thits\tcovered\tpercent_sequons\tpercent_covered\tpeptides"
                                       "\tunknown\n"
                                       "6\t1\t1\t1\t50\t100\t1\t1\n"
                                       "19a\t1\t1\t2\t50\t50\t1\t0\n"));
    const std::optional<GainLossTable> changes = GainLossTable::compare(hits, *hits->numberingReference());
    QVERIFY(changes);
    QCOMPARE(changes->labels(1, GainLossTable::Unknown), QStringLiteral("6"));
    QCOMPARE(changes->labels(1, GainLossTable::Gained), QStringLiteral("19a"));
    QCOMPARE(changes->count(1, GainLossTable::Lost), 0);
}

QTEST_GUILESS_MAIN(TestUndecided)

#include "tst_undecided.moc"
