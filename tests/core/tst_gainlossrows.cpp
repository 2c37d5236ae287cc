/*
 * Checks GainLossRows::arrange, which turns a gain and loss table into the list of strain indices
 * a view shows for a sort key, a kind of change, a direction and a name filter. initTestCase
 * writes the five strains to a temporary file, collects their site hits numbered on ref, and
 * compares them with that reference to build one shared table. Each data row gives the expected
 * shown indices in file order: bravo 0, alpha 1, Alpha 2, charlie 3, ref 4. An unfiltered result
 * also keeps the whole sorted order, and that order can be passed back so that a later filter
 * sorts nothing.
 */
#include "GainLossRows.h"
#include "SiteScan.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

// The strains of a gain and loss table as a view shows them: sorted, then
// filtered by name.

namespace {

// Numbered on ref (sites 2 and 11): alpha loses both, Alpha site 2, charlie gains 7.
const QByteArray strains = ">bravo\nKNATRAAAAKNGSR\n"
                           ">alpha\nKQATRAAAAKQGSR\n"
                           ">Alpha\nKQATRAAAAKNGSR\n"
                           ">charlie\nKNATRANSTKNGSR\n"
                           ">ref\nKNATRAAAAKNGSR\n";

} // namespace

class TestGainLossRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void arrange_data();
    void arrange();
    void givenOrder();

private:
    // Holds the strains file for the whole run.
    QTemporaryDir m_dir;
    std::shared_ptr<const GainLossTable> m_table;
};

void TestGainLossRows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("strains.fa"));
    QVERIFY(writeFile(file, strains));
    const std::shared_ptr<const HitSet> hits = siteHitsOf(file, QStringLiteral("ref"));
    QVERIFY(hits && hits->numberingReference());
    // compare's result is dereferenced and copied into a shared table that every test uses.
    m_table =
        std::make_shared<const GainLossTable>(*GainLossTable::compare(hits, *hits->numberingReference()));
    // These counts check the table against the comment on strains: alpha (row 1) loses 2, Alpha
    // (row 2) loses 1, charlie (row 3) gains 1.
    QCOMPARE(m_table->count(1, GainLossTable::Lost), 2);
    QCOMPARE(m_table->count(2, GainLossTable::Lost), 1);
    QCOMPARE(m_table->count(3, GainLossTable::Gained), 1);
}

void TestGainLossRows::arrange_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<std::vector<int>>("shown");

    const int gained = GainLossTable::Gained;
    const int lost = GainLossTable::Lost;
    QTest::newRow("file order") << int(GainLossSort::FileOrder) << gained << false << QString()
                                << std::vector<int>{0, 1, 2, 3, 4};
    // Case ignored, then by the bytes: "Alpha" before "alpha".
    QTest::newRow("name") << int(GainLossSort::Name) << gained << false << QString()
                          << std::vector<int>{2, 1, 0, 3, 4};
    QTest::newRow("name descending") << int(GainLossSort::Name) << gained << true << QString()
                                     << std::vector<int>{4, 3, 0, 1, 2};
    // Ties keep file order either way.
    QTest::newRow("lost, most first")
        << int(GainLossSort::Count) << lost << true << QString() << std::vector<int>{1, 2, 0, 3, 4};
    // Ascending, the three strains with no loss (0, 3, 4) come first in file order, then Alpha
    // with 1 and alpha with 2.
    QTest::newRow("lost, fewest first")
        << int(GainLossSort::Count) << lost << false << QString() << std::vector<int>{0, 3, 4, 2, 1};
    // No site before any site.
    QTest::newRow("gained sites") << int(GainLossSort::Sites) << gained << false << QString()
                                  << std::vector<int>{0, 1, 2, 4, 3};
    // Both alpha and Alpha match; name order then puts Alpha (2) before alpha (1).
    QTest::newRow("filtered, ignoring case")
        << int(GainLossSort::Name) << gained << false << "ALPHA" << std::vector<int>{2, 1};
    // "ha" matches alpha, Alpha and charlie, and file order keeps them as 1, 2, 3.
    QTest::newRow("filtered in file order")
        << int(GainLossSort::FileOrder) << gained << false << "ha" << std::vector<int>{1, 2, 3};
    QTest::newRow("nothing matches") << int(GainLossSort::Name) << gained << false << "zulu"
                                     << std::vector<int>{};
}

void TestGainLossRows::arrange()
{
    QFETCH(int, key);
    QFETCH(int, change);
    QFETCH(bool, descending);
    QFETCH(QString, filter);

    // The data columns hold plain ints, which are turned back into the enum types here.
    const GainLossSort sort{GainLossSort::Key(key), GainLossTable::Change(change), descending};
    const std::optional<GainLossRows> rows = GainLossRows::arrange(*m_table, sort, filter);
    QVERIFY(rows);
    QTEST(rows->shown, "shown");
    // Every strain's order is kept for a later filter only when none filtered them.
    QCOMPARE(rows->sorted != nullptr, filter.isEmpty());
    if (rows->sorted)
        QCOMPARE(*rows->sorted, rows->shown);
}

// Given every strain in order, a filter keeps to that order and sorts nothing.
void TestGainLossRows::givenOrder()
{
    // A reversed file order that no sort key gives, so the test can tell the given order from a
    // fresh sort.
    const auto sorted = std::make_shared<const std::vector<int>>(std::vector<int>{4, 3, 2, 1, 0});
    const std::optional<GainLossRows> rows =
        GainLossRows::arrange(*m_table, GainLossSort{GainLossSort::Name}, QStringLiteral("r"), sorted);
    QVERIFY(rows);
    // "r" matches ref, charlie and bravo but not either alpha; they keep the given order 4, 3, 0
    // rather than name order.
    QCOMPARE(rows->shown, (std::vector<int>{4, 3, 0}));
    // The same shared vector comes back, not a copy of it.
    QCOMPARE(rows->sorted, sorted);
    const std::optional<GainLossRows> all =
        GainLossRows::arrange(*m_table, GainLossSort{}, QString(), sorted);
    QVERIFY(all);
    QCOMPARE(all->shown, *sorted);
}

QTEST_GUILESS_MAIN(TestGainLossRows)
#include "tst_gainlossrows.moc"
