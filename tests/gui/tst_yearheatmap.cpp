// The Sites over Time window on small hand-made files: the colour of every cell
// against the counts of the year table, the cell tooltips, thin years hatched as the
// minimum of strains says, sites hidden under the minimum percent, the line that
// counts strains of unknown year, year labels turned upright for many years, the
// PNG, SVG and TSV exports, and a new hit set replacing the map.

#include "FileScan.h"
#include "HitSet.h"
#include "ResultSaver.h"
#include "YearHeatMap.h"
#include "YearHeatMapWindow.h"
#include "ProductJob.h"
#include "YearTable.h"
#include "YearTable.h"

#include "ModalScript.h"
#include "TestFiles.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <algorithm>

#include <memory>
#include <set>

namespace {

enum Numbering { Positions, OnReference };

std::shared_ptr<const HitSet> scanFile(const QString &path, int numbering = Positions, bool keepSites = true)
{
    ScanSettings settings;
    settings.keepSites = keepSites;
    if (numbering == OnReference) {
        settings.numbering.aligned = true;
        settings.numbering.reference = QStringLiteral("ref");
    }
    const FileScan scan = FileScan::run(path, settings, nullptr);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

// Looks a child up by object name anywhere below the window and gives null when no child of type T
// has that name, so every caller relies on the name matching the window's own.
template <class T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// The place of a site among the rows shown, and of a year among the columns.
int shownRowOf(const YearHeatMap &map, const QString &label)
{
    // rows() lists table row indices in display order, so the result is a position in that list
    // and not a table row; -1 when the site is hidden by the minimum percent or absent.
    for (size_t i = 0; i < map.rows().size(); ++i) {
        if (map.table()->sites().label(map.rows()[i]) == label)
            return int(i);
    }
    return -1;
}

int columnOf(const YearTable &table, const QString &year)
{
    // Columns are matched by their label text, which is how the column of strains without a year
    // is found under the label "unknown".
    for (int c = 0; c < table.yearCount(); ++c) {
        if (table.yearLabel(c) == year)
            return c;
    }
    return -1;
}

QStringList shownSites(const YearHeatMap &map)
{
    QStringList labels;
    for (int row : map.rows())
        labels << map.table()->sites().label(row);
    return labels;
}

// The colours inside a cell, a pixel in from its edges.
std::set<QRgb> cellColors(const QImage &image, const QRectF &cell)
{
    std::set<QRgb> colors;
    // toAlignedRect rounds the fractional cell outward to whole pixels, and the one-pixel inset
    // then keeps pixels shared with neighbouring cells or borders out of the set, so a plain cell
    // yields exactly one colour.
    const QRect inner = cell.toAlignedRect().adjusted(1, 1, -1, -1);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x)
            colors.insert(image.pixel(x, y) & RGB_MASK);
    }
    return colors;
}

QRgb rgb(const QColor &color)
{
    return color.rgb() & RGB_MASK;
}

// What a cell should look like: one colour, or the two of a hatched thin year.
std::set<QRgb> expectedColors(YearHeatMap::CellState state, double percent)
{
    // Percent leaves the switch to reach the final return, which turns the share into its colour.
    switch (state) {
    case YearHeatMap::CellState::ThinYear:
        return {rgb(YearHeatMap::thinYearColor()), rgb(YearHeatMap::thinYearHatchColor())};
    case YearHeatMap::CellState::NotCovered:
        return {rgb(YearHeatMap::notCoveredColor())};
    case YearHeatMap::CellState::Percent:
        break;
    }
    return {rgb(YearHeatMap::percentColor(percent))};
}

