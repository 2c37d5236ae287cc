// The detail, summary and split windows on a stored file: their forms, the tables
// they fill from the aggregation (read through the model), tooltips, saving,
// copying, their keys, a cancelled aggregation and their end on close.

#include "DataProcess.h"
#include "DetailWindow.h"
#include "DialogProgress.h"
#include "EnTableWidget.h"
#include "HitSet.h"
#include "ResultSaver.h"
#include "ResultTableModel.h"
#include "SplitWindow.h"
#include "SummaryWindow.h"

#include "FileSizeLimit.h"
#include "ModalAnswer.h"
#include "ModelCells.h"
#include "ReportProcess.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

enum Kind { Detail, Summary, Split };

// A window on the process's results, as the main window opens one: a file whose
// hits were not stored has none.
ResultWindow *makeWindow(Kind kind, DataProcess *process)
{
    // Only a stored process hands its hits on; otherwise each window gets a null pointer, and
    // emptyResults checks that such a window shows empty tables under their headers.
    const std::shared_ptr<const HitSet> hits = process->isStored() ? process->hits() : nullptr;
    // Split leaves the switch through its break and reaches the return below, so every kind gives
    // a window, and Split is also the fallback for any other value.
    switch (kind) {
    case Detail:
        return new DetailWindow(hits, nullptr);
    case Summary:
        return new SummaryWindow(hits, nullptr);
    case Split:
        break;
    }
    return new SplitWindow(hits, nullptr);
}

// Finds the table by its object name and returns null when the window has none. Most tests
// dereference the result at once, so a wrong name fails as a crash rather than as a comparison.
EnTableWidget *table(QWidget *window, const char *name)
{
    return window->findChild<EnTableWidget *>(QLatin1String(name));
}

// The tooltip of a row with fewer than 27 entries: one entry a line, an empty
// line, the sum; two blanks before every ">" and at the end of every line.
QString shortTooltip(const QStringList &entries)
{
    // Worked example: for {">s1", ">s2"} each entry becomes "  >s1  \n" and "  >s2  \n", and the
    // tail adds "  \n  SUM = 2". An entry without ">", such as "KAANGSTARL", keeps its text and
    // only gets "  \n" after it.
    QString text;
    for (const QString &entry : entries)
        text += QString(entry).replace(QLatin1Char('>'), QStringLiteral("  >")) + QStringLiteral("  \n");
    return text + QStringLiteral("  \n  SUM = %1").arg(entries.size());
}

// The action texts of a menu or tool bar, an empty text for a separator.
QStringList actionTexts(const QWidget *widget)
{
    // The texts come in the order the actions were added to the widget. This lets forms compare
    // the menu and the tool bar against the same list, with "" at a separator's place.
    QStringList texts;
    for (const QAction *action : widget->actions())
        texts << (action->isSeparator() ? QString() : action->text());
    return texts;
}

const char *saveActionName(Kind kind)
{
    // Each window class names its save action differently, and the split window's action saves
    // both of its tables.
    return kind == Detail ? "actionSave_Detail" : kind == Summary ? "actionSave_Summary" : "actionSave_All";
}

const char *copyActionName(Kind kind)
{
    // The three copy actions have three different names. The split window's copy reads whichever
    // table has the focus.
    return kind == Detail    ? "actionCopy_Selected_Detail"
           : kind == Summary ? "actionCopy_Select"
                             : "actionCopy_Selection";
}

// The table that the copy of a window reads (in the split window, the one focused).
EnTableWidget *copySource(QWidget *window, Kind kind)
{
    // Both Detail and Split give the detail table. The split tests focus that table before
    // copying, which is why the detail table's text is expected for Split.
    return table(window, kind == Summary ? "tableWidget_summary" : "tableWidget_detail");
}

// The saved text of the worked example that each window writes.
QString workedExampleText(Kind kind)
{
    // For example, Split reads "worked-example-three-strains.all.txt" and Detail reads
    // "worked-example-three-strains.detail.txt".
    return fixture(QStringLiteral("worked-example-three-strains.%1.txt")
                       .arg(QLatin1String(kind == Detail    ? "detail"
                                          : kind == Summary ? "summary"
                                                            : "all")));
}

// These are the shared data rows for tests that need nothing beyond the window kind. The kind is
// carried as an int and cast back with Kind(kind).
void addKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("detail") << int(Detail);
    QTest::newRow("summary") << int(Summary);
    QTest::newRow("split") << int(Split);
}

// The current index is set first, as the anchor of the block. ClearAndSelect then replaces
// whatever that call or an earlier test step selected with the whole rectangle. For example, (0,
// 0, 1, 2) selects rows 0 to 1 and columns 0 to 2, six cells.
void selectBlock(EnTableWidget *table, int top, int left, int bottom, int right)
{
    QAbstractItemModel *model = table->model();
    table->setCurrentIndex(model->index(top, left));
    table->selectionModel()->select(QItemSelection(model->index(top, left), model->index(bottom, right)),
                                    QItemSelectionModel::ClearAndSelect);
}

} // namespace

