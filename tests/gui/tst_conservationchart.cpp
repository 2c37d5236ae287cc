// The conservation chart and its window on hand-made files: the bars equal the site
// table's rows, numbered by position and on a reference; the threshold hides exactly
// the rows below it, compared as shown; the tooltips, on a real hover too; many
// sites scroll; PNG and SVG files, from the window and from saveConservationChart,
// and the failures of both; a window emptied and given a newer hit set.

#include "ConservationChart.h"
#include "ConservationChartWindow.h"
#include "FileScan.h"
#include "HitSet.h"
#include "PictureFile.h"
#include "ResultSaver.h"
#include "ProductJob.h"
#include "SiteListing.h"
#include "SiteTable.h"

#include "ModalAnswer.h"
#include "TestFiles.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolTip>
#include <QValueAxis>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace {

// Twelve strains: at 5 each has a sequon with a peptide of its own; at 13 seven
// have one; at 19 only s01; at 25 s01 and s02, of the eight long enough to cover it.
const QString twelveStrains = QStringLiteral("chart-twelve-strains.fa");
// The strains' sequence with two more residues in front and none at 19 to 21: on it
// from residue 3, site 19 lies in an insertion after residue 18.
const QString reference = QStringLiteral("chart-reference.fa");

// Scans a file with its sites kept and numbered either by position or on a reference from
// numberingStart. The hit set is returned only when the scan reaches Done; any other status gives
// null, and readyWindow and siteTable pass that null on so the caller's QVERIFY fails instead of
// dereferencing it.
std::shared_ptr<const HitSet> scanFile(const QString &path, const QString &referenceFile = QString(),
                                       int numberingStart = 1)
{
    ScanSettings settings;
    settings.keepSites = true;
    settings.numbering.reference = referenceFile;
    settings.numbering.numberingStart = numberingStart;
    const FileScan scan = FileScan::run(path, settings, nullptr);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

// Keeps only the table of the listing SiteListing::make builds. It gives null when make yields no
// listing, so one null check covers both a failed scan and a failed listing.
std::shared_ptr<const SiteTable> siteTable(std::shared_ptr<const HitSet> hits)
{
    std::optional<SiteListing> listing = SiteListing::make(std::move(hits));
    return listing ? listing->table : nullptr;
}

// The first horizontal axis, cast to the category axis that holds the site labels. It is null when
// the chart has no horizontal axis at all, as after setHits(nullptr), or when that axis is of
// another kind.
QBarCategoryAxis *siteAxis(const QChart *chart)
{
    const QList<QAbstractAxis *> axes = chart->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.constFirst());
}

QStringList barLabels(const QChart *chart)
{
    QBarCategoryAxis *axis = siteAxis(chart);
    // With no site axis the list is empty, so a comparison with the expected labels fails plainly
    // rather than crashing.
    return axis ? axis->categories() : QStringList();
}

QList<qreal> barValues(const QBarSet *set)
{
    QList<qreal> values;
    // A null set is checked in the loop condition and gives an empty list.
    for (int i = 0; set && i < set->count(); ++i)
        values << set->at(i);
    return values;
}

// Turns row indices into site labels so that shownRows can be compared with the axis categories
// and the test data.
QStringList rowLabels(const SiteTable &sites, const std::vector<int> &rows)
{
    QStringList labels;
    for (int row : rows)
        labels << sites.label(row);
    return labels;
}

// A linear search by label. It returns -1 when no row has that label, which the callers reject
// with QVERIFY(row >= 0).
int rowOfLabel(const SiteTable &sites, const QString &label)
{
    for (int r = 0; r < sites.rowCount(); ++r) {
        if (sites.label(r) == label)
            return r;
    }
    return -1;
}

// Finds a child widget by its object name at any depth and cast to T. It returns null when none
// matches, which the tests check before using the widget.
template <class T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// A file of one strain with a sequon at every third residue from 1: count sites.
QByteArray manySites(int count)
{
    // With count 3 the sequence is NASNASNASK, with sequons starting at 1, 4 and 7. The last site
    // of count sites is therefore 1 + 3 × (count − 1), for example 178 for 60, the value
    // manySitesScroll expects at the axis end.
    return ">many\n" + QByteArray("NAS").repeated(count) + "K\n";
}

} // namespace

