// The Gain and Loss of Sites window on small hand-made files: each item's gained,
// lost and not covered sites against an item chosen in the main window and against
// the reference of the numbering, the line that names them, sorting counts as
// numbers and site lists in site order off the GUI thread (a newer sort or table
// stopping an older sort), the filter on names, the selection and the strain a
// double-click names following their item, the TSV export, and a new hit set
// replacing the rows.

#include "FileScan.h"
#include "ProductJob.h"
#include "GainLossTable.h"
#include "GainLossModel.h"
#include "GainLossRowsJob.h"
#include "GainLossWindow.h"
#include "HitSet.h"
#include "ResultSaver.h"
#include "StoppableSort.h"

#include "ModalScript.h"
#include "ModelCells.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Tests the Gain and Loss of Sites window by scanning small fixture files into hit sets and
// handing each set to a GainLossWindow together with a chosen strain index. It then checks the
// table cells, the labels, the sort and filter results, the selection, the double-click signal and
// the TSV export. Counting, sorting and filtering all finish later than the call that starts them,
// so every check waits first: readyWindow waits for the whole comparison, and arranged waits after
// each header click or filter keystroke. The Numbering value picks plain per-sequence positions,
// or aligned numbering on the item named ref. stableSortRows is also checked directly against
// std::stable_sort.
enum Numbering { Positions, OnReference };