// Each test function builds its own process and windows. cleanup() tears them down again, so no
// window, tooltip or hook carries over to the next function or data row.
class TestResultWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void forms_data();
    void forms();
    void tablesShowAggregation_data();
    void tablesShowAggregation();
    void clickShowsRowTooltipOfItsOwnTable();
    void emptyResults_data();
    void emptyResults();
    void cancelledAggregation_data();
    void cancelledAggregation();

    void saveWritesTableText_data();
    void saveWritesTableText();
    void saveEqualsBatchCommand_data();
    void saveEqualsBatchCommand();
    void saveAsksThroughFileDialog_data();
    void saveAsksThroughFileDialog();
    void cancelledSaveWritesNothing_data();
    void cancelledSaveWritesNothing();
    void saveToUnwritablePathWarns_data();
    void saveToUnwritablePathWarns();
    void failedWriteKeepsOldFile();

    void copyKeySaveKeyCloseKey_data();
    void copyKeySaveKeyCloseKey();
    void closeDeletesWindow_data();
    void closeDeletesWindow();
    void splitCopiesFromFocusedTableOnly();

private:
    // Reads the fixture and stores its hits, as the main window does; null when
    // that failed.
    std::unique_ptr<DataProcess> load(const QString &path, bool store = true);
    // A window of the kind on the process, once its tables are ready, with every
    // table model checked while it fills; null when the tables never came.
    QPointer<ResultWindow> readyWindow(Kind kind, DataProcess *process);
    // Every file a test writes lands in the one temporary folder, which is shared by all rows and
    // functions. Tests that compare a fixed name remove or replace the file first.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // It holds the database file and the saved texts, and is the working directory the save dialog
    // opens in. It is removed with the test object.
    QTemporaryDir m_dir;
    // There is one process per test function, read and stored by load(). cleanup() resets it only
    // after its windows are deleted.
    std::unique_ptr<DataProcess> m_process;
    // These are QPointer so that a window already destroyed by closing reads as null. Deleting
    // that null in cleanup() does nothing.
    QList<QPointer<ResultWindow>> m_windows;
    int m_cancels = 0; // aggregationCancelled() of the windows readyWindow() made
};