// QTest runs each private slot as a test, calls cleanup after each one, and runs a _data slot
// first to supply that test's rows. Windows made by readyWindow are kept in m_windows until
// cleanup deletes them.
class TestConservationChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void barsEqualTableRows_data();
    void barsEqualTableRows();
    void thresholdHidesRowsBelow_data();
    void thresholdHidesRowsBelow();
    void thresholdComparesShownPercent();
    void thresholdTypedKeepsDecimals_data();
    void thresholdTypedKeepsDecimals();
    void toolTipText_data();
    void toolTipText();
    void hoverShowsToolTip();
    void manySitesScroll();

    void savePictureWritesFormats_data();
    void savePictureWritesFormats();
    void savePictureRefuses_data();
    void savePictureRefuses();
    void picturesKeepLabelsWhole();
    void windowExports_data();
    void windowExports();
    void windowExportFailureWarns();

    void noHitSetEmptiesWindow();
    void newerHitSetReplacesChart_data();
    void newerHitSetReplacesChart();

private:
    // A shown window on the hit set once its sites are counted; null when the count
    // never ended.
    ConservationChartWindow *readyWindow(std::shared_ptr<const HitSet> hits);
    // Files written by a test live in the temporary folder, apart from the fixtures.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // Held as QPointer so that a window already deleted shows up as null rather than dangling.
    QList<QPointer<ConservationChartWindow>> m_windows;
};

void TestConservationChart::initTestCase()
{
    // The temporary folder is made the current folder, so any file written under a bare name lands
    // there and goes away with the folder. Without native dialogs, message boxes are Qt widgets,
    // so test code can find and answer them.
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestConservationChart::cleanup()
{
    // The tooltip is hidden and the windows deleted before the checks below. Otherwise a window or
    // tooltip left over from one test would be counted against the next one.
    QToolTip::hideText();
    // Deleting through a QPointer that a test already cleared deletes a null pointer, which does
    // nothing.
    for (const QPointer<ConservationChartWindow> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    // A tooltip hides after a short delay.
    QTRY_VERIFY(!QToolTip::isVisible());
    // Every top-level widget must now be hidden, so a dialog or window that a test left open fails
    // that test by its class name.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

ConservationChartWindow *TestConservationChart::readyWindow(std::shared_ptr<const HitSet> hits)
{
    if (!hits)
        return nullptr;
    // The window is recorded before any wait can fail, so cleanup deletes it even when this
    // returns null.
    auto *window = new ConservationChartWindow;
    m_windows << window;
    window->setHits(std::move(hits));
    window->show();
    // A window is ready only once it is on screen and isCounting has turned false. qWaitFor gives
    // up after its default timeout, and the null then returned fails the caller's QVERIFY.
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([&] { return !window->isCounting(); }))
        return nullptr;
    return window;
}

void TestConservationChart::barsEqualTableRows_data()
{
    QTest::addColumn<QString>("referenceFile");
    QTest::addColumn<int>("numberingStart");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("numberingLine");

    // Numbered by position, the labels are each site's own residue number.
    QTest::newRow("positions") << QString() << 1 << QStringList{"5", "13", "19", "25"}
                               << "Sites by position in each sequence — 12 strains";
    // On the reference from residue 3, sites 5 and 13 keep their numbers. Site 19 becomes 18a
    // because the strains' residues 19 to 21 have no reference residue, and every later site moves
    // back three, so 25 becomes 22.
    QTest::newRow("on a reference, from residue 3")
        << fixture(reference) << 3 << QStringList{"5", "13", "18a", "22"}
        << "Sites in A/Chart/1/2000 numbering, from residue 3 — 12 strains";
}

void TestConservationChart::barsEqualTableRows()
{
    QFETCH(QString, referenceFile);
    QFETCH(int, numberingStart);
    QFETCH(QStringList, labels);
    QFETCH(QString, numberingLine);

    ConservationChartWindow *window =
        readyWindow(scanFile(fixture(twelveStrains), referenceFile, numberingStart));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Site Conservation"));
    QVERIFY(window->isWindow());
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), numberingLine);
    // Every site has sequons in 1 % of the strains or more: all are shown at first.
    QCOMPARE(window->minimumPercent(), 1.0);
    QCOMPARE(window->slider()->value(), 10);

    const QChart *chart = window->chart();
    const SiteTable &sites = *window->sites();
    QCOMPARE(sites.rowCount(), 4);
    // The axis labels, the window's shown rows and the table rows must all be the same four sites
    // in the same order.
    QCOMPARE(barLabels(chart), labels);
    QCOMPARE(rowLabels(sites, window->shownRows()), labels);
    QList<qreal> strainShares;
    QList<qreal> coveringShares;
    for (int r = 0; r < sites.rowCount(); ++r) {
        strainShares << sites.percentSequons(r);
        coveringShares << sites.percentCovered(r);
    }
    QCOMPARE(barValues(ConservationChart::strainSet(chart)), strainShares);
    QCOMPARE(barValues(ConservationChart::coveringSet(chart)), coveringShares);
    // And by hand: 12, 7 and 1 strains of 12; 2 of 12, but of the 8 covering at the last.
    const QList<qreal> strainsByHand{100.0, 700.0 / 12, 100.0 / 12, 200.0 / 12};
    const QList<qreal> coveringByHand{100.0, 700.0 / 12, 100.0 / 12, 25.0};
    for (int i = 0; i < 4; ++i) {
        // qFuzzyCompare allows for the last-bit differences between the table's arithmetic and
        // these divisions. It would fail on zero, but no share here is zero.
        QVERIFY(qFuzzyCompare(strainShares[i], strainsByHand[i]));
        QVERIFY(qFuzzyCompare(coveringShares[i], coveringByHand[i]));
    }

    QCOMPARE(ConservationChart::strainSet(chart)->label(), QStringLiteral("Strains with a sequon"));
    QCOMPARE(ConservationChart::coveringSet(chart)->label(),
             QStringLiteral("Covering strains with a sequon"));
    // The chart has exactly one vertical axis, a value axis fixed from 0 to 100 %, shared by both
    // bar sets.
    const QList<QAbstractAxis *> vertical = chart->axes(Qt::Vertical);
    QCOMPARE(vertical.size(), 1);
    const auto *percentAxis = qobject_cast<const QValueAxis *>(vertical.constFirst());
    QVERIFY(percentAxis);
    QCOMPARE(percentAxis->min(), 0.0);
    QCOMPARE(percentAxis->max(), 100.0);
    QCOMPARE(percentAxis->titleText(), QStringLiteral("Strains (%)"));
    QCOMPARE(chart->title(),
             QStringLiteral("Sequon conservation — ") + sites.hits().numbering().description());
    // The site axis title carries the threshold and the number of strains.
    QCOMPARE(siteAxis(chart)->titleText(), QStringLiteral("Site (sequons in at least 1% of 12 strains)"));
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("4 of 4 sites shown"));
}

