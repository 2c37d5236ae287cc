#include "Analysis.h"
#include "SiteScan.h"
#include "WorkControl.h"

#include <QTest>

#include <atomic>
#include <future>
#include <thread>

namespace {

const QString dataDir = QStringLiteral(QUENMARK_TEST_DATA);

QString fixture(const char *name)
{
    return dataDir + u'/' + QLatin1String(name);
}

// A control that counts how often the work looks at it and, once told to, asks it
// to stop.
class CountingControl : public WorkControl
{
public:
    void progress(qint64, qint64) override {}
    bool stopRequested() const override
    {
        ++checks;
        return stop;
    }
    mutable std::atomic<int> checks{0};
    std::atomic<bool> stop{false};
};

// A control that holds the work at its first check until released, and says when
// it got there: the making of a product is then under way on that thread.
class HoldingControl : public WorkControl
{
public:
    void progress(qint64, qint64) override {}
    bool stopRequested() const override
    {
        if (!reached.exchange(true)) {
            reachedPromise.set_value();
            released.wait();
        }
        return stopAfterRelease;
    }
    mutable std::atomic<bool> reached{false};
    mutable std::promise<void> reachedPromise;
    std::shared_future<void> released;
    bool stopAfterRelease = false;
};

} // namespace

// One analysis per hit set: every product made once, on first request, shared by
// whoever asks next; parameters keep products apart; a stop leaves nothing behind.
class TestAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void productsAreMadeOnceAndShareTheirSiteTable()
    {
        Analysis analysis(peptideHitsOf(fixture("peptides-four-strains.fa")));
        const std::shared_ptr<const SiteTable> sites = analysis.siteTable();
        QVERIFY(sites);
        QCOMPARE(analysis.siteTable(), sites);
        QCOMPARE(analysis.siteListing()->table, sites);
        QCOMPARE(analysis.siteListing(), analysis.siteListing());
        QCOMPARE(analysis.yearTable()->siteTable(), sites);
        QCOMPARE(analysis.peptideTable(true)->siteTable(), sites);
        QCOMPARE(analysis.enzymeComparison(), analysis.enzymeComparison());
        // The same text as a table made on its own.
        QCOMPARE(sites->text(), SiteTable::aggregate(analysis.hits())->text());
    }

    void parametersKeepProductsApart()
    {
        Analysis analysis(siteHitsOf(fixture("gainloss-positions.fa"), QStringLiteral("ref")));
        const std::shared_ptr<const PeptideTable> none;
        Analysis::ProfileSettings ninety;
        Analysis::ProfileSettings fifty;
        fifty.holePercent = 50;
        const std::shared_ptr<const StrainProfile> profile = analysis.strainProfile(ninety);
        QVERIFY(profile);
        QCOMPARE(analysis.strainProfile(ninety), profile);
        QVERIFY(analysis.strainProfile(fifty) != profile);
        QCOMPARE(analysis.strainProfile(fifty)->holePercent(), 50.0);
        // Equal regions read twice are one key.
        QString error;
        Analysis::ProfileSettings withRegions;
        withRegions.regions =
            RegionList::parse("a\t1\t4\n", QStringLiteral("r"), analysis.hits()->numbering(), &error);
        QVERIFY2(withRegions.regions, qPrintable(error));
        Analysis::ProfileSettings sameRegions = withRegions;
        sameRegions.regions =
            RegionList::parse("a\t1\t4\n", QStringLiteral("other"), analysis.hits()->numbering(), &error);
        const std::shared_ptr<const StrainProfile> regional = analysis.strainProfile(withRegions);
        QVERIFY(regional != profile);
        QCOMPARE(analysis.strainProfile(sameRegions), regional);
        QCOMPARE(analysis.countsByYear(withRegions)->profile().holePercent(), 90.0);
        QCOMPARE(&analysis.countsByYear(withRegions)->profile(), regional.get());
        // The profile compares with the numbering's reference: the same table the
        // gain and loss asks for; another strain is another reference.
        const std::shared_ptr<const GainLossTable> numbered = analysis.gainLoss(Analysis::numberingReference);
        QVERIFY(profile->comparesWithReference());
        QCOMPARE(analysis.gainLoss(Analysis::numberingReference), numbered);
        QVERIFY(analysis.gainLoss(1) != numbered);
        QCOMPARE(analysis.gainLoss(1)->reference().name, QStringLiteral(">same"));
    }

    // Stepping through reference strains keeps the two tables used last, not one
    // per strain.
    void onlyTheProductsUsedLastAreKept()
    {
        Analysis analysis(siteHitsOf(fixture("gainloss-positions.fa"), QStringLiteral("ref")));
        const std::shared_ptr<const GainLossTable> numbered = analysis.gainLoss(Analysis::numberingReference);
        const std::shared_ptr<const GainLossTable> first = analysis.gainLoss(1);
        const std::shared_ptr<const GainLossTable> second = analysis.gainLoss(2);
        QCOMPARE(analysis.gainLoss(1), first);
        // The numbering's was used longest ago: let go (this test still holds it),
        // it is made anew, and the second strain's goes in its turn.
        const std::shared_ptr<const GainLossTable> again = analysis.gainLoss(Analysis::numberingReference);
        QVERIFY(again != numbered);
        QCOMPARE(again->text(), numbered->text());
        QCOMPARE(analysis.gainLoss(1), first);
        QVERIFY(analysis.gainLoss(2) != second);
    }

    void stoppedProductIsMadeOnNextRequest()
    {
        Analysis analysis(siteHitsOf(fixture("sites-four-strains.fa")));
        CountingControl stopping;
        stopping.stop = true;
        QVERIFY(!analysis.yearTable(&stopping));
        QVERIFY(stopping.checks > 0);
        CountingControl going;
        const std::shared_ptr<const YearTable> years = analysis.yearTable(&going);
        QVERIFY(years);
        QVERIFY(going.checks > 0);
        QCOMPARE(analysis.yearTable(), years);
    }

    // A second request while the first is making the product waits for it and gets
    // the same product; when the first is stopped, the waiting one makes it itself.
    void concurrentRequestWaitsForTheMaking_data()
    {
        QTest::addColumn<bool>("firstStops");
        QTest::newRow("first finishes") << false;
        QTest::newRow("first stops") << true;
    }

    void concurrentRequestWaitsForTheMaking()
    {
        QFETCH(bool, firstStops);
        Analysis analysis(siteHitsOf(fixture("sites-four-strains.fa")));
        std::promise<void> release;
        HoldingControl holding;
        holding.released = release.get_future().share();
        holding.stopAfterRelease = firstStops;
        std::future<void> reached = holding.reachedPromise.get_future();
        auto first = std::async(std::launch::async, [&] { return analysis.siteTable(&holding); });
        reached.wait();

        CountingControl waiting;
        auto second = std::async(std::launch::async, [&] { return analysis.siteTable(&waiting); });
        // The second request waits: it does not make the table while the first
        // does. Its stop flag is all it looks at.
        QTRY_VERIFY(waiting.checks >= 2);
        QCOMPARE(second.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
        release.set_value();

        const std::shared_ptr<const SiteTable> firstTable = first.get();
        const std::shared_ptr<const SiteTable> secondTable = second.get();
        QVERIFY(secondTable);
        if (firstStops)
            QVERIFY(!firstTable);
        else
            QCOMPARE(secondTable, firstTable);
        QCOMPARE(analysis.siteTable(), secondTable);
    }

    void waitingRequestStopsOnItsOwnFlag()
    {
        Analysis analysis(siteHitsOf(fixture("sites-four-strains.fa")));
        std::promise<void> release;
        HoldingControl holding;
        holding.released = release.get_future().share();
        std::future<void> reached = holding.reachedPromise.get_future();
        auto first = std::async(std::launch::async, [&] { return analysis.siteTable(&holding); });
        reached.wait();
        CountingControl waiting;
        waiting.stop = true;
        QVERIFY(!analysis.siteTable(&waiting));
        release.set_value();
        QVERIFY(first.get());
    }
};

QTEST_GUILESS_MAIN(TestAnalysis)
#include "tst_analysis.moc"