void TestResultWindows::initTestCase()
{
    // The database is opened here, before any test calls load(), because storing hits needs it.
    QVERIFY(m_dir.isValid());
    QVERIFY(openDefaultDatabase(m_dir.filePath(QStringLiteral("temp.dat"))));
    // The save dialog starts in the working directory: the test's own folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // The file dialog is a widget dialog that a timer can answer.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestResultWindows::cleanupTestCase()
{
    closeDefaultDatabase();
}

void TestResultWindows::cleanup()
{
    // The hook goes first: cancelledAggregation's hook refers to a local list. A later progress
    // dialog, even one opened while the windows are being deleted, must not call it.
    DialogProgress::setStepHook(nullptr);
    // The windows are deleted before the process is reset, so none outlives the process it was
    // made from.
    for (const QPointer<ResultWindow> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    m_cancels = 0;
    m_process.reset();
    // The tooltip is hidden and waited on, so the next test's isVisible() checks start from none.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    // Every top-level widget must be hidden by now. A window, dialog or message box that a test
    // left shown fails here, named by its class.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

std::unique_ptr<DataProcess> TestResultWindows::load(const QString &path, bool store)
{
    // Reading runs in the background. qWaitFor polls, with its default timeout, until the process
    // is idle. A timeout or a file with no items gives null and the calling test fails at its
    // QVERIFY.
    auto process = std::make_unique<DataProcess>(path);
    process->read();
    if (!QTest::qWaitFor([&] { return !process->isBusy(); }) || process->itemCount() == 0)
        return nullptr;
    // Without storing, the process is returned read but unstored. makeWindow then passes null
    // hits, which emptyResults uses.
    if (!store)
        return process;
    // Storing is a second background step with its own wait. It must end with isStored(), or the
    // caller gets null.
    process->insertData();
    if (!QTest::qWaitFor([&] { return !process->isBusy(); }) || !process->isStored())
        return nullptr;
    return process;
}

QPointer<ResultWindow> TestResultWindows::readyWindow(Kind kind, DataProcess *process)
{
    // The window is recorded at once, so cleanup() deletes it even if the wait below fails and
    // null is returned.
    QPointer<ResultWindow> window = makeWindow(kind, process);
    m_windows << window;
    // The connection and the spy are made before any event is processed. A cancel or a tablesReady
    // sent during the first wait is therefore counted.
    connect(window, &ResultWindow::aggregationCancelled, this, [this] { ++m_cancels; });
    QSignalSpy ready(window.data(), &ResultWindow::tablesReady);
    // The testers are made before the models fill and live only until this function returns. They
    // check every row insertion and reset of the fill, not what later steps do to the models.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (EnTableWidget *t : window->findChildren<EnTableWidget *>())
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            t->model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    // !window catches a window that destroyed itself while the test waited.
    if (!QTest::qWaitFor([&] { return ready.count() > 0; }) || !window)
        return nullptr;
    // Once, and nothing more is running.
    QCoreApplication::processEvents();
    // The extra event round would let a second tablesReady, or a restarted aggregation, show up.
    // Either one makes the window count as not ready.
    if (ready.count() != 1 || window->isAggregating())
        return nullptr;
    return window;
}

void TestResultWindows::forms_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<QString>("menuTitle");
    QTest::addColumn<QStringList>("actions"); // empty text: separator
    QTest::addColumn<QStringList>("tables");

    QTest::newRow("detail") << int(Detail) << "DetailWindow" << QSize(600, 400) << "menuTools"
                            << "&Tools" << QStringList{"Save Detail", "", "Copy Selected Detail"}
                            << QStringList{"tableWidget_detail"};
    // The summary window's menu has its own object name and title, "menu_Tool" and "&Tool", not
    // "&Tools".
    QTest::newRow("summary") << int(Summary) << "SummaryWindow" << QSize(600, 400) << "menu_Tool"
                             << "&Tool" << QStringList{"Save Summary", "", "Copy Select"}
                             << QStringList{"tableWidget_summary"};
    QTest::newRow("split") << int(Split) << "SplitWindow" << QSize(800, 600) << "menu_Tools"
                           << "&Tools" << QStringList{"Save All", "", "Copy Selection"}
                           << QStringList{"tableWidget_detail", "tableWidget_summary"};
}

void TestResultWindows::forms()
{
    QFETCH(int, kind);
    QFETCH(QString, className);
    QFETCH(QSize, size);
    QFETCH(QString, menuName);
    QFETCH(QString, menuTitle);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, tables);

    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    QCOMPARE(window->metaObject()->className(), className.toLatin1());
    QCOMPARE(window->size(), size);
    // All three windows carry the same title.
    QCOMPARE(window->windowTitle(), QStringLiteral("MainWindow"));

    auto *menu = window->findChild<QMenu *>(menuName);
    QVERIFY(menu);
    QCOMPARE(menu->title(), menuTitle);
    // The menu bar holds exactly this one menu.
    QCOMPARE(window->menuBar()->actions(), QList<QAction *>{menu->menuAction()});
    QCOMPARE(actionTexts(menu), actions);
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("toolBar"));
    QVERIFY(toolBar);
    QCOMPARE(toolBar->windowTitle(), QStringLiteral("toolBar"));
    QCOMPARE(window->toolBarArea(toolBar), Qt::TopToolBarArea);
    QCOMPARE(actionTexts(toolBar), actions);
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        QVERIFY(!action->icon().isNull());
        // No action has a shortcut of its own; copyKeySaveKeyCloseKey checks that the standard
        // keys still work from the focused table.
        QVERIFY(action->shortcut().isEmpty());
    }
    if (kind == Summary)
        QCOMPARE(window->findChild<QAction *>("actionSave_Summary")->toolTip(),
                 QStringLiteral("Save Summary"));

    for (const QString &name : tables) {
        EnTableWidget *t = table(window, qPrintable(name));
        QVERIFY(t);
        QVERIFY(qobject_cast<ResultTableModel *>(t->model()));
        const bool detail = name == QLatin1String("tableWidget_detail");
        // The first comparison checks the model against its class's label lists. The second pins
        // those lists to the literal texts, so a change on both sides still fails.
        QCOMPARE(headerLabels(t->model()),
                 detail ? ResultTableModel::detailHeaderLabels() : ResultTableModel::summaryHeaderLabels());
        QCOMPARE(headerLabels(t->model()),
                 detail ? QStringList({"No. of N-linked\nglycosy-lation\n sites", "glycosy-lation\nsites",
                                       "residue", "percent(number)\nstrains with \nsequence conserved",
                                       "amino acid\nsequence"})
                        : QStringList({"No. of N-linked\nglycosy-lation\n sites", "glycosy-lation\nsites",
                                       "percent(number)\nstrains with \nsequence conserved"}));
        // The detail table has its own fixed-width font, the summary table the window's.
        if (detail) {
            QCOMPARE(t->font().family(), QStringLiteral("Courier New"));
            QCOMPARE(t->font().pointSize(), 10);
        } else {
            QCOMPARE(t->font(), window->font());
        }
        QCOMPARE(t->selectionMode(), QAbstractItemView::ContiguousSelection);
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(t->alternatingRowColors());
        QVERIFY(t->horizontalHeader()->cascadingSectionResizes());
        QVERIFY(t->horizontalHeader()->stretchLastSection());
        QVERIFY(t->verticalHeader()->isHidden());
        // No cell can be edited.
        for (int c = 0; c < t->model()->columnCount(); ++c)
            QVERIFY(!(t->model()->flags(t->model()->index(0, c)) & Qt::ItemIsEditable));
    }

    if (kind == Split) {
        auto *detailBox = window->findChild<QGroupBox *>(QStringLiteral("groupBox_detail"));
        auto *summaryBox = window->findChild<QGroupBox *>(QStringLiteral("groupBox_summary"));
        QVERIFY(detailBox && summaryBox);
        QCOMPARE(detailBox->title(), QStringLiteral("Detail"));
        QCOMPARE(summaryBox->title(), QStringLiteral("Summary"));
        QVERIFY(detailBox->isFlat() && summaryBox->isFlat());
        auto *splitter = window->findChild<QSplitter *>();
        QVERIFY(splitter);
        QCOMPARE(splitter->orientation(), Qt::Horizontal);
        // With opaque resize off, dragging the splitter handle moves a rubber band, and the panes
        // resize only on release.
        QVERIFY(!splitter->opaqueResize());
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(splitter->widget(0), detailBox);
        QCOMPARE(splitter->widget(1), summaryBox);
    }

    // A language change sets the form's texts again.
    menu->setTitle(QStringLiteral("changed"));
    window->setWindowTitle(QStringLiteral("changed"));
    QEvent languageChange(QEvent::LanguageChange);
    QApplication::sendEvent(window, &languageChange);
    QCOMPARE(menu->title(), menuTitle);
    QCOMPARE(window->windowTitle(), QStringLiteral("MainWindow"));
}