// Returns null unless the scan ends with status Done, so the null check in readyWindow turns a
// failed scan into a failed test. OnReference switches to aligned numbering on the item named ref,
// which both fixtures are expected to contain.
std::shared_ptr<const HitSet> scanFile(const QString &path, int numbering = Positions)
{
    ScanSettings settings;
    settings.keepSites = true;
    if (numbering == OnReference) {
        settings.numbering.aligned = true;
        settings.numbering.reference = QStringLiteral("ref");
    }
    const FileScan scan = FileScan::run(path, settings, nullptr);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

// Finds a descendant of the given type by object name, or null when none matches; the tests
// dereference the result directly.
template <class T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

QTableView *tableOf(QWidget *window)
{
    return part<QTableView>(window, "gainLossTable");
}

// A column of the table as shown, top to bottom.
QStringList shownColumn(QWidget *window, int column)
{
    // Reads through the view's own model, which readyWindow has checked is the GainLossModel
    // itself, so the texts come out in the shown order after any sort and filter.
    const QAbstractItemModel *model = tableOf(window)->model();
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

// Clicks a column's header; the rows come in order later.
void clickHeader(QWidget *window, int column)
{
    QHeaderView *header = tableOf(window)->horizontalHeader();
    // Aims at the middle of the section in viewport coordinates, so the click lands on the wanted
    // column wherever the header has scrolled. The sort this starts finishes later.
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

// Waits until the rows follow the last sort and filter asked for.
bool arranged(GainLossWindow *window)
{
    // Fails after qWaitFor's default timeout if a sort or filter job is still arranging the rows
    // by then.
    return QTest::qWaitFor([window] { return !window->gainLossModel()->isArranging(); });
}

bool clickHeaderAndWait(GainLossWindow *window, int column)
{
    clickHeader(window, column);
    return arranged(window);
}

void doubleClickRow(QTableView *table, int row)
{
    // The single click makes the row current and selected before the double-click arrives. The
    // Lost column is used, but the signal names the strain, whichever column is clicked.
    const QPoint middle = table->visualRect(table->model()->index(row, GainLossModel::Lost)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, middle);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, middle);
}

// Stops when asked after a number of checks.
class StopAfter : public WorkControl
{
public:
    // The given number of checks pass before any stop is reported.
    explicit StopAfter(int checks) : m_checks(checks) {}
    void progress(qint64, qint64) override {}
    // Post-decrement: with checks = 2, the first call sees 2 and the second sees 1, both answering
    // no; the third sees 0 and asks to stop, as does every call after it.
    bool stopRequested() const override { return m_checks-- <= 0; }

private:
    // Mutable because stopRequested is const but has to count the checks.
    mutable int m_checks;
};

const QString positions = QStringLiteral("gainloss-positions.fa");
const QString aligned = QStringLiteral("gainloss-aligned-reference.fa");
// The eleven sites, three apart from 17 to 47, that >many has beyond the sites of >ref. Several
// expected rows reuse this text.
const QString elevenSites = QStringLiteral("17,20,23,26,29,32,35,38,41,44,47");

} // namespace

// Each test makes its windows through readyWindow, which records them so that cleanup can delete
// them. No window from one test outlives it.
class TestGainLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void rows_data();
    void rows();
    void noReferenceAsksForItem();
    void toolTipsAndHeaders();
    void sortByHeader_data();
    void sortByHeader();
    void newerSortSupersedesOlder();
    void filterByName();
    void filterKeepsTheSort();
    void selectionFollowsItsItem();
    void doubleClickEmitsStrain();
    void exportTable();

    void newerHitSetSupersedesCount();
    void newTableStopsSortAndKeepsIt();
    void noHitSetEmptiesWindow();

    void stableSortInBlocks_data();
    void stableSortInBlocks();

private:
    // A shown window comparing the hit set's strains, once compared, with its
    // models checked while it lives; null when the comparison never ended.
    GainLossWindow *readyWindow(std::shared_ptr<const HitSet> hits, int chosenStrain);
    // Scans the fixture first; a failed scan gives a null set, which makes readyWindow return
    // null.
    GainLossWindow *readyWindow(const QString &fixtureName, int numbering, int chosenStrain)
    {
        return readyWindow(scanFile(fixture(fixtureName), numbering), chosenStrain);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Also the current directory for the whole run (see initTestCase), so relative names in save
    // dialogs land here.
    QTemporaryDir m_dir;
    // One tester per window's model; each reports model rule violations as failures of the running
    // test.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    // Guarded pointers, so a window already deleted is seen as null and deleting it is a no-op.
    QList<QPointer<GainLossWindow>> m_windows;
};

void TestGainLoss::initTestCase()
{
    // Made current so that files written by the tests stay inside the temporary folder.
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // Qt's own file dialog is a widget in this process, so ModalScript can find it and type a name
    // into it.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestGainLoss::cleanup()
{
    // The testers go first, while the models they watch still exist.
    m_testers.clear();
    for (const QPointer<GainLossWindow> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    // Any top-level widget still visible at this point, such as a dialog left open, fails the test
    // and is named by its class.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

GainLossWindow *TestGainLoss::readyWindow(std::shared_ptr<const HitSet> hits, int chosenStrain)
{
    // A failed scan ends the test here, before any window is made.
    if (!hits)
        return nullptr;
    auto *window = new GainLossWindow;
    // Recorded before any early return, so cleanup deletes even a window that failed a check.
    m_windows << window;
    // The view shows the model itself: it sorts and filters its own rows.
    if (tableOf(window)->model() != window->gainLossModel())
        return nullptr;
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
        window->gainLossModel(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    // Starts the comparison off the GUI thread; the window reports isCounting until the comparison
    // ends.
    window->setHits(std::move(hits), chosenStrain);
    window->show();
    // Three waits in order: the window on screen, the counting finished, and any sort or filter it
    // started settled. If any of them times out, the result is null.
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([&] { return !window->isCounting(); }) ||
        !arranged(window))
        return nullptr;
    return window;
}

// Columns are Item, Gained, Lost, Not covered and Unknown, then the same four as site lists. A
// row's gained sites are those it has and the compared strain lacks, its lost sites are the
// reverse, and not covered sites are those of the compared strain that lie beyond the row's end.
void TestGainLoss::rows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("numbering");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("line");

    // ref and same: sequons at 4 and 12, 16 long. two: 7, 12 and 15, 18 long.
    // short: 4, 10 long. many: as ref, then eleven more from 17 to 47, 50 long.
    QTest::newRow("against the first item")
        << positions << int(Positions) << 0
        << QList<QStringList>{{">ref", "0", "0", "0", "0", "", "", "", ""},
                              {">same", "0", "0", "0", "0", "", "", "", ""},
                              {">two", "2", "1", "0", "0", "7,15", "4", "", ""},
                              {">short", "0", "0", "1", "0", "", "", "12", ""},
                              {">many", "11", "0", "0", "0", elevenSites, "", "", ""}}
        << "Compared with >ref (the item chosen in the main window) — Sites by position in each sequence — 5 "
           "strains";
    // Compared with >two (sites 7, 12 and 15), >short (site 4, length 10) gains 4 and loses 7,
    // because 12 is shared. Sites 12 and 15 lie beyond its length of 10, so they count as not
    // covered: the row reads 1, 1, 2.
    QTest::newRow("against another item")
        << positions << int(Positions) << 2
        << QList<QStringList>{{">ref", "1", "2", "0", "0", "4", "7,15", "", ""},
                              {">same", "1", "2", "0", "0", "4", "7,15", "", ""},
                              {">two", "0", "0", "0", "0", "", "", "", ""},
                              {">short", "1", "1", "2", "0", "4", "7", "12,15", ""},
                              {">many", "12", "2", "0", "0", "4," + elevenSites, "7,15", "", ""}}
        << "Compared with >two (the item chosen in the main window) — Sites by position in each sequence — 5 "
           "strains";
    // ref has sequons at residues 9 and 15. sA's first is in the insertion after 9,
    // sB's at 10; sShort ends at residue 12.
    const QList<QStringList> onReference{{">ref", "0", "0", "0", "0", "", "", "", ""},
                                         {">sA", "1", "1", "0", "0", "9a", "9", "", ""},
                                         {">sB", "1", "2", "0", "0", "10", "9,15", "", ""},
                                         {">sShort", "0", "0", "1", "0", "", "", "15", ""}};
    // With aligned numbering the line names the ref numbering, and the strain count is 4.
    const QString referenceLine = QStringLiteral(
        "Compared with >ref (the reference of the numbering) — Sites in ref numbering — 4 strains");
    // A chosen index of -1 still compares, because the reference of the numbering serves as the
    // strain to compare with.
    QTest::newRow("against the numbering's reference")
        << aligned << int(OnReference) << -1 << onReference << referenceLine;
    // The numbering's reference wins over an item chosen.
    QTest::newRow("numbering's reference, an item chosen")
        << aligned << int(OnReference) << 2 << onReference << referenceLine;
}

// Every case checks the title, the header labels, the rows in file order, both labels and that
// export is enabled.
void TestGainLoss::rows()
{
    QFETCH(QString, file);
    QFETCH(int, numbering);
    QFETCH(int, chosen);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, line);

    GainLossWindow *window = readyWindow(file, numbering, chosen);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Gain and Loss of Sites"));
    QCOMPARE(headerLabels(tableOf(window)->model()),
             (QStringList{"Item", "Gained", "Lost", "Not covered", "Unknown", "Gained sites", "Lost sites",
                          "Not covered sites", "Unknown sites"}));
    // Opened in file order.
    QCOMPARE(cellRows(tableOf(window)->model()), rows);
    QCOMPARE(part<QLabel>(window, "referenceLine")->text(), line);
    // Nothing is filtered yet, so both numbers in the count are the row count.
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("%1 of %1 items").arg(rows.size()));
    QVERIFY(part<QPushButton>(window, "exportButton")->isEnabled());
}

void TestGainLoss::noReferenceAsksForItem()
{
    // Plain positions with no item chosen leave nothing to compare with.
    GainLossWindow *window = readyWindow(positions, Positions, -1);
    QVERIFY(window);
    // No counting job is started at all, so the window is left empty.
    QVERIFY(!window->countingJob());
    QCOMPARE(part<QLabel>(window, "referenceLine")->text(),
             QStringLiteral("Choose an item in the main window to compare the strains with."));
    QCOMPARE(tableOf(window)->model()->rowCount(), 0);
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QString());
    QVERIFY(!part<QPushButton>(window, "exportButton")->isEnabled());

    // Choosing an item later compares with it.
    window->setHits(window->hits(), 3);
    // Counting starts at once and ends later.
    QVERIFY(window->isCounting());
    QTRY_VERIFY(!window->isCounting());
    QCOMPARE(shownColumn(window, GainLossModel::GainedSites),
             (QStringList{"12", "12", "7,12,15", "", "12," + elevenSites}));
    QVERIFY(
        part<QLabel>(window, "referenceLine")->text().startsWith(QStringLiteral("Compared with >short ")));
}