QString toolTipAt(QWidget *canvas, QPoint point)
{
    // A synthetic tooltip help event runs the canvas's own tooltip handling at that point; the
    // text is read only while a tooltip is showing, otherwise the result is empty.
    QHelpEvent help(QEvent::ToolTip, point, canvas->mapToGlobal(point));
    QApplication::sendEvent(canvas, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// Seven strains: three of 1968, two of 1970 and two without a year, with sites 4, 7 and 12.
const QString sevenStrains = QStringLiteral("years-thin-and-unknown.fa");

} // namespace

class TestYearHeatMap : public QObject
{
    Q_OBJECT

private slots:
    // Runs once: the temporary directory must be valid and becomes the current directory, and Qt's
    // own widget dialogs replace native ones for the file chooser driven in
    // exportTableThroughDialog.
    void initTestCase();
    // Runs after each test: the tooltip is hidden and waited on so the next toolTipAt cannot read
    // a leftover, each window made by readyWindow is deleted, and any top-level widget still
    // visible, such as a dialog left open by an export, fails the test by class name.
    void cleanup();

    void cellsShowTheTable_data();
    void cellsShowTheTable();
    void thinYearsHatched_data();
    void thinYearsHatched();
    void minimumPercentHidesSites_data();
    void minimumPercentHidesSites();
    void strainLine_data();
    void strainLine();
    void manyYearsStandUpright();

    void exportPicture_data();
    void exportPicture();
    void exportTableThroughDialog();

    void newerHitSetSupersedesCount();
    void noHitSetEmptiesWindow();

private:
    // A shown window on the hit set once its years are counted; null when the count
    // never ended.
    YearHeatMapWindow *readyWindow(std::shared_ptr<const HitSet> hits);
    // Scans a fixture file by name, then hands the result to the overload that takes a hit set.
    YearHeatMapWindow *readyWindow(const QString &fixtureName, int numbering = Positions)
    {
        return readyWindow(scanFile(fixture(fixtureName), numbering));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // QPointer turns to null when a window is deleted elsewhere, and deleting null in cleanup does
    // nothing.
    QList<QPointer<YearHeatMapWindow>> m_windows;
};

void TestYearHeatMap::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestYearHeatMap::cleanup()
{
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    for (const QPointer<YearHeatMapWindow> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

YearHeatMapWindow *TestYearHeatMap::readyWindow(std::shared_ptr<const HitSet> hits)
{
    if (!hits)
        return nullptr;
    auto *window = new YearHeatMapWindow;
    // Recorded before anything can fail, so cleanup deletes the window even when a wait below
    // gives up.
    m_windows << window;
    window->setHits(std::move(hits));
    window->show();
    // Both waits use QTest's default timeout; a window still counting after it is reported as
    // null, and the calling test fails at its QVERIFY.
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([&] { return !window->isCounting(); }))
        return nullptr;
    return window;
}

void TestYearHeatMap::cellsShowTheTable_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("year");
    // covered counts the year's strains long enough to reach the site and sequons those among them
    // with a sequon there; the tooltip share is sequons over covered, for example 2 of 3 gives
    // 66.6667%.
    QTest::addColumn<int>("covered");
    QTest::addColumn<int>("sequons");
    QTest::addColumn<QString>("toolTip");

    // 1968: s1, s2 with sequons at 4 and 12, s3 at 12 only. 1970: two strains ten
    // long with a sequon at 4, one of them dated by its strain name. No year: u1 as
    // s1, u2 with sequons at 7 and 12.
    QTest::newRow("4 in 1968")
        << "4"
        << "1968" << 3 << 2
        << "Site 4, 1968\nSequons in 2 of 3 covering strains (66.6667%)\n3 strains of 1968";
    QTest::newRow("4 in 1970")
        << "4"
        << "1970" << 2 << 2 << "Site 4, 1970\nSequons in 2 of 2 covering strains (100%)\n2 strains of 1970";
    QTest::newRow("4, year unknown")
        << "4"
        << "unknown" << 2 << 1
        << "Site 4, year unknown\nSequons in 1 of 2 covering strains (50%)\n2 strains without a year";
    QTest::newRow("7 in 1968") << "7"
                               << "1968" << 3 << 0
                               << "Site 7, 1968\nSequons in 0 of 3 covering strains (0%)\n3 strains of 1968";
    QTest::newRow("7 in 1970") << "7"
                               << "1970" << 2 << 0
                               << "Site 7, 1970\nSequons in 0 of 2 covering strains (0%)\n2 strains of 1970";
    QTest::newRow("7, year unknown")
        << "7"
        << "unknown" << 2 << 1
        << "Site 7, year unknown\nSequons in 1 of 2 covering strains (50%)\n2 strains without a year";
    QTest::newRow("12 in 1968")
        << "12"
        << "1968" << 3 << 3 << "Site 12, 1968\nSequons in 3 of 3 covering strains (100%)\n3 strains of 1968";
    // The 1970 strains are ten long, so none reaches site 12: covered is 0, the cell is NotCovered
    // and its tooltip gives no share.
    QTest::newRow("12 in 1970, not covered")
        << "12"
        << "1970" << 0 << 0 << "Site 12, 1970\nNo strain of 1970 covers the site\n2 strains of 1970";
    QTest::newRow("12, year unknown")
        << "12"
        << "unknown" << 2 << 2
        << "Site 12, year unknown\nSequons in 2 of 2 covering strains (100%)\n2 strains without a year";
}

void TestYearHeatMap::cellsShowTheTable()
{
    QFETCH(QString, site);
    QFETCH(QString, year);
    QFETCH(int, covered);
    QFETCH(int, sequons);
    QFETCH(QString, toolTip);

    YearHeatMapWindow *window = readyWindow(sevenStrains);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Sites over Time"));
    // No year is thin: every cell shows its share.
    part<QSpinBox>(window, "minimumStrains")->setValue(1);
    const YearHeatMap &map = window->heatMap();
    const YearTable &table = *window->table();
    // With the default minimum percent of 1, all three sites are shown; the three columns are
    // 1968, 1970 and the unknown year.
    QCOMPARE(shownSites(map), (QStringList{"4", "7", "12"}));
    QCOMPARE(table.yearCount(), 3);
    const int shownRow = shownRowOf(map, site);
    const int column = columnOf(table, year);
    QVERIFY(shownRow >= 0 && column >= 0);
    // Table calls take the table row, while cellRect takes the shown position, so both are kept.
    const int row = map.rows()[size_t(shownRow)];
    QCOMPARE(table.cell(row, column).covered, covered);
    QCOMPARE(table.cell(row, column).sequons, sequons);

    const YearHeatMap::CellState state =
        covered == 0 ? YearHeatMap::CellState::NotCovered : YearHeatMap::CellState::Percent;
    QCOMPARE(map.cellState(row, column), state);
    QWidget *canvas = window->heatMapWidget();
    // The canvas is exactly the map's size, so cell rectangles computed on the canvas rectangle
    // match the painted pixels.
    QCOMPARE(canvas->size(), map.size());
    const QRectF cell = map.cellRect(shownRow, column, canvas->rect());
    const double percent = covered == 0 ? 0 : 100.0 * sequons / covered;
    // grab renders the canvas as it now stands, after the minimum was lowered, so the cell shows
    // its share or the not-covered colour.
    QCOMPARE(cellColors(canvas->grab().toImage(), cell), expectedColors(state, percent));
    // Distinct shares get distinct colours; none is a grey of the other states.
    QVERIFY(YearHeatMap::percentColor(0) != YearHeatMap::percentColor(50));
    QVERIFY(YearHeatMap::percentColor(50) != YearHeatMap::percentColor(100));
    QVERIFY(YearHeatMap::percentColor(0) != YearHeatMap::notCoveredColor());

    // cellAt has to invert cellRect: the centre of a cell maps back to its table row and column.
    const YearHeatMap::Cell found = map.cellAt(cell.center(), canvas->rect());
    QCOMPARE(found.row, row);
    QCOMPARE(found.column, column);
    QCOMPARE(toolTipAt(canvas, cell.center().toPoint()), toolTip);
}

void TestYearHeatMap::thinYearsHatched_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("thinYears");

    // 1968 has three strains, 1970 and the unknown year two each.
    QTest::newRow("as opened: 10") << -1 << QStringList{"1968", "1970", "unknown"};
    QTest::newRow("three") << 3 << QStringList{"1970", "unknown"};
    QTest::newRow("four") << 4 << QStringList{"1968", "1970", "unknown"};
    QTest::newRow("one") << 1 << QStringList{};
}

void TestYearHeatMap::thinYearsHatched()
{
    QFETCH(int, minimum);
    QFETCH(QStringList, thinYears);

    YearHeatMapWindow *window = readyWindow(sevenStrains);
    QVERIFY(window);
    auto *spin = part<QSpinBox>(window, "minimumStrains");
    // The window opens with a minimum of 10 strains.
    QCOMPARE(spin->value(), 10);
    // The control names what thin years get.
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    // The label tied to the spin box as its buddy describes what happens to thin years.
    const auto buddy =
        std::find_if(labels.begin(), labels.end(), [spin](QLabel *l) { return l->buddy() == spin; });
    QVERIFY(buddy != labels.end());
    QCOMPARE((*buddy)->text(), QStringLiteral("&Hatch years with fewer than"));
    QVERIFY(spin->toolTip().contains(QStringLiteral("hatched")));
    if (minimum > 0)
        spin->setValue(minimum);
    const YearHeatMap &map = window->heatMap();
    const YearTable &table = *window->table();
    QWidget *canvas = window->heatMapWidget();
    // The image is grabbed once after the new minimum is set and read for every cell below.
    const QImage image = canvas->grab().toImage();
    for (int column = 0; column < table.yearCount(); ++column) {
        const bool thin = thinYears.contains(table.yearLabel(column));
        for (size_t shown = 0; shown < map.rows().size(); ++shown) {
            const int row = map.rows()[shown];
            const YearHeatMap::CellState state = map.cellState(row, column);
            QCOMPARE(state == YearHeatMap::CellState::ThinYear, thin);
            const std::set<QRgb> colors = cellColors(image, map.cellRect(int(shown), column, canvas->rect()));
            // Thin cells must carry both hatch colours, and all other cells their single share
            // colour or the not-covered colour.
            QCOMPARE(colors, expectedColors(state, table.percent(row, column)));
        }
        // The tooltip tells why a cell is hatched.
        const QString tip = toolTipAt(canvas, map.cellRect(0, column, canvas->rect()).center().toPoint());
        QCOMPARE(tip.endsWith(QStringLiteral(", fewer than %1: hatched").arg(spin->value())), thin);
    }
}

void TestYearHeatMap::minimumPercentHidesSites_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<QStringList>("sites");

    // Sequons at 4 and 12 in five strains of seven (71.4%), at 7 in one (14.3%).
    QTest::newRow("as opened: 1 %") << -1.0 << QStringList{"4", "7", "12"};
    QTest::newRow("none") << 0.0 << QStringList{"4", "7", "12"};
    QTest::newRow("equal to a shown share") << 14.3 << QStringList{"4", "7", "12"};
    QTest::newRow("above a share") << 14.4 << QStringList{"4", "12"};
    QTest::newRow("above every share") << 71.5 << QStringList{};
}

