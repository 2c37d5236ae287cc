// The Strains view and the chart of sequons per strain over time, on small
// hand-made files: a row per strain with its year, sequons, sites, holes, gained
// and lost sites and sequons per region; sorting (years as numbers, unknown last),
// the name filter, a double-click showing the strain in the main window, the TSV
// and tree exports of the rows shown, the hole threshold; the chart's means,
// ranges, hollow and hatched thin years, its exports; both opened from the Tools
// menu and following the regions chosen there.
//
// years-thin-and-unknown.fa: sites at 4 and 12 (by position). s1, s2 (1968): 4, 12;
// s3 (1968): 12; A/mallard/Alberta/117/70 and s5 (1970): 4, ten residues long;
// u1 (no year): 4, 12; u2 (no year): 7, 12.

#include "CountsByYear.h"
#include "CountsChart.h"
#include "CountsChartWindow.h"
#include "FileScan.h"
#include "HitSet.h"
#include "RegionChoice.h"
#include "ResultSaver.h"
#include "StrainProfileModel.h"
#include "StrainsWindow.h"

#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "ModelCells.h"
#include "TestFiles.h"

#include <QAction>
#include <QAreaSeries>
#include <QChart>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

const QString yearsFile = QStringLiteral("years-thin-and-unknown.fa");

