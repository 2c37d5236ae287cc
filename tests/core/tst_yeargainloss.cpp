#include "CollectionYear.h"
#include "FileScan.h"
#include "GainLossTable.h"
#include "HitSet.h"
#include "SiteScan.h"
#include "SiteTable.h"
#include "TestFiles.h"
#include "YearTable.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Sites year by year and against a reference, worked out by hand from the rules.

namespace {

// By position: sequons at 2 (s1, s3, s7) and 7 (s6). 2001 has s1, s2, s5, s7; 2002
// has s3 and s6; s4 has no year. s5 and s4 are too short to cover site 2 and 7,
// s3 and s7 too short for 7.
const QByteArray yearStrains = ">s1 A/x/1/01\nKNATKAAAA\n"
                               ">s2 |2001-05-02\nKAATKAAAA\n"
                               ">s3|2002\nKNATK\n"
                               ">s4 no year here\nKN\n"
                               ">s5 2001//\nK\n"
                               ">s6 A/z/3/02 (H3N2)\nKAAAAANGSK\n"
                               ">s7 B/y/7/2001\nKNASK\n";

// Against r (sequons at 2 and 8, residues 1 to 15): a gains 13 and loses 8; b
// loses 2 and does not reach 8; c has no residues; d matches r; e reaches 5 only.
const QByteArray changeStrains = ">r\nKNATKAANGSKAAAA\n"
                                 ">a\nKNATKAAAAAKANVSA\n"
                                 ">b\nKAATK\n"
                                 ">c\n"
                                 ">d\nKNATKAANGSK\n"
                                 ">e\nKNGTR\n";

} // namespace

class TestYearGainLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void years();
    void yearsOnReference();
    void changes_data();
    void changes();
    void changesOnNumberingReference();

private:
    QTemporaryDir m_dir;
    QString m_years;
    QString m_changes;
};

void TestYearGainLoss::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_years = m_dir.filePath(QStringLiteral("years.fa"));
    QVERIFY(writeFile(m_years, yearStrains));
    m_changes = m_dir.filePath(QStringLiteral("changes.fa"));
    QVERIFY(writeFile(m_changes, changeStrains));
}

void TestYearGainLoss::years()
{
    const auto hits = siteHitsOf(m_years);
    QVERIFY(hits);
    const auto sites = std::make_shared<const SiteTable>(*SiteTable::aggregate(hits));
    const std::optional<YearTable> table = YearTable::aggregate(sites);
    QVERIFY(table);
    QCOMPARE(table->yearCount(), 3);
    QCOMPARE(table->year(0), 2001);
    QCOMPARE(table->year(2), unknownYear);
    QCOMPARE(table->yearLabel(2), QStringLiteral("unknown"));
    QCOMPARE(table->text(), QByteArray("site\tyear\tstrains\tcovered\tsequons\tpercent\n"
                                       "2\t2001\t4\t3\t2\t66.6667\n"
                                       "2\t2002\t2\t2\t1\t50\n"
                                       "2\tunknown\t1\t1\t0\t0\n"
                                       "7\t2001\t4\t2\t0\t0\n"
                                       "7\t2002\t2\t1\t1\t100\n"
                                       "7\tunknown\t1\t0\t0\t0\n"));
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(table->write(out));
    QCOMPARE(out.data(), table->text());
}