void TestYearHeatMap::minimumPercentHidesSites()
{
    QFETCH(double, minimum);
    QFETCH(QStringList, sites);

    YearHeatMapWindow *window = readyWindow(sevenStrains);
    QVERIFY(window);
    auto *spin = part<QDoubleSpinBox>(window, "minimumPercent");
    // The window opens with a minimum of 1%.
    QCOMPARE(spin->value(), 1.0);
    // Taken at the opening minimum, when all three sites are shown, as the height to compare
    // against.
    const QSize everySite = window->heatMap().size();
    if (minimum >= 0)
        spin->setValue(minimum);
    QCOMPARE(shownSites(window->heatMap()), sites);
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("%1 of 3 sites").arg(sites.size()));
    QCOMPARE(window->heatMapWidget()->size(), window->heatMap().size());
    // The map's height shrinks exactly when fewer than all three sites remain.
    QCOMPARE(window->heatMap().size().height() < everySite.height(), sites.size() < 3);
}

void TestYearHeatMap::strainLine_data()
{
    QTest::addColumn<QString>("file");
    // A non-empty value is written to a file in the temporary directory and read instead of the
    // fixture.
    QTest::addColumn<QByteArray>("bytes"); // empty: a fixture
    QTest::addColumn<int>("numbering");
    QTest::addColumn<QString>("line");

    QTest::newRow("some of unknown year")
        << sevenStrains << QByteArray() << int(Positions)
        << "Sites by position in each sequence — 7 strains: 5 in 2 years (1968–1970), 2 of unknown year";
    // Strain b carries a full date, and it still counts in 2001, so both strains fall in the one
    // year.
    QTest::newRow("one year") << "one-year.fa" << QByteArray(">a 2001\nMAKNGSKAA\n>b 2001-03-04\nMAKAGSKAA\n")
                              << int(Positions)
                              << "Sites by position in each sequence — 2 strains: 2 in 1 year (2001), 0 of "
                                 "unknown year";
    QTest::newRow("no years, on a reference")
        << "sites-aligned-insertion.fa" << QByteArray() << int(OnReference)
        << "Sites in ref numbering — 4 strains, all of unknown year";
}