std::shared_ptr<const HitSet> scanFile(const QString &path, const QString &reference = QString())
{
    ScanSettings settings;
    settings.keepSites = true;
    settings.numbering.reference = reference;
    const FileScan scan = FileScan::run(path, settings, nullptr);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

std::shared_ptr<const RegionList> regionsOf(const QByteArray &text, const SiteNumbering &numbering)
{
    QString error;
    std::optional<RegionList> list = RegionList::parse(text, QStringLiteral("r.tsv"), numbering, &error);
    return list ? std::make_shared<const RegionList>(std::move(*list)) : nullptr;
}

template <class T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

QTableView *tableOf(QWidget *window)
{
    return part<QTableView>(window, "strainsTable");
}

bool arranged(StrainsWindow *window)
{
    return QTest::qWaitFor([window] { return !window->profileModel()->isArranging(); });
}

void clickHeader(QTableView *table, int column)
{
    QHeaderView *header = table->horizontalHeader();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

// The points of a series as "x:y", y to three decimals.
QStringList pointsOf(const QXYSeries *series)
{
    QStringList points;
    if (!series)
        return {QStringLiteral("no series")};
    const QList<QPointF> all = series->points();
    for (const QPointF &point : all)
        points << QStringLiteral("%1:%2").arg(point.x()).arg(point.y(), 0, 'f', 3);
    return points;
}

// The years hatched: those where the hatch series rises.
QStringList hatchedYears(const QChart *chart)
{
    QStringList years;
    const QAreaSeries *hatch = CountsChart::thinYearSeries(chart);
    if (!hatch)
        return {QStringLiteral("no hatch")};
    const QList<QPointF> top = hatch->upperSeries()->points();
    for (qsizetype i = 0; i + 1 < top.size(); i += 2) {
        if (top[i].y() > 0)
            years << QString::number(int(top[i].x() + 0.5));
    }
    return years;
}

} // namespace

class TestStrainsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_main.keepSettingsInFolder(QStringLiteral("quenmark-strains-test"));
        QVERIFY(m_main.openStore());
    }

    void cleanup()
    {
        m_strains.reset();
        m_counts.reset();
        m_main.closeWindow();
        QSettings().clear();
        QCOMPARE(shownTopLevelWindow(), QString());
    }

    // The rows in file order, with regions: every column, the header line and the
    // count; a region file changes the columns and counts anew.
    void rowsAndRegions()
    {
        const std::shared_ptr<const HitSet> hits = scanFile(fixture(yearsFile));
        QVERIFY(hits);
        StrainsWindow *window = strainsWindow(hits);
        QVERIFY(window);
        QCOMPARE(headerLabels(tableOf(window)->model()),
                 (QStringList{"Strain", "Year", "Sequons", "Sites", "Holes"}));
        // Site 4: 5 of the 7 strains covering it (71.4 %); 12: 5 of 5; 7: 1 of 7. At
        // 90 % only 12 is conserved, and every strain covering it has it.
        QCOMPARE(cellRows(tableOf(window)->model()),
                 (QList<QStringList>{{"s1", "1968", "2", "4,12", ""},
                                     {"s2", "1968", "2", "4,12", ""},
                                     {"s3", "1968", "1", "12", ""},
                                     {"A/mallard/Alberta/117/70", "1970", "1", "4", ""},
                                     {"s5", "1970", "1", "4", ""},
                                     {"u1", "", "2", "4,12", ""},
                                     {"u2", "", "2", "7,12", ""}}));
        QCOMPARE(part<QLabel>(window, "numberingLine")->text(),
                 QStringLiteral("Sites by position in each sequence — 7 strains"));
        QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("7 of 7 strains"));

        window->setRegions(regionsOf("front\t1\t5\ntail\t10\t14\n", hits->numbering()));
        QTRY_VERIFY(!window->isCounting() && window->profileModel()->profile());
        QCOMPARE(headerLabels(tableOf(window)->model()),
                 (QStringList{"Strain", "Year", "Sequons", "Sites", "Holes", "front", "tail"}));
        QCOMPARE(cellRows(tableOf(window)->model()).at(6),
                 (QStringList{"u2", "", "2", "7,12", "", "0", "1"}));
        QVERIFY(
            part<QLabel>(window, "numberingLine")->text().endsWith(QStringLiteral("— sequons in 2 regions")));

        // At 70 % site 4 is conserved too: s3 and u2 cover it without a sequon.
        window->setHolePercent(70);
        QTRY_VERIFY(!window->isCounting() && window->profileModel()->profile());
        QCOMPARE(window->profileModel()->profile()->holePercent(), 70.0);
        QStringList holes;
        for (const QStringList &row : cellRows(tableOf(window)->model()))
            holes << row.at(StrainProfileModel::Holes);
        QCOMPARE(holes, (QStringList{"", "", "4", "", "", "", "4"}));
    }

    // Numbered on a reference: gained and lost columns, sorted by the header;
    // years as numbers with unknown last; filtered by name.
    void reference_sortAndFilter()
    {
        const std::shared_ptr<const HitSet> hits = scanFile(fixture(yearsFile), QStringLiteral("s3"));
        QVERIFY(hits && hits->numberingReference());
        StrainsWindow *window = strainsWindow(hits);
        QVERIFY(window);
        QCOMPARE(headerLabels(tableOf(window)->model()),
                 (QStringList{"Strain", "Year", "Sequons", "Sites", "Holes", "Gained", "Lost"}));
        QTableView *table = tableOf(window);
        clickHeader(table, StrainProfileModel::Year);
        QVERIFY(arranged(window));
        QCOMPARE(shownColumn(table, 0),
                 (QStringList{"s1", "s2", "s3", "A/mallard/Alberta/117/70", "s5", "u1", "u2"}));
        // The first click on a count sorts most first; ties stay in file order.
        // Against s3 (site 12) every other strain gains 4 or 7.
        clickHeader(table, 5);
        QVERIFY(arranged(window));
        QCOMPARE(shownColumn(table, 5), (QStringList{"1", "1", "1", "1", "1", "1", "0"}));
        QCOMPARE(shownColumn(table, 0).first(), QStringLiteral("s1"));
        QTest::keyClicks(part<QLineEdit>(window, "strainFilter"), QStringLiteral("S"));
        QVERIFY(arranged(window));
        QCOMPARE(shownColumn(table, 0), (QStringList{"s1", "s2", "s5", "s3"}));
        QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("4 of 7 strains"));
        QVERIFY(part<QLabel>(window, "numberingLine")->text().contains(QStringLiteral("against >s3 1968")));

        // Double-clicking names the strain of the row, whatever its place.
        QSignalSpy activated(window, &StrainsWindow::strainActivated);
        const QPoint middle = table->visualRect(table->model()->index(2, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, middle);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, middle);
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toInt(), 4);
    }

    // The exports write the rows shown, as filtered and sorted: the profile's own
    // table and the tree dataset.
    void exports()
    {
        const std::shared_ptr<const HitSet> hits = scanFile(fixture(yearsFile));
        QVERIFY(hits);
        StrainsWindow *window = strainsWindow(hits);
        QVERIFY(window);
        QTest::keyClicks(part<QLineEdit>(window, "strainFilter"), QStringLiteral("u"));
        QVERIFY(arranged(window));
        const QString tsv = m_main.filePath(QStringLiteral("strains.tsv"));
        ModalScript script({chooseFile(tsv)});
        part<QPushButton>(window, "exportButton")->click();
        QVERIFY(script.done());
        QCOMPARE(script.titles, QStringList{"Export Strains"});
        QCOMPARE(fileBytes(tsv), QByteArray("strain\tyear\tsequons\tsites\tholes\n"
                                            "u1\t\t2\t4,12\t\n"
                                            "u2\t\t2\t7,12\t\n"));
        QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
                 QStringLiteral("Exported 2 strains to %1").arg(QDir::toNativeSeparators(tsv)));

        const QString tree = m_main.filePath(QStringLiteral("tree.txt"));
        ResultSaver::setNextSaveFileName(tree);
        part<QPushButton>(window, "exportTreeButton")->click();
        const std::vector<int> shown{5, 6};
        QCOMPARE(fileBytes(tree),
                 TreeDataset::itolBinary(window->profileModel()->profile()->sites(), &shown));
        // Sites 4, 7 and 12; u1 covers 7 without a sequon.
        QVERIFY(fileBytes(tree).endsWith("u1\t1\t0\t1\nu2\t0\t1\t1\n"));
        QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
                 QStringLiteral("Exported the tree dataset of 2 strains and 3 sites to %1")
                     .arg(QDir::toNativeSeparators(tree)));
    }

    // The chart: a mean line, a range and dots per group, years of few strains
    // hollow and hatched; a region counts only the strains covering it whole.
    void countsChart()
    {
        const std::shared_ptr<const HitSet> hits = scanFile(fixture(yearsFile));
        QVERIFY(hits);
        m_counts = std::make_unique<CountsChartWindow>();
        CountsChartWindow *window = m_counts.get();
        window->setRegions(regionsOf("tail\t10\t14\n", hits->numbering()));
        window->setMinimumStrains(3);
        window->setHits(hits);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(!window->isCounting() && window->counts());

        const CountsChart::GroupSeries all = CountsChart::groupSeries(window->chart(), 0);
        QCOMPARE(pointsOf(all.mean), (QStringList{"1968:1.667", "1970:1.000"}));
        QVERIFY(all.range);
        QCOMPARE(pointsOf(all.range->upperSeries()), (QStringList{"1968:2.000", "1970:1.000"}));
        QCOMPARE(pointsOf(all.range->lowerSeries()), (QStringList{"1968:1.000", "1970:1.000"}));
        QCOMPARE(pointsOf(all.years), QStringList{"1968:1.667"});
        QCOMPARE(pointsOf(all.thinYears), QStringList{"1970:1.000"});
        // The tail (10-14) is covered whole by s1-s3 alone in the known years.
        const CountsChart::GroupSeries tail = CountsChart::groupSeries(window->chart(), 1);
        QCOMPARE(pointsOf(tail.mean), QStringList{"1968:1.000"});
        QCOMPARE(tail.mean->name(), QStringLiteral("tail"));
        QCOMPARE(hatchedYears(window->chart()), QStringList{"1970"});
        QCOMPARE(
            part<QLabel>(window, "numberingLine")->text(),
            QStringLiteral("Sites by position in each sequence — 7 strains, 2 of unknown year, which the "
                           "chart leaves out — a region counts the strains that cover it whole"));

        window->setMinimumStrains(1);
        QCOMPARE(hatchedYears(window->chart()), QStringList());
        QCOMPARE(pointsOf(CountsChart::groupSeries(window->chart(), 0).thinYears), QStringList());

        // The table export is the tidy table; the pictures are whole files.
        const QString tsv = m_main.filePath(QStringLiteral("counts.tsv"));
        ResultSaver::setNextSaveFileName(tsv);
        part<QPushButton>(window, "exportTsvButton")->click();
        QCOMPARE(fileBytes(tsv), window->counts()->text());
        QVERIFY(fileBytes(tsv).startsWith(
            "region\tyear\tstrains\tmean\tmedian\tmin\tmax\nall\t1968\t3\t1.66667\t2\t1\t2\n"));
        const QString svg = m_main.filePath(QStringLiteral("counts.svg"));
        ResultSaver::setNextSaveFileName(svg);
        part<QPushButton>(window, "exportSvgButton")->click();
        const QByteArray drawing = fileBytes(svg);
        QVERIFY(drawing.startsWith("<?xml"));
        QVERIFY(drawing.contains("Sequons per strain by year"));
        QVERIFY(drawing.contains(">tail<"));
        const QString png = m_main.filePath(QStringLiteral("counts.png"));
        ResultSaver::setNextSaveFileName(png);
        part<QPushButton>(window, "exportPngButton")->click();
        QImage picture;
        QVERIFY(picture.load(png));
        QCOMPARE(picture.size(), CountsChart::pictureSize(*window->counts()));
    }

    // From the Tools menu, on the file open; the regions chosen reach both views and
    // a double-click in the Strains view shows the strain in the main window.
    void fromToolsMenu()
    {
        QVERIFY(m_main.showWindow());
        QVERIFY(m_main.openThroughDialog(fixture(yearsFile)));
        m_main.action("action_Strains")->trigger();
        m_main.action("action_CountsChart")->trigger();
        auto *strains = m_main->findChild<StrainsWindow *>();
        auto *counts = m_main->findChild<CountsChartWindow *>();
        QVERIFY(strains && counts);
        QTRY_VERIFY(strains->profileModel()->profile() && counts->counts());
        QCOMPARE(counts->counts()->groupCount(), 1);

        const QString regions = m_main.filePath(QStringLiteral("r.tsv"));
        QVERIFY(writeFile(regions, "tail\t10\t14\n"));
        ModalScript script({chooseFile(regions)});
        m_main.action("action_Regions")->trigger();
        QVERIFY(script.done());
        QTRY_VERIFY(!strains->isCounting() && strains->profileModel()->profile() &&
                    strains->profileModel()->profile()->regionCount() == 1);
        QTRY_VERIFY(!counts->isCounting() && counts->counts() && counts->counts()->groupCount() == 2);
        m_main.action("action_NoRegions")->trigger();
        QTRY_VERIFY(!counts->isCounting() && counts->counts() && counts->counts()->groupCount() == 1);

        QTableView *table = tableOf(strains);
        QTRY_COMPARE(table->model()->rowCount(), 7);
        const QPoint middle = table->visualRect(table->model()->index(3, 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, middle);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, middle);
        QTRY_COMPARE(m_main.chooser()->currentIndex(), 3);
    }

private:
    StrainsWindow *strainsWindow(std::shared_ptr<const HitSet> hits)
    {
        m_strains = std::make_unique<StrainsWindow>();
        StrainsWindow *window = m_strains.get();
        window->setHits(std::move(hits));
        window->show();
        if (!QTest::qWaitForWindowExposed(window) ||
            !QTest::qWaitFor([&] { return !window->isCounting(); }) || !arranged(window))
            return nullptr;
        return window;
    }

    static QStringList shownColumn(QTableView *table, int column)
    {
        QStringList texts;
        for (int r = 0; r < table->model()->rowCount(); ++r)
            texts << table->model()->index(r, column).data().toString();
        return texts;
    }

    std::unique_ptr<StrainsWindow> m_strains;
    std::unique_ptr<CountsChartWindow> m_counts;
    MainWindowFixture m_main;
};

QTEST_MAIN(TestStrainsView)
#include "tst_strainsview.moc"