void TestGainLoss::toolTipsAndHeaders()
{
    // Compared with >two: row 3 is >short and row 4 is >many.
    GainLossWindow *window = readyWindow(positions, Positions, 2);
    QVERIFY(window);
    const QAbstractItemModel *model = window->gainLossModel();
    const QString tooltip =
        QStringLiteral(">short\nGained 1 site: 4\nLost 1 site: 7\nNot covering 2 sites: 12,15");
    // The same tooltip, with the row's name and its three lists, is given on every column of the
    // row, and each header carries a tooltip of its own.
    for (int column = 0; column < GainLossModel::ColumnCount; ++column) {
        QCOMPARE(model->index(3, column).data(Qt::ToolTipRole).toString(), tooltip);
        QVERIFY(!model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }
    // With no changes, the counts read 0 sites, while a count of 1 reads site, as in the tooltip
    // of >short.
    QCOMPARE(model->index(2, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral(">two\nGained 0 sites\nLost 0 sites\nNot covering 0 sites"));
    // Counts are numbers, right-aligned.
    QCOMPARE(model->index(4, GainLossModel::Gained).data().typeId(), QMetaType::Int);
    QCOMPARE(model->index(4, GainLossModel::Gained).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
}

// Per these rows, a count column sorts most first on its first click, and a site list column sorts
// least first. A second click reverses the order. Ties keep the order they had before, which is
// file order here.
void TestGainLoss::sortByHeader_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("values");

    // Against two: gained 1, 1, 0, 1, 12; lost 2, 2, 0, 1, 2. A count sorts most
    // first on the first click; ties keep the order they had, file order here.
    const int up = Qt::AscendingOrder;
    const int down = Qt::DescendingOrder;
    // Against >two, >many gains 12 and leads. Three strains tie at 1 and stay in file order: >ref,
    // >same, >short.
    QTest::newRow("gained once") << 2 << int(GainLossModel::Gained) << 1 << down
                                 << QStringList{">many", ">ref", ">same", ">short", ">two"}
                                 << QStringList{"12", "1", "1", "1", "0"};
    QTest::newRow("gained twice") << 2 << int(GainLossModel::Gained) << 2 << up
                                  << QStringList{">two", ">ref", ">same", ">short", ">many"}
                                  << QStringList{"0", "1", "1", "1", "12"};
    // Against ref: 2 gained sorts below 11, as a number.
    QTest::newRow("two below eleven")
        << 0 << int(GainLossModel::Gained) << 1 << down
        << QStringList{">many", ">two", ">ref", ">same", ">short"} << QStringList{"11", "2", "0", "0", "0"};
    QTest::newRow("not covered once")
        << 2 << int(GainLossModel::NotCovered) << 1 << down
        << QStringList{">short", ">ref", ">same", ">two", ">many"} << QStringList{"2", "0", "0", "0", "0"};
    // Site lists in site order: 7 before 17, however the texts compare.
    QTest::newRow("gained sites once") << 0 << int(GainLossModel::GainedSites) << 1 << up
                                       << QStringList{">ref", ">same", ">short", ">two", ">many"}
                                       << QStringList{"", "", "", "7,15", elevenSites};
    // Lists are compared site by site as numbers, so 7,15 sorts before 17,... even though the text
    // 17 sorts before the text 7.
    QTest::newRow("gained sites twice") << 0 << int(GainLossModel::GainedSites) << 2 << down
                                        << QStringList{">many", ">two", ">ref", ">same", ">short"}
                                        << QStringList{elevenSites, "7,15", "", "", ""};
    // A longer list after the one it begins with: "4" before "4,17,...".
    QTest::newRow("lists sharing a start") << 2 << int(GainLossModel::GainedSites) << 1 << up
                                           << QStringList{">two", ">ref", ">same", ">short", ">many"}
                                           << QStringList{"", "4", "4", "4", "4," + elevenSites};
    QTest::newRow("names twice") << 0 << int(GainLossModel::Item) << 2 << down
                                 << QStringList{">two", ">short", ">same", ">ref", ">many"}
                                 << QStringList{">two", ">short", ">same", ">ref", ">many"};
}

// Each click is checked while the sort is still under way, then after it has settled; only the
// final order and values are compared with the data row.
void TestGainLoss::sortByHeader()
{
    QFETCH(int, chosen);
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(int, order);
    QFETCH(QStringList, items);
    QFETCH(QStringList, values);

    GainLossWindow *window = readyWindow(positions, Positions, chosen);
    QVERIFY(window);
    const QStringList fileOrder{">ref", ">same", ">two", ">short", ">many"};
    QHeaderView *header = tableOf(window)->horizontalHeader();
    for (int i = 0; i < clicks; ++i) {
        clickHeader(window, column);
        // The header shows the sort asked for at once; the rows follow later, and
        // the line says so meanwhile.
        QCOMPARE(header->sortIndicatorSection(), column);
        QVERIFY(window->gainLossModel()->isArranging());
        QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("5 of 5 items — sorting…"));
        // Before the first sort has finished, the rows are still in file order.
        if (i == 0)
            QCOMPARE(shownColumn(window, GainLossModel::Item), fileOrder);
        QVERIFY(arranged(window));
    }
    QCOMPARE(int(header->sortIndicatorOrder()), order);
    QCOMPARE(shownColumn(window, GainLossModel::Item), items);
    QCOMPARE(shownColumn(window, column), values);
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("5 of 5 items"));
}