void TestConservationChart::thresholdHidesRowsBelow_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<QStringList>("labels");

    // The shares are 100, 58.3, 8.3 and 16.7 % as shown.
    QTest::newRow("none") << 0.0 << QStringList{"5", "13", "19", "25"};
    QTest::newRow("at the rarest site") << 8.3 << QStringList{"5", "13", "19", "25"};
    QTest::newRow("just above it") << 8.4 << QStringList{"5", "13", "25"};
    QTest::newRow("at a covered share") << 16.7 << QStringList{"5", "13", "25"};
    // 16.8 hides site 25 even though its covering share is 25 %, so the threshold is held against
    // the strain share only.
    QTest::newRow("above every share but two") << 16.8 << QStringList{"5", "13"};
    QTest::newRow("seven of twelve") << 58.3 << QStringList{"5", "13"};
    QTest::newRow("above seven of twelve") << 58.4 << QStringList{"5"};
    // At exactly 100, site 5's 100 % still passes: the test is at least, not above.
    QTest::newRow("every strain") << 100.0 << QStringList{"5"};
}

void TestConservationChart::thresholdHidesRowsBelow()
{
    QFETCH(double, minimum);
    QFETCH(QStringList, labels);

    ConservationChartWindow *window = readyWindow(scanFile(fixture(twelveStrains)));
    QVERIFY(window);
    const SiteTable &sites = *window->sites();
    auto *spin = part<QDoubleSpinBox>(window, "minimumPercent");
    QVERIFY(spin);

    // Moved by the slider, in tenths of a percent: the spin box follows.
    window->slider()->setValue(int(minimum * 10 + 0.5));
    QCOMPARE(spin->value(), minimum);
    QCOMPARE(barLabels(window->chart()), labels);
    QCOMPARE(rowLabels(sites, window->shownRows()), labels);
    // The static ConservationChart::shownRows must agree with what the window chose for the same
    // minimum.
    QCOMPARE(rowLabels(sites, ConservationChart::shownRows(sites, minimum)), labels);
    QCOMPARE(part<QLabel>(window, "shownCount")->text(),
             QStringLiteral("%1 of 4 sites shown").arg(labels.size()));
    // Each bar is its own row's.
    QList<qreal> shares;
    for (int row : window->shownRows())
        shares << sites.percentSequons(row);
    QCOMPARE(barValues(ConservationChart::strainSet(window->chart())), shares);

    // Typed into the spin box, from every site shown: the slider follows.
    window->slider()->setValue(0);
    QCOMPARE(barLabels(window->chart()).size(), 4);
    spin->setValue(minimum);
    QCOMPARE(window->slider()->value(), int(minimum * 10 + 0.5));
    QCOMPARE(barLabels(window->chart()), labels);
}