void TestYearHeatMap::strainLine()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(int, numbering);
    QFETCH(QString, line);

    QString name = fixture(file);
    if (!bytes.isEmpty()) {
        name = path(file);
        QVERIFY(writeFile(name, bytes));
    }
    YearHeatMapWindow *window = readyWindow(scanFile(name, numbering));
    QVERIFY(window);
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), line);
    // The map's title names the numbering too.
    const QString numberingName = line.section(QStringLiteral(" — "), 0, 0);
    QVERIFY2(window->heatMap().title().endsWith(numberingName), qPrintable(window->heatMap().title()));
    // The strains of unknown year have their column, last.
    const YearTable &table = *window->table();
    int strains = 0;
    // Adding every column's strains, the unknown-year column included, must give the hit set's
    // strain count.
    for (int c = 0; c < table.yearCount(); ++c)
        strains += table.strainsInYear(c);
    QCOMPARE(strains, window->hits()->strainCount());
}

void TestYearHeatMap::manyYearsStandUpright()
{
    // Sixty years of one strain each and one strain without a year.
    QByteArray fasta;
    // Sixty years, 1950 to 2009; the odd years get NGS at site 4, the even ones AGS and so no
    // sequon there.
    for (int year = 1950; year < 2010; ++year)
        fasta += ">s" + QByteArray::number(year) + ' ' + QByteArray::number(year) +
                 (year % 2 ? "\nMAKNGSKAA\n" : "\nMAKAGSKAA\n");
    // One undated strain with the sequon makes column 61, the unknown year.
    fasta += ">undated\nMAKNGSKAA\n";
    const QString file = path(QStringLiteral("sixty-years.fa"));
    QVERIFY(writeFile(file, fasta));

    YearHeatMapWindow *few = readyWindow(sevenStrains);
    QVERIFY(few);
    // With three year columns the labels stay level, so it is the count of years that stands them
    // upright.
    QVERIFY(!few->heatMap().uprightYearLabels());
    YearHeatMapWindow *window = readyWindow(scanFile(file));
    QVERIFY(window);
    // Each year has a single strain, so the opening minimum of 10 would hatch every column; 1
    // leaves them all showing their share.
    part<QSpinBox>(window, "minimumStrains")->setValue(1);
    const YearHeatMap &map = window->heatMap();
    QVERIFY(map.uprightYearLabels());
    QCOMPARE(window->table()->yearCount(), 61);
    // Narrow columns, still each hit where it is painted; odd years have the sequon.
    QVERIFY(map.size().width() < 61 * 30);
    QWidget *canvas = window->heatMapWidget();
    const QImage image = canvas->grab().toImage();
    for (int column = 0; column < 61; ++column) {
        const QRectF cell = map.cellRect(0, column, canvas->rect());
        const YearHeatMap::Cell found = map.cellAt(cell.center(), canvas->rect());
        QCOMPARE(found.column, column);
        QCOMPARE(found.row, 0);
        const int year = window->table()->year(column);
        // year() is negative for the unknown column, whose one strain has the sequon, so that
        // column is 100% as are the odd years, while the even years are 0%.
        const double percent = year < 0 || year % 2 ? 100 : 0;
        QCOMPARE(cellColors(image, cell), expectedColors(YearHeatMap::CellState::Percent, percent));
    }
    // Between the columns and outside the grid there is no cell.
    QVERIFY(!map.cellAt(QPointF(1, 1), canvas->rect()).isValid());
    const QRectF last = map.cellRect(0, 60, canvas->rect());
    // Half a cell below the single row, which is past the bottom of the grid.
    QVERIFY(!map.cellAt(last.center() + QPointF(0, last.height() + 2), canvas->rect()).isValid());
}