// A sort job that has finished its work but whose result has not yet been taken must be dropped
// when a newer sort is asked for.
void TestGainLoss::newerSortSupersedesOlder()
{
    // Against two: gained 1, 1, 0, 1, 12; lost 2, 2, 0, 1, 2.
    GainLossWindow *window = readyWindow(positions, Positions, 2);
    QVERIFY(window);
    GainLossModel *model = window->gainLossModel();
    QSignalSpy arrangedSpy(model, &GainLossModel::rowsArranged);
    QSignalSpy layoutSpy(model, &QAbstractItemModel::layoutChanged);
    clickHeader(window, GainLossModel::Gained);
    const QPointer<GainLossRowsJob> older = model->arrangingJob();
    QVERIFY(older);
    // Its work done, its end not yet told: a result that comes late must not show.
    older->wait();
    clickHeader(window, GainLossModel::Lost);
    // The new click asks the older job to stop and starts a new job in its place.
    QVERIFY(older->stopRequested());
    QVERIFY(model->arrangingJob() && model->arrangingJob() != older);
    QVERIFY(arranged(window));
    // The older job deletes itself after its stop, which the guarded pointer shows as null.
    QTRY_VERIFY(older.isNull());
    // Only the newer order was ever shown.
    QCOMPARE(arrangedSpy.count(), 1);
    QCOMPARE(layoutSpy.count(), 1);
    QCOMPARE(tableOf(window)->horizontalHeader()->sortIndicatorSection(), int(GainLossModel::Lost));
    // Lost descending: >ref, >same and >many tie at 2 and stay in file order.
    QCOMPARE(shownColumn(window, GainLossModel::Item),
             (QStringList{">ref", ">same", ">many", ">short", ">two"}));
    QCOMPARE(shownColumn(window, GainLossModel::Lost), (QStringList{"2", "2", "2", "1", "0"}));
}