void TestConservationChart::thresholdTypedKeepsDecimals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QStringList>("labels");

    // The shares are 100, 58.3, 8.3 and 16.7 % as shown.
    QTest::newRow("a decimal") << "2.5" << 2.5 << QStringList{"5", "13", "19", "25"};
    QTest::newRow("a decimal that hides a site") << "8.4" << 8.4 << QStringList{"5", "13", "25"};
    QTest::newRow("two digits, a decimal") << "58.3" << 58.3 << QStringList{"5", "13"};
    QTest::newRow("a decimal above a share") << "58.4" << 58.4 << QStringList{"5"};
    QTest::newRow("below one") << "0.5" << 0.5 << QStringList{"5", "13", "19", "25"};
    QTest::newRow("whole") << "100" << 100.0 << QStringList{"5"};
}

// Typed key by key as a person types, over the box's text: every digit stays, and
// the slider and the bars follow.
void TestConservationChart::thresholdTypedKeepsDecimals()
{
    QFETCH(QString, typed);
    QFETCH(double, percent);
    QFETCH(QStringList, labels);

    ConservationChartWindow *window = readyWindow(scanFile(fixture(twelveStrains)));
    QVERIFY(window);
    auto *spin = part<QDoubleSpinBox>(window, "minimumPercent");
    QVERIFY(spin);
    // With focus and all text selected, the typed keys replace the box's text instead of adding to
    // it.
    spin->setFocus();
    spin->selectAll();
    // One key every 60 ms. The window is updated on each partial entry, so every digit has to
    // survive those updates.
    QTest::keyClicks(spin, typed, Qt::NoModifier, 60);
    QCOMPARE(spin->value(), percent);
    // The box shows the exact text typed, followed by its " %" suffix.
    QCOMPARE(spin->text(), typed + QStringLiteral(" %"));
    QCOMPARE(window->minimumPercent(), percent);
    QCOMPARE(window->slider()->value(), int(percent * 10 + 0.5));
    QCOMPARE(barLabels(window->chart()), labels);
    // Leaving the box writes the value in its own form.
    QTest::keyClick(spin, Qt::Key_Tab);
    QCOMPARE(spin->value(), percent);
}

void TestConservationChart::thresholdComparesShownPercent()
{
    // 29 strains of 100 is 28.999999999999996 in doubles, shown as 29.0 %.
    QByteArray strains;
    for (int i = 0; i < 100; ++i)
        strains += ">s" + QByteArray::number(i) + (i < 29 ? "\nMAKNGSKAA\n" : "\nMAKAAAKAA\n");
    const QString file = path(QStringLiteral("29-of-100.fa"));
    QVERIFY(writeFile(file, strains));
    const std::shared_ptr<const SiteTable> sites = siteTable(scanFile(file));
    QVERIFY(sites);
    QCOMPARE(sites->rowCount(), 1);
    // The raw share is below 29 and only its shown form, 29.0, reaches 29. So the result on the
    // next line only holds if the threshold is compared with the shown value.
    QVERIFY(sites->percentSequons(0) < 29);
    QCOMPARE(ConservationChart::shownRows(*sites, 29.0), std::vector<int>{0});
    // 29.1 is above the shown 29.0, so the single site goes.
    QCOMPARE(ConservationChart::shownRows(*sites, 29.1), std::vector<int>());
}

void TestConservationChart::toolTipText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    // Ten peptides are listed, in the order of their first strain.
    QTest::newRow("twelve peptides") << twelveStrains << "5"
                                     << "Site 5\n"
                                        "Strains with a sequon: 12/12 (100.0%)\n"
                                        "Covering strains with a sequon: 12/12 (100.0%)\n"
                                        "12 peptides:\n"
                                        "  KNGSAAGRE\n  KNGSCAGRE\n  KNGSDAGRE\n  KNGSEAGRE\n  KNGSFAGRE\n"
                                        "  KNGSGAGRE\n  KNGSHAGRE\n  KNGSIAGRE\n  KNGSLAGRE\n  KNGSMAGRE\n"
                                        "  and 2 more";
    // The residue after the peptide's end differs at 19: two peptides.
    QTest::newRow("two peptides in seven strains") << twelveStrains << "13"
                                                   << "Site 13\n"
                                                      "Strains with a sequon: 7/12 (58.3%)\n"
                                                      "Covering strains with a sequon: 7/12 (58.3%)\n"
                                                      "2 peptides:\n"
                                                      "  RENATGGKN\n"
                                                      "  RENATGGKD";
    // The covering count differs from the strain count here: 2 of 8 covering strains is 25.0 %
    // against 2 of 12.
    QTest::newRow("fewer covering strains") << twelveStrains << "25"
                                            << "Site 25\n"
                                               "Strains with a sequon: 2/12 (16.7%)\n"
                                               "Covering strains with a sequon: 2/8 (25.0%)\n"
                                               "1 peptide:\n"
                                               "  RNYSLEK";
    // No cleavage residue after the sequon: no peptide.
    QTest::newRow("no peptide") << "no-peptide.fa"
                                << "4"
                                << "Site 4\n"
                                   "Strains with a sequon: 1/1 (100.0%)\n"
                                   "Covering strains with a sequon: 1/1 (100.0%)\n"
                                   "No peptide: no strain has a hit here";
}