// Every strain has a year: no unknown column. Sites are reference residues, and the
// insertion's sequon gets a letter.
void TestYearGainLoss::yearsOnReference()
{
    const QString file = m_dir.filePath(QStringLiteral("years-reference.fa"));
    QVERIFY(writeFile(file, ">ref |1990\nMCWKHNGSWYRCFEKDMWYGTAHKCWFMER\n"
                            ">ins |1995\nMCWKHNGSWYRCFEKDMWYNGTAHKCWFMER\n"
                            ">old |1990\nMCWKHAGSWYRCFEKDMWYGTAHKCWFMER\n"));
    const auto hits = siteHitsOf(file, QStringLiteral("ref"));
    QVERIFY(hits);
    const auto sites = std::make_shared<const SiteTable>(*SiteTable::aggregate(hits));
    const std::optional<YearTable> table = YearTable::aggregate(sites);
    QVERIFY(table);
    QCOMPARE(table->text(), QByteArray("site\tyear\tstrains\tcovered\tsequons\tpercent\n"
                                       "6\t1990\t2\t2\t1\t50\n"
                                       "6\t1995\t1\t1\t1\t100\n"
                                       "19a\t1990\t2\t2\t0\t0\n"
                                       "19a\t1995\t1\t1\t1\t100\n"));
}

void TestYearGainLoss::changes_data()
{
    QTest::addColumn<int>("reference");
    QTest::addColumn<QByteArray>("table");

    QTest::newRow("against r") << 0
                               << QByteArray("item\tgained\tlost\tnot_covered\tunknown\n"
                                             ">r\t\t\t\t\n"
                                             ">a\t13\t8\t\t\n"
                                             ">b\t\t2\t8\t\n"
                                             ">c\t\t\t2,8\t\n"
                                             ">d\t\t\t\t\n"
                                             ">e\t\t\t8\t\n");
    // A reference that covers little: what it does not reach is no loss, and sites
    // beyond it are gains.
    QTest::newRow("against b") << 2
                               << QByteArray("item\tgained\tlost\tnot_covered\tunknown\n"
                                             ">r\t2,8\t\t\t\n"
                                             ">a\t2,13\t\t\t\n"
                                             ">b\t\t\t\t\n"
                                             ">c\t\t\t\t\n"
                                             ">d\t2,8\t\t\t\n"
                                             ">e\t2\t\t\t\n");
}

void TestYearGainLoss::changes()
{
    QFETCH(int, reference);
    QFETCH(QByteArray, table);
    const auto hits = siteHitsOf(m_changes);
    QVERIFY(hits);
    const std::optional<GainLossTable> changes = GainLossTable::compare(hits, hits->strainSites(reference));
    QVERIFY(changes);
    QCOMPARE(changes->text(), table);
}

// On a numbering reference, the reference's own sequons are the sites to compare
// with, whether or not it is an item of the file.
void TestYearGainLoss::changesOnNumberingReference()
{
    const QString reference = m_dir.filePath(QStringLiteral("reference.fa"));
    QVERIFY(writeFile(reference, ">ref reference strain\nMCWKHNGSWYRCFEKDMWYGTAHKCWFMER\n"));
    const QString file = m_dir.filePath(QStringLiteral("strains.fa"));
    QVERIFY(writeFile(file, ">ins\nMCWKHNGSWYRCFEKDMWYNGTAHKCWFMER\n"
                            ">lost\nMCWKHAGSWYRCFEKDMWYGTAHKCWFMER\n"
                            ">short\nYRCFEKDMWYGTAHKCWFMER\n"));
    const auto hits = siteHitsOf(file, reference);
    QVERIFY(hits);
    QVERIFY(hits->numberingReference());
    QCOMPARE(hits->numberingReference()->sequons.size(), size_t(1));
    const std::optional<GainLossTable> changes = GainLossTable::compare(hits, *hits->numberingReference());
    QVERIFY(changes);
    QCOMPARE(changes->labels(0, GainLossTable::Gained), QStringLiteral("19a"));
    QCOMPARE(changes->count(1, GainLossTable::Lost), 1);
    QCOMPARE(changes->text(), QByteArray("item\tgained\tlost\tnot_covered\tunknown\n"
                                         ">ins\t19a\t\t\t\n"
                                         ">lost\t\t6\t\t\n"
                                         ">short\t\t\t6\t\n"));
}

QTEST_GUILESS_MAIN(TestYearGainLoss)
#include "tst_yeargainloss.moc"