void TestGainLoss::filterByName()
{
    GainLossWindow *window = readyWindow(positions, Positions, 0);
    QVERIFY(window);
    auto *filter = part<QLineEdit>(window, "itemFilter");
    auto *shownCount = part<QLabel>(window, "shownCount");
    // S matches >same and >short even though their names are in lower case.
    QTest::keyClicks(filter, QStringLiteral("S"));
    // Filtered off the GUI thread: the rows stay until then.
    QCOMPARE(shownCount->text(), QStringLiteral("5 of 5 items — filtering…"));
    QVERIFY(arranged(window));
    QCOMPARE(shownColumn(window, GainLossModel::Item), (QStringList{">same", ">short"}));
    QCOMPARE(shownCount->text(), QStringLiteral("2 of 5 items"));
    // Appended to the field, the filter text is now Sh, which only >short contains.
    QTest::keyClicks(filter, QStringLiteral("h"));
    QVERIFY(arranged(window));
    QCOMPARE(shownColumn(window, GainLossModel::Item), QStringList{">short"});
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("w"));
    QVERIFY(arranged(window));
    QCOMPARE(shownColumn(window, GainLossModel::Item), QStringList{">two"});
    // Appended, the filter text is now wx, which matches no strain, so the count reads 0 of 5.
    QTest::keyClicks(filter, QStringLiteral("x"));
    QVERIFY(arranged(window));
    QCOMPARE(shownColumn(window, GainLossModel::Item), QStringList());
    QCOMPARE(shownCount->text(), QStringLiteral("0 of 5 items"));
    // All items in file order need no work.
    filter->clear();
    QVERIFY(!window->gainLossModel()->isArranging());
    QCOMPARE(shownColumn(window, GainLossModel::Item),
             (QStringList{">ref", ">same", ">two", ">short", ">many"}));
    QCOMPARE(shownCount->text(), QStringLiteral("5 of 5 items"));
}