void TestResultWindows::tablesShowAggregation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tableName");
    QTest::newRow("detail window") << int(Detail) << "tableWidget_detail";
    QTest::newRow("summary window") << int(Summary) << "tableWidget_summary";
    // The split window appears twice, once per table, so both of its models are checked against
    // the same numbers as the single windows.
    QTest::newRow("split, detail") << int(Split) << "tableWidget_detail";
    QTest::newRow("split, summary") << int(Split) << "tableWidget_summary";
}

void TestResultWindows::tablesShowAggregation()
{
    QFETCH(int, kind);
    QFETCH(QString, tableName);

    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    const QAbstractItemModel *model = table(window, qPrintable(tableName))->model();

    // Three strains: >s1 and >s2 share the peptide at site 7 (cleavage residues 4
    // and 12), >s3 has its own there (3-12), >s2 alone has site 15. Detail rows of
    // a site come by their cleavage residues; summary peptides in file order.
    QList<QStringList> cells;
    QList<QStringList> entries;
    if (tableName == QLatin1String("tableWidget_detail")) {
        // Percent is strains with the peptide over all three strains: 1 of 3 gives 33.3333(1), 2
        // of 3 gives 66.6667(2). In the summary, site 7 counts 1 + 2 = 3 strains, giving 100(3).
        cells = {{"1", "7", "3-12", "33.3333(1)", "(R)QAANGSTAR(L)"},
                 {"2", "7", "4-12", "66.6667(2)", "(K)AANGSTAR(L)"},
                 {"3", "15", "12-19", "33.3333(1)", "(R)LLNETYK(A)"}};
        entries = {{">s3"}, {">s1", ">s2"}, {">s2"}};
    } else {
        cells = {{"1", "7", "100(3)"}, {"2", "15", "33.3333(1)"}};
        entries = {{"KAANGSTARL", "RQAANGSTARL"}, {"RLLNETYKA"}};
    }
    QCOMPARE(cellRows(model), cells);
    // Every cell of a row carries the row's entries as its tooltip.
    QList<QStringList> tooltips;
    for (const QStringList &rowEntries : std::as_const(entries))
        tooltips << QStringList(model->columnCount(), shortTooltip(rowEntries));
    QCOMPARE(cellRows(model, Qt::ToolTipRole), tooltips);
}

void TestResultWindows::clickShowsRowTooltipOfItsOwnTable()
{
    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Split, m_process.get());
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The clicks alternate between the two tables. A tooltip taken from the other table, or from a
    // stale row, then gives the wrong entries.
    const struct
    {
        const char *table;
        int row;
        int column;
        QStringList entries;
    } clicks[] = {{"tableWidget_detail", 1, 1, {">s1", ">s2"}},
                  {"tableWidget_summary", 0, 2, {"KAANGSTARL", "RQAANGSTARL"}},
                  {"tableWidget_detail", 0, 4, {">s3"}},
                  {"tableWidget_summary", 1, 0, {"RLLNETYKA"}}};
    for (const auto &click : clicks) {
        EnTableWidget *t = table(window, click.table);
        const QModelIndex index = t->model()->index(click.row, click.column);
        // The cell is scrolled into view and its centre checked against the viewport before the
        // mouse goes there. A cell off screen would otherwise get the click of another cell.
        t->scrollTo(index);
        const QPoint cell = t->visualRect(index).center();
        QVERIFY(t->viewport()->rect().contains(cell));
        QTest::mouseMove(t->viewport(), cell);
        // The click waits until the table has recorded the move at that global position, so the
        // tooltip shown is the one for this cell.
        QTRY_COMPARE(t->lastMousePosition(), t->viewport()->mapToGlobal(cell));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), shortTooltip(click.entries));
        // The tooltip is hidden, and the test waits for it to go, before the next click.
        // QToolTip::text() then reads only the new tooltip.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
}