void TestConservationChart::toolTipText()
{
    QFETCH(QString, file);
    QFETCH(QString, label);
    QFETCH(QString, text);

    // Fixtures come from the shared test files. The no-peptide case is written here into the
    // temporary folder, with a single sequon at residue 4.
    QString filePath = fixture(file);
    if (file == QLatin1String("no-peptide.fa")) {
        filePath = path(file);
        QVERIFY(writeFile(filePath, ">a\nMAKNVTLL\n"));
    }
    const std::shared_ptr<const SiteTable> sites = siteTable(scanFile(filePath));
    QVERIFY(sites);
    const int row = rowOfLabel(*sites, label);
    QVERIFY(row >= 0);
    // The whole tooltip text is compared, line breaks and indentation included.
    QCOMPARE(ConservationChart::toolTip(*sites, row), text);
}

void TestConservationChart::hoverShowsToolTip()
{
    ConservationChartWindow *window = readyWindow(scanFile(fixture(twelveStrains)));
    QVERIFY(window);
    // Site 19 hidden: the third pair of bars is site 25's.
    window->slider()->setValue(84);
    QCOMPARE(barLabels(window->chart()), (QStringList{"5", "13", "25"}));
    const SiteTable &sites = *window->sites();
    const QString expected = ConservationChart::toolTip(sites, rowOfLabel(sites, QStringLiteral("25")));

    // The mouse over the middle of site 25's covering bar (the right one of its pair).
    QChart *chart = window->chart();
    QChartView *view = window->chartView();
    // Until the chart has been laid out, its plot area is empty and mapToPosition would give a
    // meaningless point.
    QTRY_VERIFY(chart->plotArea().width() > 0);
    QAbstractSeries *series = chart->series().constFirst();
    // The categories lie at whole x values, so 2 is the third shown site, and 2.2 falls right of
    // its centre, on the covering bar. That bar is 25 % high, so y 12.5 is halfway up it, and also
    // below the strain bar's 16.7 %.
    const QPointF inChart = chart->mapToPosition(QPointF(2.2, 12.5), series);
    // The point is carried from chart coordinates to the scene and then to the view, where the
    // mouse event is delivered to the viewport.
    const QPoint inView = view->mapFromScene(chart->mapToScene(inChart));
    QTest::mouseMove(view->viewport(), inView);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), expected);

    // Above the bars: the tooltip goes.
    const QPointF above = chart->mapToPosition(QPointF(2.2, 90), series);
    QTest::mouseMove(view->viewport(), view->mapFromScene(chart->mapToScene(above)));
    QTRY_VERIFY(!QToolTip::isVisible());
}

void TestConservationChart::manySitesScroll()
{
    const QString file = path(QStringLiteral("sixty-sites.fa"));
    QVERIFY(writeFile(file, manySites(60)));
    ConservationChartWindow *window = readyWindow(scanFile(file));
    QVERIFY(window);
    QCOMPARE(window->shownRows().size(), size_t(60));
    QBarCategoryAxis *axis = siteAxis(window->chart());
    QVERIFY(axis);
    QCOMPARE(axis->count(), 60);

    // As many sites as the width holds at 18 pixels each; the rest scroll.
    window->resize(900, 600);
    const int fitting = ConservationChart::sitesFitting(window->chartView()->width());
    QTRY_VERIFY(window->siteScrollBar()->isVisible());
    QVERIFY(fitting < 60);
    // The scroll bar's value is the index of the first site shown, so its maximum leaves the last
    // fitting sites on screen.
    QCOMPARE(window->siteScrollBar()->maximum(), 60 - fitting);
    QCOMPARE(axis->min(), QStringLiteral("1"));
    // The axis runs from the first site to the fitting-th one. With 40 fitting, for example, it
    // ends at 1 + 3 × 39 = 118.
    QCOMPARE(axis->max(), QString::number(1 + 3 * (fitting - 1)));
    window->siteScrollBar()->setValue(window->siteScrollBar()->maximum());
    // Scrolled to the end, the axis ends at the sixtieth site, residue 178.
    QCOMPARE(axis->max(), QStringLiteral("178"));
    QTRY_VERIFY(window->chart()->plotArea().width() > 0);
    QVERIFY(!axis->labelsTruncated());

    // Wide enough for all: no scrolling.
    window->resize(ConservationChart::pictureSize(60).width() + 100, 600);
    QTRY_VERIFY(!window->siteScrollBar()->isVisible());
    QCOMPARE(axis->min(), QStringLiteral("1"));
    QCOMPARE(axis->max(), QStringLiteral("178"));
}