void TestGainLoss::filterKeepsTheSort()
{
    GainLossWindow *window = readyWindow(positions, Positions, 0);
    QVERIFY(window);
    auto *filter = part<QLineEdit>(window, "itemFilter");
    // Two clicks on Item sort the names in descending order.
    QVERIFY(clickHeaderAndWait(window, GainLossModel::Item));
    QVERIFY(clickHeaderAndWait(window, GainLossModel::Item));
    QCOMPARE(shownColumn(window, GainLossModel::Item),
             (QStringList{">two", ">short", ">same", ">ref", ">many"}));
    QTest::keyClicks(filter, QStringLiteral("S"));
    QVERIFY(arranged(window));
    QCOMPARE(shownColumn(window, GainLossModel::Item), (QStringList{">short", ">same"}));
    // A sort while filtered sorts what the filter keeps.
    QVERIFY(clickHeaderAndWait(window, GainLossModel::Item));
    QCOMPARE(shownColumn(window, GainLossModel::Item), (QStringList{">same", ">short"}));
    // Clearing the filter shows all five strains in the order of the last sort, ascending by name.
    filter->clear();
    QVERIFY(arranged(window));
    QCOMPARE(shownColumn(window, GainLossModel::Item),
             (QStringList{">many", ">ref", ">same", ">short", ">two"}));
}

void TestGainLoss::selectionFollowsItsItem()
{
    GainLossWindow *window = readyWindow(positions, Positions, 0);
    QVERIFY(window);
    QTableView *table = tableOf(window);
    // Names of the selected rows, read through the view's selection model.
    const auto selectedItems = [table] {
        QStringList names;
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            names << index.data().toString();
        return names;
    };
    // Selects >two, in file order row 2, by clicking its Lost cell.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(2, GainLossModel::Lost)).center());
    QCOMPARE(selectedItems(), QStringList{">two"});
    // Compared with >ref, a Gained sort puts >many (11) first and >two (2) next. The selection and
    // the current cell move with >two to row 1 and stay in the Lost column.
    QVERIFY(clickHeaderAndWait(window, GainLossModel::Gained));
    QCOMPARE(table->model()->index(1, GainLossModel::Item).data().toString(), QStringLiteral(">two"));
    QCOMPARE(selectedItems(), QStringList{">two"});
    QCOMPARE(table->currentIndex().row(), 1);
    QCOMPARE(table->currentIndex().column(), int(GainLossModel::Lost));
    // Filtered out, it leaves the selection.
    QTest::keyClicks(part<QLineEdit>(window, "itemFilter"), QStringLiteral("s"));
    QVERIFY(arranged(window));
    QCOMPARE(selectedItems(), QStringList());
}

void TestGainLoss::doubleClickEmitsStrain()
{
    GainLossWindow *window = readyWindow(positions, Positions, 0);
    QVERIFY(window);
    // Sorted, the row shown first is the last strain of the file.
    QVERIFY(clickHeaderAndWait(window, GainLossModel::Gained));
    QTableView *table = tableOf(window);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral(">many"));
    // The signal carries the strain's index in the file, not the row number shown.
    QSignalSpy activated(window, &GainLossWindow::strainActivated);
    // Rows 0 and 1 are >many and >two, file indices 4 and 2.
    for (int row : {0, 1})
        doubleClickRow(table, row);
    // Sorted and filtered: >same, >short.
    QTest::keyClicks(part<QLineEdit>(window, "itemFilter"), QStringLiteral("s"));
    QVERIFY(arranged(window));
    QCOMPARE(table->model()->index(1, 0).data().toString(), QStringLiteral(">short"));
    doubleClickRow(table, 1);
    QCOMPARE(activated.count(), 3);
    QCOMPARE(activated.at(0).at(0).toInt(), 4);
    QCOMPARE(activated.at(1).at(0).toInt(), 2);
    QCOMPARE(activated.at(2).at(0).toInt(), 3);
}