void TestResultWindows::emptyResults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("stored");
    // This gives six rows: each window kind on a file without sites, and on a file read but never
    // stored.
    for (bool stored : {true, false}) {
        const char *what = stored ? "no sites" : "hits not stored";
        QTest::addRow("detail, %s", what) << int(Detail) << stored;
        QTest::addRow("summary, %s", what) << int(Summary) << stored;
        QTest::addRow("split, %s", what) << int(Split) << stored;
    }
}

// A file without sites, or one whose storing was abandoned or failed, has no
// results: the tables stay empty under their headers.
void TestResultWindows::emptyResults()
{
    QFETCH(int, kind);
    QFETCH(bool, stored);
    const QString name =
        stored ? QStringLiteral("results-no-sites.fa") : QStringLiteral("results-three-strains.fa");
    // For the unstored case the three-strain file is used. It has sites, so empty tables here come
    // only from the missing hits.
    m_process = load(fixture(name), stored);
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    // An empty result is not a cancellation, and no aggregationCancelled is sent.
    QCOMPARE(m_cancels, 0);
    for (EnTableWidget *t : window->findChildren<EnTableWidget *>()) {
        QCOMPARE(t->model()->rowCount(), 0);
        QCOMPARE(headerLabels(t->model()), t->objectName() == QLatin1String("tableWidget_summary")
                                               ? ResultTableModel::summaryHeaderLabels()
                                               : ResultTableModel::detailHeaderLabels());
    }

    // Saving writes an empty file; the split window's file is a single line feed.
    ResultSaver::setNextSaveFileName(path(QStringLiteral("empty.txt")));
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    QCOMPARE(fileBytes(path(QStringLiteral("empty.txt"))), kind == Split ? QByteArray("\n") : QByteArray());

    // Copying with nothing to select empties the clipboard.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    EnTableWidget *source = copySource(window, Kind(kind));
    // A known text is planted first, so an empty clipboard afterwards shows that the copy wrote to
    // it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    source->setFocus();
    window->findChild<QAction *>(copyActionName(Kind(kind)))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString());
}

void TestResultWindows::cancelledAggregation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cancelIn");   // the aggregation cancelled: 1 the first, 2 the second
    QTest::addColumn<int>("detailRows"); // -1: no such table
    QTest::addColumn<int>("summaryRows");
    QTest::addColumn<int>("aggregations");

    // For example, in "split, summary cancelled" the detail aggregation finishes with 3 rows. The
    // second dialog is cancelled, so the summary has 0 rows and 2 dialogs were seen.
    QTest::newRow("detail window") << int(Detail) << 1 << 0 << -1 << 1;
    QTest::newRow("summary window") << int(Summary) << 1 << -1 << 0 << 1;
    // A cancelled detail aggregation does not start the summary one.
    QTest::newRow("split, detail cancelled") << int(Split) << 1 << 0 << 0 << 1;
    QTest::newRow("split, summary cancelled") << int(Split) << 2 << 3 << 0 << 2;
}

void TestResultWindows::cancelledAggregation()
{
    QFETCH(int, kind);
    QFETCH(int, cancelIn);
    QFETCH(int, detailRows);
    QFETCH(int, summaryRows);
    QFETCH(int, aggregations);

    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    // The cancel comes at the first step of the chosen aggregation, before its
    // worker starts.
    QList<QPointer<QProgressDialog>> dialogs;
    // The hook runs at each step of a progress dialog. A dialog already recorded last is skipped,
    // so the list holds one entry per aggregation and its size numbers them from 1. The dialog
    // whose number equals cancelIn is cancelled at its first step.
    DialogProgress::setStepHook([&](QProgressDialog *dialog, int) {
        if (!dialogs.isEmpty() && dialogs.last() == dialog)
            return;
        dialogs << dialog;
        QCOMPARE(dialog->labelText(), QStringLiteral("Process Data..."));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        if (dialogs.size() == cancelIn)
            dialog->cancel();
    });

    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    // Whatever the kind, exactly one aggregationCancelled arrives, and the window still reports
    // ready.
    QCOMPARE(m_cancels, 1);
    QCOMPARE(dialogs.size(), aggregations);
    // By the time the tables are ready, every progress dialog, cancelled or not, has been
    // destroyed.
    for (const QPointer<QProgressDialog> &dialog : std::as_const(dialogs))
        QVERIFY(dialog.isNull());
    if (detailRows >= 0) {
        const QAbstractItemModel *model = table(window, "tableWidget_detail")->model();
        QCOMPARE(model->rowCount(), detailRows);
        QCOMPARE(headerLabels(model), ResultTableModel::detailHeaderLabels());
    }
    if (summaryRows >= 0) {
        const QAbstractItemModel *model = table(window, "tableWidget_summary")->model();
        QCOMPARE(model->rowCount(), summaryRows);
        QCOMPARE(headerLabels(model), ResultTableModel::summaryHeaderLabels());
    }

    // The next window finds the full tables again.
    DialogProgress::setStepHook(nullptr);
    // The next window is always split, whatever the kind of the first, and gets the full 3 and 2
    // rows. With m_cancels still 1, the cancel stays with the first window and does not carry over
    // to the process.
    QPointer<ResultWindow> next = readyWindow(Split, m_process.get());
    QVERIFY(next);
    QCOMPARE(table(next, "tableWidget_detail")->model()->rowCount(), 3);
    QCOMPARE(table(next, "tableWidget_summary")->model()->rowCount(), 2);
    QCOMPARE(m_cancels, 1);
}

