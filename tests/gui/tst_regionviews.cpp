// Regions in the window: a region file chosen through Tools > "Regions…", its
// mistakes shown with their line, remembered for each kind of numbering and brought
// back when the numbering changes and at start; the conservation chart's bands (one
// per region with bars, over its bars, overlapping ones on rows of their own) and
// the heat map's brackets (the rows each spans, overlapping ones side by side), in
// the windows and their pictures.
// chart-twelve-strains.fa has sites at positions 5, 13, 19 and 25; 19 holds a
// sequon in one strain of twelve (8.3%), the others in more than 10%.
// numbering-aligned.fa has sites at 5 and 6, by position and by column.

#include "ConservationChart.h"
#include "ConservationChartWindow.h"
#include "FileScan.h"
#include "HitSet.h"
#include "RegionChoice.h"
#include "SiteTable.h"
#include "YearHeatMap.h"
#include "YearHeatMapWindow.h"

#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "TestFiles.h"

#include <QAction>
#include <QBarSeries>
#include <QBuffer>
#include <QChart>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace {

const QString twelveStrains = QStringLiteral("chart-twelve-strains.fa");

std::shared_ptr<const HitSet> scanFile(const QString &path)
{
    ScanSettings settings;
    settings.keepSites = true;
    const FileScan scan = FileScan::run(path, settings, nullptr);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

std::shared_ptr<const RegionList> regionsOf(const QByteArray &text)
{
    QString error;
    std::optional<RegionList> list =
        RegionList::parse(text, QStringLiteral("r.tsv"), SiteNumbering::positions(), &error);
    return list ? std::make_shared<const RegionList>(std::move(*list)) : nullptr;
}

// "name first-last row" for each band.
QStringList bandsOf(const QChart *chart)
{
    QStringList bands;
    if (const RegionBands *item = ConservationChart::regionBands(chart)) {
        for (const RegionBands::Band &band : item->bands())
            bands << QStringLiteral("%1 %2-%3 %4")
                         .arg(band.name)
                         .arg(band.firstBar)
                         .arg(band.lastBar)
                         .arg(band.row);
    }
    return bands;
}

// "name first-last lane" for each bracket, rows as shown.
QStringList bracketsOf(const YearHeatMap &map)
{
    QStringList brackets;
    for (const RegionSpan &span : map.regionSpans())
        brackets << QStringLiteral("%1 %2-%3 %4")
                        .arg(map.regions()->regions()[size_t(span.region)].name)
                        .arg(span.first)
                        .arg(span.last)
                        .arg(span.lane);
    return brackets;
}

// Where bar i stands across the chart.
qreal barCentre(QChart *chart, int bar)
{
    return chart->mapToPosition(QPointF(bar, 0), chart->series().constFirst()).x();
}

} // namespace

class TestRegionViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_main.keepSettingsInFolder(QStringLiteral("quenmark-regions-test"));
        QVERIFY(m_main.openStore());
    }

    void init()
    {
        QSettings().clear();
        QVERIFY(m_main.showWindow());
    }

    void cleanup() { QCOMPARE(m_main.shownAfterClosing(), QString()); }

    // A file chosen through the menu: the open chart and heat map show its regions
    // at once, and "No regions" takes them away and forgets the file.
    void chosenThroughToolsMenu()
    {
        QVERIFY(m_main.openThroughDialog(fixture(twelveStrains), 10000));
        QVERIFY(!m_main.action("action_NoRegions")->isEnabled());
        m_main.action("action_Chart")->trigger();
        m_main.action("action_Years")->trigger();
        auto *chart = m_main->findChild<ConservationChartWindow *>();
        auto *years = m_main->findChild<YearHeatMapWindow *>();
        QVERIFY(chart && years);
        QTRY_VERIFY(chart->sites() && years->table());
        const QSize plainMap = years->heatMap().size();
        const QRectF mapRect(QPointF(0, 0), QSizeF(plainMap));
        const qreal plainGridLeft = years->heatMap().cellRect(0, 0, mapRect).left();
        QCOMPARE(bandsOf(chart->chart()), QStringList());

        const QString path = writeRegions("h.tsv", "early\t1\t13\nlate\t19\t30\n");
        QVERIFY(chooseRegions(path));
        QCOMPARE(m_main->statusBar()->currentMessage(), QStringLiteral("2 regions from h.tsv"));
        QCOMPARE(m_main.regionChoice()->filePath(), path);
        QCOMPARE(QSettings().value(QStringLiteral("regions/byPosition")).toString(), path);
        QVERIFY(m_main.action("action_NoRegions")->isEnabled());
        QCOMPARE(bandsOf(chart->chart()), QStringList({"early 0-1 0", "late 2-3 0"}));
        QCOMPARE(bracketsOf(years->heatMap()), QStringList({"early 0-1 0", "late 2-3 0"}));
        // The brackets stand left of the labels, moving the cells right.
        QVERIFY(years->heatMap().cellRect(0, 0, mapRect).left() > plainGridLeft);

        m_main.action("action_NoRegions")->trigger();
        QVERIFY(!m_main.regionChoice()->regions());
        QVERIFY(!m_main.action("action_NoRegions")->isEnabled());
        QVERIFY(!QSettings().contains(QStringLiteral("regions/byPosition")));
        QVERIFY(!ConservationChart::regionBands(chart->chart()));
        QVERIFY(years->heatMap().regionSpans().empty());
        QCOMPARE(years->heatMap().size(), plainMap);

        // A view opened later takes the regions in use.
        QVERIFY(chooseRegions(path));
        chart->close();
        QTRY_VERIFY(!m_main->findChild<ConservationChartWindow *>());
        m_main.action("action_Chart")->trigger();
        chart = m_main->findChild<ConservationChartWindow *>();
        QTRY_VERIFY(chart && chart->sites());
        QCOMPARE(bandsOf(chart->chart()), QStringList({"early 0-1 0", "late 2-3 0"}));
    }

    // A mistake is shown in a box that names the file and line; the regions in use
    // stay, and so does the file remembered.
    void mistakeShownWithItsLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("two fields") << QByteArray("ok\t1\t5\n# note\nbad\t9\n")
                                    << QStringLiteral(
                                           "bad.tsv, line 3: expected three tab-separated fields (name, "
                                           "first site, last site), found 2");
        QTest::newRow("no such label")
            << QByteArray("ok\t1\t5\nins\t5\t158a\n")
            << QStringLiteral(
                   "bad.tsv, line 2: \"158a\" is not a site label when sites are numbered by position");
        QTest::newRow("backwards") << QByteArray("back\t9\t2\n")
                                   << QStringLiteral(
                                          "bad.tsv, line 1: the first site, 9, comes after the last, 2");
    }

    void mistakeShownWithItsLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        const QString good = writeRegions("good.tsv", "first\t1\t9\n");
        QVERIFY(chooseRegions(good));
        const std::shared_ptr<const RegionList> before = m_main.regionChoice()->regions();
        QSignalSpy changed(m_main.regionChoice(), &RegionChoice::changed);

        ModalScript script({chooseFile(writeRegions("bad.tsv", text)), clickButton(QStringLiteral("OK"))});
        m_main.action("action_Regions")->trigger();
        QVERIFY(script.done());
        QCOMPARE(script.titles, QStringList({QStringLiteral("Regions"), QStringLiteral("Regions")}));
        QCOMPARE(script.texts.at(1), message);
        QCOMPARE(script.textFormats.at(1), Qt::PlainText);
        QCOMPARE(m_main.regionChoice()->regions(), before);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(QSettings().value(QStringLiteral("regions/byPosition")).toString(), good);
    }

    // Each kind of numbering has its own file: switching the numbering of the file
    // on display switches the regions, and the chart follows; a new window starts
    // with those of its numbering.
    void rememberedPerNumbering()
    {
        QVERIFY(m_main.openThroughDialog(fixture(QStringLiteral("numbering-aligned.fa")), 10000));
        m_main.action("action_Chart")->trigger();
        auto *chart = m_main->findChild<ConservationChartWindow *>();
        QVERIFY(chart);
        const QString byPosition = writeRegions("positions.tsv", "pos\t1\t11\n");
        const QString byColumn = writeRegions("columns.tsv", "col\t1\t5\n");
        QVERIFY(chooseRegions(byPosition));
        QTRY_COMPARE(bandsOf(chart->chart()), QStringList({"pos 0-1 0"}));

        QVERIFY(m_main.readAfter([this] { m_main.action("action_Aligned")->trigger(); }));
        QVERIFY(!m_main.regionChoice()->regions());
        QTRY_VERIFY(chart->sites());
        QCOMPARE(bandsOf(chart->chart()), QStringList());
        QVERIFY(chooseRegions(byColumn));
        QCOMPARE(bandsOf(chart->chart()), QStringList({"col 0-0 0"}));

        QVERIFY(m_main.readAfter([this] { m_main.action("action_Aligned")->trigger(); }));
        QCOMPARE(m_main.regionChoice()->filePath(), byPosition);
        QTRY_COMPARE(bandsOf(chart->chart()), QStringList({"pos 0-1 0"}));

        // At start, before any file: the numbering the next file is read with.
        QVERIFY(m_main.showWindow());
        QCOMPARE(m_main.regionChoice()->filePath(), byPosition);
        QVERIFY(changeNumberingWithoutFile([this] { m_main.action("action_Aligned")->trigger(); }));
        QCOMPARE(m_main.regionChoice()->filePath(), byColumn);
        QCOMPARE(m_main.regionChoice()->regions()->regions()[0].name, QStringLiteral("col"));
    }

    // A remembered file that the new numbering cannot read is told once in the
    // status bar, with no box, and no regions are used until a numbering reads it.
    void rememberedFileThatNoLongerFits()
    {
        NumberingRequest fromFive;
        fromFive.reference = QStringLiteral("ref");
        fromFive.numberingStart = 5;
        NumberingRequest fromOne = fromFive;
        fromOne.numberingStart = 1;
        m_main.setNumbering(fromFive);
        // Residues before the one numbered 1 count -1, -2, ...
        const QString signal = writeRegions("signal.tsv", "signal\t-4\t-1\nrest\t1\t20\n");
        QVERIFY(chooseRegions(signal));
        QCOMPARE(QSettings().value(QStringLiteral("regions/onReference")).toString(), signal);

        QVERIFY(changeNumberingWithoutFile([&] { m_main.setNumbering(fromOne); }));
        QVERIFY(!m_main.regionChoice()->regions());
        QCOMPARE(m_main->statusBar()->currentMessage(),
                 QStringLiteral("No regions: signal.tsv, line 1: \"-4\" is not a site label when sites are "
                                "numbered on reference ref from residue 1"));
        QVERIFY(!QApplication::activeModalWidget());
        // Asked again for the same numbering, it is not told again.
        m_main->statusBar()->clearMessage();
        m_main.setNumbering(fromOne);
        QCOMPARE(m_main->statusBar()->currentMessage(), QString());

        QVERIFY(changeNumberingWithoutFile([&] { m_main.setNumbering(fromFive); }));
        QCOMPARE(m_main.regionChoice()->filePath(), signal);
        // A window that starts in a numbering the file does not fit says so in the
        // status bar too.
        QSettings().setValue(QStringLiteral("regions/byPosition"), signal);
        QVERIFY(m_main.showWindow());
        QVERIFY(!m_main.regionChoice()->regions());
        QCOMPARE(m_main->statusBar()->currentMessage(),
                 QStringLiteral("No regions: signal.tsv, line 1: \"-4\" is not a site label when sites are "
                                "numbered by position"));
    }

    // One band per region with bars, over exactly its bars, under the site axis;
    // overlapping regions on band rows of their own; the threshold changes the bars
    // a band spans.
    void chartBands_data()
    {
        QTest::addColumn<QByteArray>("regions");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QStringList>("bands");
        const QByteArray overlapping = "all\t1\t30\nmid\t13\t19\nlate\t19\t25\nnone\t26\t40\n";
        QTest::newRow("side by side")
            << QByteArray("a\t1\t10\nb\t11\t30\n") << 1.0 << QStringList({"a 0-0 0", "b 1-3 0"});
        QTest::newRow("overlapping") << overlapping << 1.0
                                     << QStringList({"all 0-3 0", "mid 1-2 1", "late 2-3 2"});
        // Without site 19 mid and late no longer share a bar.
        QTest::newRow("overlapping at 10%")
            << overlapping << 10.0 << QStringList({"all 0-2 0", "mid 1-1 1", "late 2-2 1"});
        QTest::newRow("no region with bars") << QByteArray("none\t26\t40\n") << 1.0 << QStringList();
    }

    void chartBands()
    {
        QFETCH(QByteArray, regions);
        QFETCH(double, minimum);
        QFETCH(QStringList, bands);
        ConservationChartWindow window;
        window.setHits(scanFile(fixture(twelveStrains)));
        window.setMinimumPercent(minimum);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.sites());
        // Laid out: the value axis's labels stand left of the plot.
        QTRY_VERIFY(window.chart()->plotArea().left() > window.chart()->margins().left() + 20);
        const QRectF plainPlot = window.chart()->plotArea();
        const std::shared_ptr<const RegionList> list = regionsOf(regions);
        QVERIFY(list);
        window.setRegions(list);
        QCOMPARE(bandsOf(window.chart()), bands);
        const RegionBands *item = ConservationChart::regionBands(window.chart());
        QCOMPARE(item != nullptr, !bands.isEmpty());
        if (!item) {
            QCOMPARE(window.chart()->plotArea(), plainPlot);
            return;
        }
        QTRY_VERIFY(window.chart()->plotArea().height() < plainPlot.height());
        const QRectF plot = window.chart()->plotArea();
        const int bars = int(window.shownRows().size());
        for (int i = 0; i < int(item->bands().size()); ++i) {
            const RegionBands::Band &band = item->bands()[size_t(i)];
            const QRectF rect = item->bandRect(i);
            // Under the axis, a row lower for each row up, over its bars alone.
            QVERIFY(rect.top() > plot.bottom());
            QVERIFY(rect.bottom() <= window.chart()->size().height());
            QVERIFY(rect.left() < barCentre(window.chart(), band.firstBar));
            QVERIFY(rect.right() > barCentre(window.chart(), band.lastBar));
            if (band.firstBar > 0)
                QVERIFY(rect.left() > barCentre(window.chart(), band.firstBar - 1));
            if (band.lastBar < bars - 1)
                QVERIFY(rect.right() < barCentre(window.chart(), band.lastBar + 1));
            for (int j = 0; j < i; ++j) {
                const RegionBands::Band &other = item->bands()[size_t(j)];
                if (other.row < band.row)
                    QVERIFY(item->bandRect(j).bottom() <= rect.top());
            }
        }

        // Without regions the chart is as before.
        window.setRegions(nullptr);
        QVERIFY(!ConservationChart::regionBands(window.chart()));
        QTRY_COMPARE(window.chart()->plotArea(), plainPlot);
    }

    // The pictures: the bands' names are drawn; without regions the picture is the
    // same whether the regions were asked for as none or not at all.
    void chartPictures()
    {
        const std::shared_ptr<const HitSet> hits = scanFile(fixture(twelveStrains));
        QVERIFY(hits);
        const SiteTable sites = *SiteTable::aggregate(hits);
        const std::shared_ptr<const RegionList> list = regionsOf("early\t1\t13\nlate\t19\t30\n");
        const auto svg = [&](const RegionList *regions) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            QString error;
            writeConservationChart(out, PictureFormat::Svg, QStringLiteral("t"), sites, 1.0, &error, regions);
            return out.data();
        };
        const QByteArray plain = svg(nullptr);
        const QByteArray empty = svg(regionsOf("far\t100\t200\n").get());
        const QByteArray banded = svg(list.get());
        QCOMPARE(empty, plain);
        QVERIFY(!plain.contains(">early<"));
        QVERIFY(banded.contains(">early<") && banded.contains(">late<"));

        const QString plainPng = m_main.filePath(QStringLiteral("plain.png"));
        const QString bandedPng = m_main.filePath(QStringLiteral("banded.png"));
        QString error;
        QVERIFY2(saveConservationChart(sites, plainPng, &error), qPrintable(error));
        QVERIFY2(saveConservationChart(sites, bandedPng, &error, 1.0, list.get()), qPrintable(error));
        const QImage plainImage(plainPng);
        const QImage bandedImage(bandedPng);
        QCOMPARE(bandedImage.width(), plainImage.width());
        QVERIFY(bandedImage.height() > plainImage.height());
    }

    // The heat map's brackets span the rows of their regions, overlapping ones side
    // by side left of the labels; the minimum percent changes the rows they span.
    void heatMapBrackets()
    {
        YearHeatMapWindow window;
        window.setHits(scanFile(fixture(twelveStrains)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.table());
        const YearHeatMap &map = window.heatMap();
        const QSize plainSize = map.size();
        QCOMPARE(int(map.rows().size()), 4);

        window.setRegions(regionsOf("all\t1\t30\nmid\t13\t19\nlate\t19\t25\nnone\t26\t40\n"));
        QCOMPARE(bracketsOf(map), QStringList({"all 0-3 0", "mid 1-2 1", "late 2-3 2"}));
        QCOMPARE(map.size().height(), plainSize.height());
        const QRectF target(QPointF(0, 0), QSizeF(map.size()));
        const QRectF firstCell = map.cellRect(0, 0, target);
        for (int i = 0; i < int(map.regionSpans().size()); ++i) {
            const RegionSpan &span = map.regionSpans()[size_t(i)];
            const QRectF bracket = map.regionRect(i, target);
            // As high as its rows, left of the cells, lane 0 nearest them.
            QCOMPARE(bracket.top(), map.cellRect(span.first, 0, target).top());
            QCOMPARE(bracket.bottom(), map.cellRect(span.last, 0, target).bottom());
            QVERIFY(bracket.right() < firstCell.left());
            if (span.lane > 0)
                QVERIFY(bracket.right() <= map.regionRect(0, target).left());
        }

        auto *minimum = window.findChild<QDoubleSpinBox *>(QStringLiteral("minimumPercent"));
        QVERIFY(minimum);
        minimum->setValue(10);
        QCOMPARE(int(map.rows().size()), 3);
        QCOMPARE(bracketsOf(map), QStringList({"all 0-2 0", "mid 1-1 1", "late 2-2 1"}));
        QVERIFY(map.cellText(map.rows()[1], 0).endsWith(QStringLiteral("\nRegions: all,mid")));

        window.setRegions(nullptr);
        minimum->setValue(1);
        QVERIFY(map.regionSpans().empty());
        QCOMPARE(map.size(), plainSize);
        QVERIFY(!map.cellText(map.rows()[1], 0).contains(QStringLiteral("Regions")));
    }

private:
    QString writeRegions(const char *name, const QByteArray &text) const
    {
        const QString path = m_main.filePath(QLatin1String(name));
        return writeFile(path, text) ? path : QString();
    }

    // Chooses a region file through Tools > "Regions…"; true when it is in use.
    bool chooseRegions(const QString &path)
    {
        ModalScript script({chooseFile(path)});
        m_main.action("action_Regions")->trigger();
        return script.done() && m_main.regionChoice()->filePath() == path && m_main.regionChoice()->regions();
    }

    // Before any file, a numbering changes at once and reads nothing.
    bool changeNumberingWithoutFile(const std::function<void()> &change)
    {
        Openings finished(m_main);
        change();
        return finished.count() == 0 && !m_main.isBusy();
    }

    MainWindowFixture m_main;
};

QTEST_MAIN(TestRegionViews)
#include "tst_regionviews.moc"