void TestGainLoss::exportTable()
{
    // Compared with the reference of the numbering (the aligned fixture); no item is chosen.
    GainLossWindow *window = readyWindow(aligned, OnReference, -1);
    QVERIFY(window);
    // The rows as shown: sorted (most lost first, ties in file order), then filtered.
    clickHeader(window, GainLossModel::Lost);
    QVERIFY(arranged(window));
    const QString file = path(QStringLiteral("changes.tsv"));
    ModalScript script({chooseFile(file)});
    part<QPushButton>(window, "exportButton")->click();
    QVERIFY(script.done());
    QCOMPARE(script.titles, QStringList{"Export Gain and Loss"});
    // The export has a header line and the four site lists only; counts are left out, and an empty
    // list stays an empty field between tabs.
    QCOMPARE(fileBytes(file), QByteArray("item\tgained\tlost\tnot_covered\tunknown\n"
                                         ">sB\t10\t9,15\t\t\n"
                                         ">sA\t9a\t9\t\t\n"
                                         ">ref\t\t\t\t\n"
                                         ">sShort\t\t\t15\t\n"));
    QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
             QStringLiteral("Exported 4 items to %1").arg(QDir::toNativeSeparators(file)));
    // Only the rows the filter keeps are exported, and the line says item in the singular.
    QTest::keyClicks(part<QLineEdit>(window, "itemFilter"), QStringLiteral("sB"));
    QVERIFY(arranged(window));
    // Later saves take their name from ResultSaver, so no dialog is driven.
    ResultSaver::setNextSaveFileName(file);
    part<QPushButton>(window, "exportButton")->click();
    QCOMPARE(fileBytes(file), QByteArray("item\tgained\tlost\tnot_covered\tunknown\n>sB\t10\t9,15\t\t\n"));
    QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
             QStringLiteral("Exported 1 item to %1").arg(QDir::toNativeSeparators(file)));
    // In file order and unfiltered: the whole table.
    part<QLineEdit>(window, "itemFilter")->clear();
    // sort(-1) returns to file order; with the filter cleared, the export then matches the whole
    // table's text.
    window->gainLossModel()->sort(-1);
    QVERIFY(arranged(window));
    ResultSaver::setNextSaveFileName(file);
    part<QPushButton>(window, "exportButton")->click();
    QCOMPARE(fileBytes(file), window->gainLossModel()->table()->text());

    // Without an ending, the name gets ".tsv".
    ResultSaver::setNextSaveFileName(path(QStringLiteral("plain")));
    part<QPushButton>(window, "exportButton")->click();
    QCOMPARE(fileBytes(path(QStringLiteral("plain.tsv"))), fileBytes(file));
}

void TestGainLoss::newerHitSetSupersedesCount()
{
    // Two different sets: the second uses aligned numbering, so its comparison is against ref,
    // whatever item is chosen.
    const std::shared_ptr<const HitSet> first = scanFile(fixture(positions));
    const std::shared_ptr<const HitSet> second = scanFile(fixture(aligned), OnReference);
    QVERIFY(first && second);
    GainLossWindow *window = readyWindow(first, 0);
    QVERIFY(window);

    std::vector<const HitSet *> shown;
    // Records the hit set behind each table the model is reset to, so every table ever shown is
    // known.
    connect(window->gainLossModel(), &QAbstractItemModel::modelReset, window, [&] {
        if (const std::shared_ptr<const GainLossTable> table = window->gainLossModel()->table())
            shown.push_back(&table->hits());
    });
    // A new comparison clears the rows at once and marks the reference line as comparing until it
    // ends.
    window->setHits(first, 1);
    const QPointer<GainLossJob> firstJob = window->countingJob();
    QVERIFY(firstJob);
    QVERIFY(part<QLabel>(window, "referenceLine")->text().endsWith(QStringLiteral(" — comparing…")));
    QCOMPARE(tableOf(window)->model()->rowCount(), 0);
    // Replaces the set before the first comparison ends. The first job is then dropped, so only
    // the second table is ever shown.
    window->setHits(second, 0);
    QTRY_VERIFY(!window->isCounting());
    QTRY_VERIFY(firstJob.isNull());
    QCOMPARE(shown, std::vector<const HitSet *>{second.get()});
    QCOMPARE(shownColumn(window, GainLossModel::Item), (QStringList{">ref", ">sA", ">sB", ">sShort"}));
}