void TestResultWindows::saveWritesTableText_data()
{
    addKindRows();
}

// The saved texts of the worked example, byte for byte.
void TestResultWindows::saveWritesTableText()
{
    QFETCH(int, kind);
    m_process = load(fixture(QStringLiteral("worked-example-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    const QByteArray expected = fileBytes(workedExampleText(Kind(kind)));
    // The fixture must contain a tab, so an empty or wrong fixture file cannot pass the byte
    // comparison below.
    QVERIFY(expected.contains('\t'));

    // An existing file is replaced, not appended to.
    const QString file = path(QStringLiteral("saved.txt"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old file is 4096 bytes of 'x'. Appending would leave them in front of the saved
        // text, and the exact comparison below would fail.
        old.write(QByteArray(4096, 'x'));
    }
    // This names the file the next save writes to, so the trigger returns without a file dialog.
    ResultSaver::setNextSaveFileName(file);
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    QCOMPARE(fileBytes(file), expected);

    // The tables' own texts are the same.
    if (kind == Split) {
        // The split window's saved file differs from its tables' texts: each table alone gives the
        // text its single window saves.
        QCOMPARE(table(window, "tableWidget_detail")->toText().toUtf8(),
                 fileBytes(workedExampleText(Detail)));
        QCOMPARE(table(window, "tableWidget_summary")->toText().toUtf8(),
                 fileBytes(workedExampleText(Summary)));
    } else {
        QCOMPARE(copySource(window, Kind(kind))->toText().toUtf8(), expected);
    }
}

void TestResultWindows::saveEqualsBatchCommand_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::newRow("worked example") << "worked-example-three-strains.fa";
    QTest::newRow("three strains") << "results-three-strains.fa";
    QTest::newRow("no sites") << "results-no-sites.fa";
    QTest::newRow("mixed headers") << "hits-mixed-headers.fa";
    QTest::newRow("quotes and placeholders") << "quote-and-placeholder-names.fa";
    QTest::newRow("one peptide in two windows") << "shared-peptide-two-windows.fa";
}

void TestResultWindows::saveEqualsBatchCommand()
{
    QFETCH(QString, fixtureName);
    const QString input = fixture(fixtureName);
    QTemporaryDir reportDir;
    QVERIFY(reportDir.isValid());
    // The batch command writes the three reports in one run, in its own folder. On failure its
    // error output is the message.
    const ReportRun run =
        runReport({input, QStringLiteral("--detail"), reportDir.filePath(QStringLiteral("detail.txt")),
                   QStringLiteral("--summary"), reportDir.filePath(QStringLiteral("summary.txt")),
                   QStringLiteral("--all"), reportDir.filePath(QStringLiteral("all.txt"))},
                  reportDir.path());
    QVERIFY2(run.exitCode == 0, run.err.constData());

    m_process = load(input);
    QVERIFY(m_process);
    const struct
    {
        Kind kind;
        const char *reportFile;
    } windows[] = {{Detail, "detail.txt"}, {Summary, "summary.txt"}, {Split, "all.txt"}};
    // One stored process serves all three windows in turn. The windows stay open until cleanup(),
    // so they also run side by side.
    for (const auto &w : windows) {
        QPointer<ResultWindow> window = readyWindow(w.kind, m_process.get());
        QVERIFY(window);
        // For example, the split window saves to "window-all.txt" in the test folder and is
        // compared with the batch "all.txt".
        const QString saved = path(QStringLiteral("window-%1").arg(QLatin1String(w.reportFile)));
        ResultSaver::setNextSaveFileName(saved);
        window->findChild<QAction *>(saveActionName(w.kind))->trigger();
        QCOMPARE(fileBytes(saved), fileBytes(reportDir.filePath(QLatin1String(w.reportFile))));
    }
}

// The save dialog's caption and the warning's title of each window; the summary
// window uses the detail window's texts.
void TestResultWindows::saveAsksThroughFileDialog_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::newRow("detail") << int(Detail) << "Save Detail"
                            << "Detail Window";
    QTest::newRow("summary") << int(Summary) << "Save Detail"
                             << "Detail Window";
    QTest::newRow("split") << int(Split) << "Save All"
                           << "Split Window";
}

void TestResultWindows::saveAsksThroughFileDialog()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    m_process = load(fixture(QStringLiteral("worked-example-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // A new name per window: the dialog would ask before replacing a file.
    const QString file = path(QStringLiteral("through-dialog-%1.txt").arg(kind));
    ModalAnswer answer;
    QString directory;
    QStringList filters;
    // The callback answers each modal widget. Anything that is not a file dialog is closed, so an
    // unexpected box cannot block the trigger.
    answer.onModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        // The directory is expected to be the working directory set in initTestCase.
        directory = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        // The name typed into the dialog's name field, as a user does.
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!nameField) {
            dialog->reject();
            return;
        }
        nameField->setText(QFileInfo(file).fileName());
        // accept is reached through the meta-object, as a queued button press would. The dialog
        // then takes the typed name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    QVERIFY(answer.seen);
    QCOMPARE(answer.className, QStringLiteral("QFileDialog"));
    // The summary row expects "Save Detail" as its caption, as its data row gives.
    QCOMPARE(answer.title, caption);
    QCOMPARE(directory, QDir::current().absolutePath());
    QCOMPARE(filters, QStringList{QStringLiteral("text Files (*.txt)")});
    QCOMPARE(fileBytes(file), fileBytes(workedExampleText(Kind(kind))));
}

void TestResultWindows::cancelledSaveWritesNothing_data()
{
    addKindRows();
}

void TestResultWindows::cancelledSaveWritesNothing()
{
    QFETCH(int, kind);
    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    // Hidden files are listed too, so a temporary or partial file left behind also changes the
    // list.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

    // A warning would be a modal box within the trigger, answered by the timer.
    ModalAnswer answer;
    answer.clickLater(QStringLiteral("OK"));
    // With an empty name, the save writes no file and shows no warning, as checked below.
    ResultSaver::setNextSaveFileName(QString());
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    // The timer is armed only so that a box cannot block the trigger. !seen proves that no box
    // came up.
    QVERIFY(!answer.seen);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void TestResultWindows::saveToUnwritablePathWarns_data()
{
    // The rows are the same as saveAsksThroughFileDialog's; this test reads their title column.
    saveAsksThroughFileDialog_data();
}

void TestResultWindows::saveToUnwritablePathWarns()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);

    // A folder that does not exist cannot take the file, whoever runs the test.
    const QString file = path(QStringLiteral("missing-folder/out.txt"));
    ModalAnswer answer;
    answer.clickLater(QStringLiteral("OK"));
    ResultSaver::setNextSaveFileName(file);
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    QVERIFY(answer.seen);
    QCOMPARE(answer.className, QStringLiteral("QMessageBox"));
    QCOMPARE(answer.title, title);
    QCOMPARE(answer.textFormat, Qt::PlainText);
    // The text starts with the path and ends with '.'. It is longer than the template with nothing
    // between ':' and '.', so some reason stands there.
    QVERIFY2(answer.text.startsWith(QStringLiteral("Cannot write file %1:").arg(file)),
             qPrintable(answer.text));
    QVERIFY(answer.text.endsWith(QLatin1Char('.')));
    QVERIFY(answer.text.size() > QStringLiteral("Cannot write file %1:.").arg(file).size());
    QVERIFY(!QFile::exists(file));
}

void TestResultWindows::failedWriteKeepsOldFile()
{
    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Detail, m_process.get());
    QVERIFY(window);

    // The folder holds only the old file, so the listing at the end shows whether anything was
    // left beside it.
    const QString folder = path(QStringLiteral("full-disk"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/detail.txt");
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }

    ModalAnswer answer;
    answer.clickLater(QStringLiteral("OK"));
    ResultSaver::setNextSaveFileName(file);
    {
        // The write fails after the file was opened, as on a full disk.
        const FileSizeLimit full(16);
        // The size limit stays in force only inside this scope. It is lifted before the file is
        // read back below.
        QVERIFY(full.isActive());
        window->findChild<QAction *>("actionSave_Detail")->trigger();
    }

    QVERIFY(answer.seen);
    QCOMPARE(answer.title, QStringLiteral("Detail Window"));
    QVERIFY2(answer.text.startsWith(QStringLiteral("Cannot write file %1:").arg(file)),
             qPrintable(answer.text));
    // The reason is the system's, not a placeholder.
    QVERIFY2(!answer.text.contains(QStringLiteral("Unknown error")), qPrintable(answer.text));
    // The old file is untouched and no partial file is left beside it.
    QCOMPARE(fileBytes(file), QByteArray("old content"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("detail.txt")});
}

void TestResultWindows::copyKeySaveKeyCloseKey_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("copied");
    // The block is rows 0 to 1 and columns 0 to 2, tab between cells and line feed between rows,
    // with none at the end. The split row copies from its detail table, so it expects the detail
    // text.
    QTest::newRow("detail") << int(Detail) << "1\t7\t3-12\n2\t7\t4-12";
    QTest::newRow("summary") << int(Summary) << "1\t7\t100(3)\n2\t15\t33.3333(1)";
    QTest::newRow("split") << int(Split) << "1\t7\t3-12\n2\t7\t4-12";
}

void TestResultWindows::copyKeySaveKeyCloseKey()
{
    QFETCH(int, kind);
    QFETCH(QString, copied);
    m_process = load(fixture(QStringLiteral("worked-example-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    window->show();
    window->activateWindow(); // no window manager activates it on a bare X server
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The spy counts the window's destruction, which should come only from the close key at the
    // end.
    QSignalSpy closes(window.data(), &QObject::destroyed);

    // The keys reach the window from the focused table. Copy takes the whole
    // selected block, not just the current cell.
    EnTableWidget *source = copySource(window, Kind(kind));
    source->setFocus();
    selectBlock(source, 0, 0, 1, 2);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keySequence(source, QKeySequence(QKeySequence::Copy));
    QCOMPARE(QApplication::clipboard()->text(), copied);

    const QString file = path(QStringLiteral("by-key.txt"));
    // The file is removed first: an earlier data row wrote the same name, and its text must not
    // satisfy the comparison.
    QFile::remove(file);
    ResultSaver::setNextSaveFileName(file);
    QTest::keySequence(source, QKeySequence(QKeySequence::Save));
    QCOMPARE(fileBytes(file), fileBytes(workedExampleText(Kind(kind))));
    // Saving by key leaves the window open.
    QCOMPARE(closes.count(), 0);

    // Other keys do nothing to the window.
    QTest::keyClick(window, Qt::Key_A);
    QVERIFY(window->isVisible());

    QTest::keySequence(source, QKeySequence(QKeySequence::Close));
    // The window may be destroyed after the key returns, so this waits for the QPointer to go
    // null.
    QTRY_VERIFY(window.isNull());
    QCOMPARE(closes.count(), 1);
}

void TestResultWindows::closeDeletesWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("how");
    // This gives nine rows: each window kind closed in three ways. "frame" closes the platform
    // window, as the title bar's button would; the others use the standard close key and
    // QWidget::close().
    for (const char *how : {"frame", "close key", "close()"}) {
        QTest::addRow("detail, %s", how) << int(Detail) << how;
        QTest::addRow("summary, %s", how) << int(Summary) << how;
        QTest::addRow("split, %s", how) << int(Split) << how;
    }
}

void TestResultWindows::closeDeletesWindow()
{
    QFETCH(int, kind);
    QFETCH(QString, how);
    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    QSignalSpy closes(window.data(), &QObject::destroyed);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (how == QLatin1String("frame"))
        window->windowHandle()->close();
    else if (how == QLatin1String("close key"))
        QTest::keySequence(window, QKeySequence(QKeySequence::Close));
    else
        window->close();
    // Just after the close the window is either gone already or at least hidden.
    QVERIFY(!window || !window->isVisible());
    QTRY_VERIFY(window.isNull());
    QCOMPARE(closes.count(), 1);

    // The process goes on: the next window has the whole tables.
    window = readyWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    QVERIFY(copySource(window, Kind(kind))->model()->rowCount() > 0);
}

void TestResultWindows::splitCopiesFromFocusedTableOnly()
{
    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = readyWindow(Split, m_process.get());
    QVERIFY(window);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    EnTableWidget *detail = table(window, "tableWidget_detail");
    EnTableWidget *summary = table(window, "tableWidget_summary");
    // Both tables keep a selection at once: detail row 2, columns 1 to 2, and summary row 1, all
    // columns. Only the focused one may be copied, giving "15\t12-19" or "2\t15\t33.3333(1)".
    selectBlock(detail, 2, 1, 2, 2);
    selectBlock(summary, 1, 0, 1, 2);
    QAction *copy = window->findChild<QAction *>("actionCopy_Selection");

    summary->setFocus();
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2\t15\t33.3333(1)"));

    detail->setFocus();
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("15\t12-19"));

    // Focus on neither table: the clipboard keeps its text.
    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("toolBar"));
    // A tool bar takes no focus by default. StrongFocus lets it hold the focus, so that neither
    // table has it.
    toolBar->setFocusPolicy(Qt::StrongFocus);
    toolBar->setFocus();
    // The focus must really be on the tool bar, or the unchanged clipboard would prove nothing.
    QCOMPARE(window->focusWidget(), toolBar);
    QApplication::clipboard()->setText(QStringLiteral("keep"));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("keep"));
}

// This creates the application, runs each private slot with every data row, and calls cleanup()
// after each one.
QTEST_MAIN(TestResultWindows)
#include "tst_resultwindows.moc"