void TestYearHeatMap::exportPicture_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    // true loads the saved file as PNG; false renders it as SVG.
    QTest::addColumn<bool>("png");

    QTest::newRow("PNG") << "exportPngButton"
                         << "map.png"
                         << "map.png" << true;
    QTest::newRow("PNG without an ending") << "exportPngButton"
                                           << "map"
                                           << "map.png" << true;
    QTest::newRow("SVG") << "exportSvgButton"
                         << "map.svg"
                         << "map.svg" << false;
    QTest::newRow("SVG without an ending") << "exportSvgButton"
                                           << "drawing"
                                           << "drawing.svg" << false;
    // The name's own ending decides when it names a picture.
    QTest::newRow("SVG button, PNG name") << "exportSvgButton"
                                          << "other.PNG"
                                          << "other.PNG" << true;
}

void TestYearHeatMap::exportPicture()
{
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(bool, png);

    YearHeatMapWindow *window = readyWindow(sevenStrains);
    QVERIFY(window);
    // Three strains make 1968 a full year, while 1970 and the unknown year with two strains each
    // stay thin.
    part<QSpinBox>(window, "minimumStrains")->setValue(3);
    const YearHeatMap &map = window->heatMap();
    ResultSaver::setNextSaveFileName(path(typed));
    part<QPushButton>(window, button.toLatin1().constData())->click();
    const QString file = path(saved);
    QVERIFY(QFile::exists(file));
    // The default minimum percent of 1 keeps all three sites, so the message counts 3.
    QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
             QStringLiteral("Exported the heat map of 3 sites to %1").arg(QDir::toNativeSeparators(file)));

    QImage image;
    if (png) {
        QVERIFY(image.load(file, "PNG"));
    } else {
        QSvgRenderer svg(file);
        QVERIFY(svg.isValid());
        // Its size is written in millimetres; the view box keeps the pixels.
        QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), map.size()));
        // Filled white before rendering so that pixels the SVG leaves unpainted have a known
        // colour.
        image = QImage(map.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        svg.render(&painter);
    }
    QCOMPARE(image.size(), map.size());
    // The picture is the map: a share, a thin year, a site not covered.
    const QRectF whole(QPointF(0, 0), QSizeF(map.size()));
    const YearTable &table = *window->table();
    const struct
    {
        const char *site;
        const char *year;
        YearHeatMap::CellState state;
        double percent;
    } cells[] = {{"4", "1968", YearHeatMap::CellState::Percent, 200.0 / 3},
                 {"12", "1968", YearHeatMap::CellState::Percent, 100},
                 {"7", "unknown", YearHeatMap::CellState::ThinYear, 0}};
    for (const auto &cell : cells) {
        const QRectF rect = map.cellRect(shownRowOf(map, QLatin1String(cell.site)),
                                         columnOf(table, QLatin1String(cell.year)), whole);
        if (cell.state == YearHeatMap::CellState::ThinYear) {
            // Hatching drawn smooth in SVG blends its two colours at the edges.
            QVERIFY(cellColors(image, rect).count(rgb(YearHeatMap::thinYearColor())) == 1);
            QVERIFY(!cellColors(image, rect).count(rgb(YearHeatMap::percentColor(50))));
        } else {
            // Only the centre pixel is compared, away from any blending at the cell's edges.
            QCOMPARE(image.pixel(rect.center().toPoint()) & RGB_MASK,
                     rgb(YearHeatMap::percentColor(cell.percent)));
        }
    }
}