void TestConservationChart::savePictureWritesFormats_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("png");

    QTest::newRow("png") << "square.png" << true;
    // The ending is matched without regard to case.
    QTest::newRow("upper-case png") << "SQUARE.PNG" << true;
    QTest::newRow("svg") << "square.svg" << false;
    QTest::newRow("mixed-case svg") << "square.Svg" << false;
}

void TestConservationChart::savePictureWritesFormats()
{
    QFETCH(QString, fileName);
    QFETCH(bool, png);

    const QString file = path(fileName);
    QString error;
    QRectF painted;
    const QSize size(120, 80);
    QVERIFY2(savePicture(
                 file, size,
                 [&](QPainter &painter, const QRectF &target) {
                     painted = target;
                     painter.fillRect(QRectF(40, 20, 40, 40), Qt::red);
                 },
                 &error),
             qPrintable(error));
    // The painter callback receives the whole picture as its target rectangle, from the origin at
    // the requested size.
    QCOMPARE(painted, QRectF(0, 0, 120, 80));
    const QByteArray bytes = fileBytes(file);
    if (png) {
        // Every PNG file starts with this fixed signature.
        QVERIFY(bytes.startsWith("\x89PNG"));
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QCOMPARE(image.size(), size);
        // A white ground around what was painted.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        QCOMPARE(image.pixelColor(60, 40), QColor(Qt::red));
    } else {
        QXmlStreamReader xml(bytes);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("svg"));
        // The SVG's viewBox is the requested size, and its first child is a title taken from the
        // file name without its ending.
        QCOMPARE(xml.attributes().value(QLatin1String("viewBox")), QLatin1String("0 0 120 80"));
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("title"));
        QCOMPARE(xml.readElementText(), QStringLiteral("square"));
        // The reader is run to the end so that malformed XML anywhere in the file is reported.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY(bytes.contains("#ff0000"));
    }
}

void TestConservationChart::savePictureRefuses_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message");

    const QString ending =
        QStringLiteral("a picture is saved as PNG or SVG, so its name must end in .png or .svg");
    QTest::newRow("jpg") << "chart.jpg" << QStringLiteral("Cannot save %1: ") + ending;
    QTest::newRow("no ending") << "chart" << QStringLiteral("Cannot save %1: ") + ending;
    QTest::newRow("png not last") << "chart.png.txt" << QStringLiteral("Cannot save %1: ") + ending;
    // A missing folder is refused when writing, with the system's message, unlike a bad ending,
    // which is refused before any writing.
    QTest::newRow("missing folder") << "missing/chart.png"
                                    << QStringLiteral("Cannot write %1: No such file or directory");
    QTest::newRow("a folder's name") << "folder.svg"
                                     << QStringLiteral("Cannot write %1: Filename refers to a directory");
}

void TestConservationChart::savePictureRefuses()
{
    QFETCH(QString, fileName);
    QFETCH(QString, message);

    const QString file = path(fileName);
    // mkpath also succeeds when the folder already exists, so every row can create it again.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.svg")));
    const std::shared_ptr<const SiteTable> sites = siteTable(scanFile(fixture(twelveStrains)));
    QVERIFY(sites);
    QString error;
    QVERIFY(!saveConservationChart(*sites, file, &error));
    // The path in the message uses the platform's native separators.
    QCOMPARE(error, message.arg(QDir::toNativeSeparators(file)));
    QVERIFY(!QFileInfo(file).isFile());
    // The same from savePicture itself, and with nowhere to put the reason.
    QString direct;
    // savePicture refuses with the same message as saveConservationChart. Given a null error
    // pointer, it must still only return false.
    QVERIFY(!savePicture(
        file, QSize(10, 10), [](QPainter &, const QRectF &) {}, &direct));
    QCOMPARE(direct, error);
    QVERIFY(!savePicture(
        file, QSize(10, 10), [](QPainter &, const QRectF &) {}, nullptr));
    // No failed save may leave a file behind. folder.svg is a folder, so it is not listed among
    // the files.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(QStringLiteral("chart")), QStringList());
}