void TestGainLoss::newTableStopsSortAndKeepsIt()
{
    // Compared with >two, the Gained sort that this test starts is under way, with its result
    // still untaken, when the set changes.
    GainLossWindow *window = readyWindow(positions, Positions, 2);
    QVERIFY(window);
    clickHeader(window, GainLossModel::Gained);
    const QPointer<GainLossRowsJob> sorting = window->gainLossModel()->arrangingJob();
    QVERIFY(sorting);
    sorting->wait();
    const std::shared_ptr<const HitSet> second = scanFile(fixture(aligned), OnReference);
    QVERIFY(second);
    // A new hit set asks the pending sort to stop; the new table then comes in sorted by the
    // column the header still shows.
    window->setHits(second, -1);
    QVERIFY(sorting->stopRequested());
    QTRY_VERIFY(!window->isCounting());
    QVERIFY(arranged(window));
    QTRY_VERIFY(sorting.isNull());
    QVERIFY(window->gainLossModel()->table()->hitSet() == second);
    // The new table comes sorted as the header says: gained 0, 1, 1, 0.
    QHeaderView *header = tableOf(window)->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), int(GainLossModel::Gained));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Gained descending on the aligned set: >sA and >sB have 1 each and >ref and >sShort 0, with
    // ties in file order.
    QCOMPARE(shownColumn(window, GainLossModel::Item), (QStringList{">sA", ">sB", ">ref", ">sShort"}));
}

void TestGainLoss::noHitSetEmptiesWindow()
{
    GainLossWindow *window = readyWindow(positions, Positions, 0);
    QVERIFY(window);
    // Without a hit set nothing is counted: the rows, the reference line and the export all go.
    window->setHits(nullptr, 0);
    QVERIFY(!window->isCounting());
    QVERIFY(!window->hits());
    QCOMPARE(tableOf(window)->model()->rowCount(), 0);
    QCOMPARE(part<QLabel>(window, "referenceLine")->text(), QString());
    QVERIFY(!part<QPushButton>(window, "exportButton")->isEnabled());

    // A comparison still running when the set goes shows nothing when it ends.
    window->setHits(scanFile(fixture(positions)), 1);
    const QPointer<GainLossJob> running = window->countingJob();
    QVERIFY(running);
    window->setHits(nullptr, -1);
    // The dropped job deletes itself, and its result never fills the model.
    QTRY_VERIFY(running.isNull());
    QCOMPARE(window->gainLossModel()->rowCount(), 0);
    QCOMPARE(part<QLabel>(window, "referenceLine")->text(), QString());
}

void TestGainLoss::stableSortInBlocks_data()
{
    // Sizes chosen to cover every way the runs can fall: 1000 in blocks of 7 leaves a last run of
    // 6, in blocks of 300 a last run of 100, and a block of 5000 is larger than the whole input.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("block");

    // Runs of one, uneven runs left over at the end, a single block.
    QTest::newRow("blocks of one") << 1000 << 1;
    QTest::newRow("uneven blocks") << 1000 << 7;
    QTest::newRow("a last short run") << 1000 << 300;
    QTest::newRow("one block") << 1000 << 1000;
    QTest::newRow("larger block") << 1000 << 5000;
    QTest::newRow("empty") << 0 << 4;
}

void TestGainLoss::stableSortInBlocks()
{
    QFETCH(int, count);
    QFETCH(int, block);

    // Few distinct keys: ties everywhere, so a merge that takes from the wrong
    // side first shows.
    std::mt19937 random(7);
    std::vector<int> keys(static_cast<size_t>(count));
    for (int &key : keys)
        key = int(random() % 10);
    // The values sorted are indices into keys, so the indices stay distinct while their keys tie.
    const auto less = [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; };
    std::vector<int> expected(static_cast<size_t>(count));
    std::iota(expected.begin(), expected.end(), 0);
    std::vector<int> strains = expected;
    std::stable_sort(expected.begin(), expected.end(), less);
    NoWorkControl never;
    // With no stop, the blocked sort must match std::stable_sort element for element and report
    // success.
    QVERIFY(stableSortRows(strains, less, never, size_t(block)));
    QVERIFY(strains == expected);

    // A stop asked for is noticed before the sort ends.
    if (count > block) {
        StopAfter soon(2);
        QVERIFY(!stableSortRows(strains, less, soon, size_t(block)));
    }
}

// Builds main, which runs each private slot as a test, with cleanup after every test function.
QTEST_MAIN(TestGainLoss)
#include "tst_gainloss.moc"