void TestYearHeatMap::exportTableThroughDialog()
{
    YearHeatMapWindow *window = readyWindow(sevenStrains);
    QVERIFY(window);
    // The sites the map shows, not those it hides.
    part<QDoubleSpinBox>(window, "minimumPercent")->setValue(50);
    QCOMPARE(shownSites(window->heatMap()), (QStringList{"4", "12"}));
    const QString file = path(QStringLiteral("years.tsv"));
    // The script answers the file dialog the click opens with the chosen file and records the
    // dialog titles it saw.
    ModalScript script({chooseFile(file)});
    part<QPushButton>(window, "exportTsvButton")->click();
    QVERIFY(script.done());
    QCOMPARE(script.titles, QStringList{"Export Sites over Time"});
    // One line per shown site and year column, with no line for the hidden site; a site that no
    // strain covers, 12 in 1970, is written with 0 covered and a percent of 0.
    const QByteArray expected = "site\tyear\tstrains\tcovered\tsequons\tpercent\n"
                                "4\t1968\t3\t3\t2\t66.6667\n"
                                "4\t1970\t2\t2\t2\t100\n"
                                "4\tunknown\t2\t2\t1\t50\n"
                                "12\t1968\t3\t3\t3\t100\n"
                                "12\t1970\t2\t0\t0\t0\n"
                                "12\tunknown\t2\t2\t2\t100\n";
    QCOMPARE(fileBytes(file), expected);
    QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
             QStringLiteral("Exported 2 sites by 3 year columns to %1").arg(QDir::toNativeSeparators(file)));

    // Every site shown: the whole table.
    part<QDoubleSpinBox>(window, "minimumPercent")->setValue(0);
    ResultSaver::setNextSaveFileName(file);
    part<QPushButton>(window, "exportTsvButton")->click();
    QCOMPARE(fileBytes(file), window->table()->text());
    QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
             QStringLiteral("Exported 3 sites by 3 year columns to %1").arg(QDir::toNativeSeparators(file)));
}