void TestConservationChart::picturesKeepLabelsWhole()
{
    // Laid out as saveConservationChart lays it out: every label whole, many or few.
    for (const int count : {4, 60, 200}) {
        const QString file = path(QStringLiteral("sites-%1.fa").arg(count));
        QVERIFY(writeFile(file, manySites(count)));
        const std::shared_ptr<const SiteTable> sites = siteTable(scanFile(file));
        QVERIFY(sites);
        const std::vector<int> rows = ConservationChart::shownRows(*sites, 1.0);
        QCOMPARE(rows.size(), size_t(count));
        const QSize size = ConservationChart::pictureSize(count);
        // The width is 18 pixels per site plus 160, but never below 800: 4 sites give 800, 60 give
        // 1240, and 200 give 3760. The height is always 500.
        QCOMPARE(size, QSize(std::max(800, 18 * count + 160), 500));
        QGraphicsScene scene;
        QChart *chart = ConservationChart::create();
        ConservationChart::setBars(chart, *sites, rows, 1.0);
        // The scene takes ownership of the chart and deletes it when the scene goes out of scope.
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Rendering lays out the axis, and only after that does labelsTruncated report on real
        // label widths.
        scene.render(&painter);
        painter.end();
        QVERIFY2(!siteAxis(chart)->labelsTruncated(), qPrintable(QString::number(count)));

        const QString png = path(QStringLiteral("sites-%1.png").arg(count));
        QString error;
        QVERIFY2(saveConservationChart(*sites, png, &error), qPrintable(error));
        // The saved PNG must have exactly the size the layout above was checked at.
        QCOMPARE(QImage(png).size(), size);
    }
}

void TestConservationChart::windowExports_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("png");

    QTest::newRow("png") << "exportPngButton"
                         << "chart.png"
                         << "chart.png" << true;
    QTest::newRow("svg") << "exportSvgButton"
                         << "chart.svg"
                         << "chart.svg" << false;
    // A name with no ending gets the ending of the button that was clicked.
    QTest::newRow("no ending, png") << "exportPngButton"
                                    << "chart"
                                    << "chart.png" << true;
    QTest::newRow("no ending, svg") << "exportSvgButton"
                                    << "chart"
                                    << "chart.svg" << false;
    // The ending of the name chosen says the kind; another ending takes the button's.
    QTest::newRow("svg name from the png button") << "exportPngButton"
                                                  << "drawing.SVG"
                                                  << "drawing.SVG" << false;
    // Any other ending is kept as written, and the file gets the button's kind.
    QTest::newRow("other ending, svg") << "exportSvgButton"
                                       << "chart.pic"
                                       << "chart.pic" << false;
}

void TestConservationChart::windowExports()
{
    QFETCH(QString, button);
    QFETCH(QString, fileName);
    QFETCH(QString, written);
    QFETCH(bool, png);

    ConservationChartWindow *window = readyWindow(scanFile(fixture(twelveStrains)));
    QVERIFY(window);
    // 100 tenths is 10 %. Site 19's 8.3 % falls below it, while site 25's 16.7 % stays, which
    // leaves three sites.
    window->slider()->setValue(100); // 10 %: site 19 is left out
    QCOMPARE(window->shownRows().size(), size_t(3));
    ResultSaver::setNextSaveFileName(path(fileName));
    auto *exportButton = part<QPushButton>(window, qPrintable(button));
    QVERIFY(exportButton && exportButton->isEnabled());
    // The tests read the file straight after the click, so the export must be finished by the time
    // click returns.
    exportButton->click();

    const QString file = path(written);
    const QByteArray bytes = fileBytes(file);
    if (png) {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QCOMPARE(image.size(), ConservationChart::pictureSize(3));
    } else {
        QXmlStreamReader xml(bytes);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("svg"));
        const QSize size = ConservationChart::pictureSize(3);
        QCOMPARE(xml.attributes().value(QLatin1String("viewBox")),
                 QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // The bars' sites are drawn as text.
        QVERIFY(bytes.contains(">25<"));
        QVERIFY(!bytes.contains(">19<"));
    }
    // The very picture the batch command saves at that threshold (an SVG's title is
    // the file's name).
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("batch")));
    // completeBaseName keeps the SVG title the same as in the window's file. For example,
    // drawing.SVG becomes batch/drawing.svg, and both titles are drawing.
    const QString batch = path(
        QStringLiteral("batch/%1.%2")
            .arg(QFileInfo(written).completeBaseName(), png ? QStringLiteral("png") : QStringLiteral("svg")));
    QString error;
    // 10.0 % is the slider's 100 tenths, so the batch picture leaves out the same site as the
    // window.
    QVERIFY2(saveConservationChart(*window->sites(), batch, &error, 10.0), qPrintable(error));
    if (png)
        QCOMPARE(QImage(file), QImage(batch));
    else
        QCOMPARE(bytes, fileBytes(batch));
    QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
             QStringLiteral("Exported the chart of 3 sites to ") + QDir::toNativeSeparators(file));
}

