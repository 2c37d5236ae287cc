#include "SiteListing.h"
#include "SiteScan.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

// The site listing: each row's distinct peptides as one folded text for the views'
// filters, and the folding itself.

class TestSiteListing : public QObject
{
    Q_OBJECT

private slots:
    void rowTexts();
    void foldAsciiCase_data();
    void foldAsciiCase();
};

// The strains of tst_sitetable, whose peptides per site are known: RNATKA, RNASKA
// and KNGTR at 2, KANGSK (twice) at 7, KNVTR at 14.
void TestSiteListing::rowTexts()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("plain.fa"));
    QVERIFY(writeFile(file, ">s0\nAAAAAAAAAAAAKNVTR\n"
                            ">s1\nRNATKANGSK\n"
                            ">s2\nANATKANGSK\n"
                            ">s3\nRNASKAAAAA\n"
                            ">s4\nKNGTR\n"
                            ">s5\n"));
    const std::optional<SiteListing> listing = SiteListing::make(siteHitsOf(file));
    QVERIFY(listing);
    QCOMPARE(listing->table->rowCount(), 3);
    QCOMPARE(listing->rowTextStart.size(), size_t(4));
    QCOMPARE(listing->rowPeptideText(0), QByteArrayView("rnatka\nrnaska\nkngtr\n"));
    QCOMPARE(listing->rowPeptideText(1), QByteArrayView("kangsk\n"));
    QCOMPARE(listing->rowPeptideText(2), QByteArrayView("knvtr\n"));
    QCOMPARE(listing->peptideText, QByteArray("rnatka\nrnaska\nkngtr\nkangsk\nknvtr\n"));
}

void TestSiteListing::foldAsciiCase_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("folded");
    QTest::newRow("letters") << QByteArray("AZaz") << QByteArray("azaz");
    // The neighbours of A and Z stay as they are.
    QTest::newRow("edges") << QByteArray("@[`{") << QByteArray("@[`{");
    QTest::newRow("digits and marks") << QByteArray("A/Perth-16_2009") << QByteArray("a/perth-16_2009");
    // UTF-8 bytes are left alone: Ä stays Ä.
    QTest::newRow("not ASCII") << QByteArray("\xc3\x84X") << QByteArray("\xc3\x84x");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestSiteListing::foldAsciiCase()
{
    QFETCH(QByteArray, bytes);
    ::foldAsciiCase(bytes);
    QTEST(bytes, "folded");
}

QTEST_GUILESS_MAIN(TestSiteListing)
#include "tst_sitelisting.moc"