void TestYearHeatMap::newerHitSetSupersedesCount()
{
    const std::shared_ptr<const HitSet> first = scanFile(fixture(sevenStrains));
    const std::shared_ptr<const HitSet> second = scanFile(fixture(QStringLiteral("sites-four-strains.fa")));
    QVERIFY(first && second);
    YearHeatMapWindow *window = readyWindow(first);
    QVERIFY(window);

    // Setting the hit set the window already shows starts a new count: while it runs there is no
    // table, the line tells that counting is under way and the picture export is disabled.
    window->setHits(first);
    const QPointer<YearJob> firstJob = window->countingJob();
    QVERIFY(firstJob);
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), QStringLiteral("Counting sites by year…"));
    QVERIFY(!window->table());
    QVERIFY(!part<QPushButton>(window, "exportPngButton")->isEnabled());
    // A second set given during the first count replaces it; the first job is waited on until it
    // is destroyed, and the table must come from the second set.
    window->setHits(second);
    QTRY_VERIFY(!window->isCounting());
    QTRY_VERIFY(firstJob.isNull());
    QVERIFY(window->table());
    QCOMPARE(window->table()->siteTable()->hitSet(), second);
    // The three sites of the four-strain fixture.
    QCOMPARE(shownSites(window->heatMap()), (QStringList{"9", "10", "16"}));
    for (const char *button : {"exportPngButton", "exportSvgButton", "exportTsvButton"})
        QVERIFY(part<QPushButton>(window, button)->isEnabled());
}

void TestYearHeatMap::noHitSetEmptiesWindow()
{
    YearHeatMapWindow *window = readyWindow(sevenStrains);
    QVERIFY(window);
    // No hit set leaves no count and no table, an empty map, blank labels, every export disabled
    // and no tooltip.
    window->setHits(nullptr);
    QVERIFY(!window->isCounting());
    QVERIFY(!window->table());
    QVERIFY(window->heatMap().size().isEmpty());
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), QString());
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QString());
    for (const char *button : {"exportPngButton", "exportSvgButton", "exportTsvButton"})
        QVERIFY(!part<QPushButton>(window, button)->isEnabled());
    QVERIFY(toolTipAt(window->heatMapWidget(), QPoint(0, 0)).isEmpty());

    // A set read without each strain's sites has no years to count.
    window->setHits(scanFile(fixture(sevenStrains), Positions, false));
    QVERIFY(!window->isCounting());
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(),
             QStringLiteral("The file was read without the sites of each strain."));
}

QTEST_MAIN(TestYearHeatMap)
#include "tst_yearheatmap.moc"