void TestConservationChart::windowExportFailureWarns()
{
    ConservationChartWindow *window = readyWindow(scanFile(fixture(twelveStrains)));
    QVERIFY(window);
    const QString file = path(QStringLiteral("missing-folder/chart.png"));
    ResultSaver::setNextSaveFileName(file);
    // The answer presses OK on the next message box and records its title and text, so the warning
    // does not block the test.
    ModalAnswer answer;
    answer.clickLater(QStringLiteral("OK"));
    part<QPushButton>(window, "exportPngButton")->click();
    QVERIFY(answer.seen);
    QCOMPARE(answer.title, QStringLiteral("Site Conservation"));
    // Only the start is fixed; the rest of the text after the path is not checked here.
    QVERIFY2(answer.text.startsWith(QStringLiteral("Cannot write file ") + file), qPrintable(answer.text));
    QVERIFY(!QFile::exists(file));
    // After a failed export, the line reporting the last export stays hidden.
    QVERIFY(part<QLabel>(window, "exportedLine")->isHidden());
}

void TestConservationChart::noHitSetEmptiesWindow()
{
    ConservationChartWindow *window = readyWindow(scanFile(fixture(twelveStrains)));
    QVERIFY(window);
    // Both bar sets belong to one series.
    QCOMPARE(window->chart()->series().size(), 1);

    // Clearing takes effect at once: no count runs, and the chart, labels and export buttons are
    // emptied and disabled.
    window->setHits(nullptr);
    QVERIFY(!window->isCounting());
    QVERIFY(!window->sites());
    QVERIFY(window->shownRows().empty());
    QVERIFY(window->chart()->series().isEmpty());
    QVERIFY(window->chart()->axes().isEmpty());
    QCOMPARE(window->chart()->title(), QString());
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), QString());
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QString());
    QVERIFY(!part<QPushButton>(window, "exportPngButton")->isEnabled());
    QVERIFY(!part<QPushButton>(window, "exportSvgButton")->isEnabled());
    // The threshold still moves, with nothing to show.
    window->slider()->setValue(0);
    QVERIFY(window->chart()->series().isEmpty());

    // A count still running when the set goes shows nothing when it ends.
    window->setHits(scanFile(fixture(twelveStrains)));
    // Setting hits starts a counting job. The QPointer lets the test see when that job object is
    // destroyed.
    const QPointer<SiteJob> running = window->countingJob();
    QVERIFY(running);
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), QStringLiteral("Counting sites…"));
    window->setHits(nullptr);
    // The job ends after the hits were cleared, and its result must not bring the chart back.
    QTRY_VERIFY(running.isNull());
    QVERIFY(window->chart()->series().isEmpty());
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), QString());
}

void TestConservationChart::newerHitSetReplacesChart_data()
{
    QTest::addColumn<bool>("firstCounted");
    QTest::newRow("first still counting") << false;
    QTest::newRow("first counted, not shown yet") << true;
}

void TestConservationChart::newerHitSetReplacesChart()
{
    QFETCH(bool, firstCounted);

    const std::shared_ptr<const HitSet> first = scanFile(fixture(twelveStrains));
    const std::shared_ptr<const HitSet> second = scanFile(fixture(twelveStrains), fixture(reference), 3);
    QVERIFY(first && second);
    ConservationChartWindow *window = readyWindow(first);
    QVERIFY(window);
    // The threshold is set to 0 before the hit sets change, to check below that it is kept.
    window->slider()->setValue(0);

    // Giving the same set again starts a fresh count and clears the chart until that count ends.
    window->setHits(first);
    // While it counts, nothing of the earlier chart is shown.
    QVERIFY(window->chart()->series().isEmpty());
    const QPointer<SiteJob> firstJob = window->countingJob();
    QVERIFY(firstJob);
    if (firstCounted)
        firstJob->wait(); // done; only the news of it is still on its way
    window->setHits(second);
    QTRY_VERIFY(!window->isCounting());
    // The first job must be gone, and the table shown must be the second set's, so the first
    // count's late result has been dropped.
    QTRY_VERIFY(firstJob.isNull());
    QCOMPARE(&window->sites()->hits(), second.get());
    // The labels are those of the reference numbering from residue 3, as in barsEqualTableRows.
    QCOMPARE(barLabels(window->chart()), (QStringList{"5", "13", "18a", "22"}));
    // The threshold set before stays.
    QCOMPARE(window->slider()->value(), 0);
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(),
             QStringLiteral("Sites in A/Chart/1/2000 numbering, from residue 3 — 12 strains"));
}

// QTEST_MAIN makes the application object that the widgets need and runs the slots. The moc
// include is required because the class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestConservationChart)
#include "tst_conservationchart.moc"
