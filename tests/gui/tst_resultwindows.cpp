#include "DataProcess.h"
#include "DetailWindow.h"
#include "EnTableWidget.h"
#include "FileSizeLimit.h"
#include "ModalAnswer.h"
#include "ResultSaver.h"
#include "ScriptedProgress.h"
#include "SplitWindow.h"
#include "SummaryWindow.h"
#include "TableText.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QSplitter>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolTip>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

enum Kind { Detail, Summary, Split };

const QStringList detailHeaders{QStringLiteral("No. of N-linked\nglycosy-lation\n sites"),
                                QStringLiteral("glycosy-lation\nsites"), QStringLiteral("residue"),
                                QStringLiteral("percent(number)\nstrains with \nsequence conserved"),
                                QStringLiteral("amino acid\nsequence")};
const QStringList summaryHeaders{QStringLiteral("No. of N-linked\nglycosy-lation\n sites"),
                                 QStringLiteral("glycosy-lation\nsites"),
                                 QStringLiteral("percent(number)\nstrains with \nsequence conserved")};

QString fixture(const QString &name)
{
    return QStringLiteral(QUENMARK_TEST_DATA "/") + name;
}

std::unique_ptr<QMainWindow> makeWindow(Kind kind, DataProcess *process)
{
    switch (kind) {
    case Detail:
        return std::make_unique<DetailWindow>(process, nullptr);
    case Summary:
        return std::make_unique<SummaryWindow>(process, nullptr);
    case Split:
        break;
    }
    return std::make_unique<SplitWindow>(process, nullptr);
}

EnTableWidget *table(QMainWindow *window, const char *name)
{
    return window->findChild<EnTableWidget *>(QLatin1String(name));
}

QStringList headerLabels(const QTableWidget *table)
{
    QStringList labels;
    for (int c = 0; c < table->columnCount(); ++c)
        labels << (table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text() : QString());
    return labels;
}

QVector<QStringList> cellRows(const QTableWidget *table)
{
    QVector<QStringList> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table->columnCount(); ++c)
            row << table->item(r, c)->text();
        rows << row;
    }
    return rows;
}

// The action texts of a menu or tool bar, an empty text for a separator.
QStringList actionTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QAction *action : widget->actions())
        texts << (action->isSeparator() ? QString() : action->text());
    return texts;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const char *saveActionName(Kind kind)
{
    return kind == Detail ? "actionSave_Detail" : kind == Summary ? "actionSave_Summary" : "actionSave_All";
}

const char *copyActionName(Kind kind)
{
    return kind == Detail    ? "actionCopy_Selected_Detail"
           : kind == Summary ? "actionCopy_Select"
                             : "actionCopy_Selection";
}

// The table that the copy of a window reads (in the split window, the one focused).
EnTableWidget *copySource(QMainWindow *window, Kind kind)
{
    return table(window, kind == Summary ? "tableWidget_summary" : "tableWidget_detail");
}

// What a window's save writes, from its tables.
QString windowText(QMainWindow *window, Kind kind)
{
    if (kind == Split)
        return TableText::combine(table(window, "tableWidget_detail")->toText(),
                                  table(window, "tableWidget_summary")->toText());
    return copySource(window, kind)->toText();
}

void addKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("detail") << int(Detail);
    QTest::newRow("summary") << int(Summary);
    QTest::newRow("split") << int(Split);
}

} // namespace

class TestResultWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void forms_data();
    void forms();
    void tablesShowAggregationRows_data();
    void tablesShowAggregationRows();
    void rowTooltipsComeFromOwnTable();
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
    void closeEmitsDestroyedOncePerClose_data();
    void closeEmitsDestroyedOncePerClose();
    void splitCopiesFromFocusedTableOnly();

private:
    std::unique_ptr<DataProcess> load(const QString &name);
    // A window of the kind on the fixture, whose process m_process keeps for the
    // test; null when the fixture could not be stored.
    std::unique_ptr<QMainWindow> openWindow(Kind kind, const QString &fixtureName);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<DataProcess> m_process;
};

void TestResultWindows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(m_dir.filePath(QStringLiteral("temp.dat")));
    QVERIFY(db.open());
    // The save dialog starts in the working directory: the test's own folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    // The file dialog is a widget dialog that a timer can answer.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestResultWindows::cleanupTestCase()
{
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void TestResultWindows::cleanup()
{
    m_process.reset();
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

std::unique_ptr<DataProcess> TestResultWindows::load(const QString &name)
{
    auto process = std::make_unique<DataProcess>(fixture(name));
    if (process->itemCount() == 0 || !process->insertData())
        return nullptr;
    return process;
}

std::unique_ptr<QMainWindow> TestResultWindows::openWindow(Kind kind, const QString &fixtureName)
{
    m_process = load(fixtureName);
    return m_process ? makeWindow(kind, m_process.get()) : nullptr;
}

void TestResultWindows::forms_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("menuName");
    QTest::addColumn<QString>("menuTitle");
    QTest::addColumn<QStringList>("actions"); // empty text: separator
    QTest::addColumn<QStringList>("tables");

    QTest::newRow("detail") << int(Detail) << "DetailWindow" << QSize(600, 400) << "menuTools"
                            << "&Tools" << QStringList{"Save Detail", "", "Copy Selected Detail"}
                            << QStringList{"tableWidget_detail"};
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
    QFETCH(QString, objectName);
    QFETCH(QSize, size);
    QFETCH(QString, menuName);
    QFETCH(QString, menuTitle);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, tables);

    auto window = openWindow(Kind(kind), QStringLiteral("results-three-strains.fa"));
    QVERIFY(window);
    QCOMPARE(window->metaObject()->className(), objectName.toLatin1());
    QCOMPARE(window->objectName(), objectName);
    QCOMPARE(window->size(), size);
    QCOMPARE(window->windowTitle(), QStringLiteral("MainWindow"));

    auto *menu = window->findChild<QMenu *>(menuName);
    QVERIFY(menu);
    QCOMPARE(menu->title(), menuTitle);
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
        QVERIFY(action->shortcut().isEmpty());
    }
    if (kind == Summary)
        QCOMPARE(window->findChild<QAction *>("actionSave_Summary")->toolTip(),
                 QStringLiteral("Save Summary"));

    for (const QString &name : tables) {
        auto *t = table(window.get(), qPrintable(name));
        QVERIFY(t);
        const bool detail = name == QLatin1String("tableWidget_detail");
        QCOMPARE(headerLabels(t), detail ? detailHeaders : summaryHeaders);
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
        QVERIFY(!splitter->opaqueResize());
        QCOMPARE(splitter->count(), 2);
        QCOMPARE(splitter->widget(0), detailBox);
        QCOMPARE(splitter->widget(1), summaryBox);
    }

    // A language change sets the form's texts again.
    menu->setTitle(QStringLiteral("changed"));
    window->setWindowTitle(QStringLiteral("changed"));
    QEvent languageChange(QEvent::LanguageChange);
    QApplication::sendEvent(window.get(), &languageChange);
    QCOMPARE(menu->title(), menuTitle);
    QCOMPARE(window->windowTitle(), QStringLiteral("MainWindow"));
}

void TestResultWindows::tablesShowAggregationRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("tableName");
    QTest::addColumn<int>("mode");
    QTest::newRow("detail window") << int(Detail) << "tableWidget_detail" << 1;
    QTest::newRow("summary window") << int(Summary) << "tableWidget_summary" << 2;
    QTest::newRow("split, detail") << int(Split) << "tableWidget_detail" << 1;
    QTest::newRow("split, summary") << int(Split) << "tableWidget_summary" << 2;
}

void TestResultWindows::tablesShowAggregationRows()
{
    QFETCH(int, kind);
    QFETCH(QString, tableName);
    QFETCH(int, mode);

    auto window = openWindow(Kind(kind), QStringLiteral("results-three-strains.fa"));
    QVERIFY(window);
    auto *t = table(window.get(), qPrintable(tableName));

    // The window took the rows out: a new aggregation gives only its own rows.
    QVector<QStringList> *fresh = m_process->aggregate(mode);
    QVERIFY(fresh);
    const QVector<QStringList> rows = *fresh;
    fresh->clear();
    QCOMPARE(t->rowCount(), rows.size());
    QVector<QStringList> expectedCells;
    for (const QStringList &row : rows)
        expectedCells << row.mid(0, row.size() - 1);
    QCOMPARE(cellRows(t), expectedCells);
    QCOMPARE(t->toText(), TableText::formatRows(rows));

    // Three strains: >s1 and >s2 share the peptide at site 7, >s3 has its own
    // there, >s2 alone has site 15.
    if (mode == 2) {
        QCOMPARE(rows, (QVector<QStringList>{{"1", "7", "100(3)", "KAANGSTARL\nRQAANGSTARL\n"},
                                             {"2", "15", "33.3333(1)", "RLLNETYKA\n"}}));
    } else {
        QCOMPARE(rows.size(), 3);
        QStringList siteSeven{rows.at(0).mid(1).join(QLatin1Char('|')),
                              rows.at(1).mid(1).join(QLatin1Char('|'))};
        siteSeven.sort();
        QCOMPARE(siteSeven, (QStringList{"7|3-12|33.3333(1)|(R)QAANGSTAR(L)|>s3\n",
                                         "7|4-12|66.6667(2)|(K)AANGSTAR(L)|>s1\n>s2\n"}));
        QCOMPARE(rows.at(2), (QStringList{"3", "15", "12-19", "33.3333(1)", "(R)LLNETYK(A)", ">s2\n"}));
    }
}

void TestResultWindows::rowTooltipsComeFromOwnTable()
{
    auto process = load(QStringLiteral("results-three-strains.fa"));
    QVERIFY(process);
    SplitWindow window(process.get(), nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QStringList detailAnnotations{process->aggregate(1)->value(0).last(),
                                        process->aggregate(1)->value(1).last()};
    process->aggregate(1)->clear();
    const QString summaryAnnotation = process->aggregate(2)->value(0).last();
    process->aggregate(2)->clear();

    const struct
    {
        const char *table;
        int row;
        QString annotation;
    } clicks[] = {{"tableWidget_detail", 1, detailAnnotations.at(1)},
                  {"tableWidget_summary", 0, summaryAnnotation},
                  {"tableWidget_detail", 0, detailAnnotations.at(0)}};
    for (const auto &click : clicks) {
        EnTableWidget *t = table(&window, click.table);
        const QPoint cell = t->visualItemRect(t->item(click.row, 1)).center();
        QTest::mouseMove(t->viewport(), cell);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), EnTableWidget::tooltipText(click.annotation));
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
    window.close();
}

void TestResultWindows::emptyResults_data()
{
    addKindRows();
}

void TestResultWindows::emptyResults()
{
    QFETCH(int, kind);
    auto window = openWindow(Kind(kind), QStringLiteral("results-no-sites.fa"));
    QVERIFY(window);
    EnTableWidget *source = copySource(window.get(), Kind(kind));
    QCOMPARE(source->rowCount(), 0);
    QCOMPARE(headerLabels(source), kind == Summary ? summaryHeaders : detailHeaders);

    // Saving writes an empty file; the split window's file is a single line feed.
    ResultSaver::setNextSaveFileName(path(QStringLiteral("empty.txt")));
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    QCOMPARE(readAll(path(QStringLiteral("empty.txt"))), kind == Split ? QByteArray("\n") : QByteArray());

    // Copying with nothing to select empties the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    source->setFocus();
    window->findChild<QAction *>(copyActionName(Kind(kind)))->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString());
}

void TestResultWindows::cancelledAggregation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cancelInBegin");
    QTest::addColumn<int>("detailRows");
    QTest::addColumn<int>("summaryRows");
    QTest::addColumn<int>("aggregations");

    QTest::newRow("detail window") << int(Detail) << 1 << 0 << -1 << 1;
    QTest::newRow("summary window") << int(Summary) << 1 << -1 << 0 << 1;
    // A cancelled detail aggregation does not start the summary one.
    QTest::newRow("split, detail cancelled") << int(Split) << 1 << 0 << 0 << 1;
    QTest::newRow("split, summary cancelled") << int(Split) << 2 << 3 << 0 << 2;
}

void TestResultWindows::cancelledAggregation()
{
    QFETCH(int, kind);
    QFETCH(int, cancelInBegin);
    QFETCH(int, detailRows);
    QFETCH(int, summaryRows);
    QFETCH(int, aggregations);

    auto process = load(QStringLiteral("results-three-strains.fa"));
    QVERIFY(process);
    ScriptedProgress progress;
    progress.cancelAtStep = 1;
    progress.cancelInBegin = cancelInBegin;
    process->setProgressReporter(&progress);
    QSignalSpy cancels(process.get(), &DataProcess::processCancel);

    auto window = makeWindow(Kind(kind), process.get());
    QCOMPARE(cancels.count(), 1);
    QCOMPARE(progress.begins, aggregations);
    if (detailRows >= 0) {
        QCOMPARE(table(window.get(), "tableWidget_detail")->rowCount(), detailRows);
        QCOMPARE(headerLabels(table(window.get(), "tableWidget_detail")), detailHeaders);
    }
    if (summaryRows >= 0) {
        QCOMPARE(table(window.get(), "tableWidget_summary")->rowCount(), summaryRows);
        QCOMPARE(headerLabels(table(window.get(), "tableWidget_summary")), summaryHeaders);
    }

    // The next window finds the full tables again.
    process->setProgressReporter(nullptr);
    SplitWindow next(process.get(), nullptr);
    QCOMPARE(table(&next, "tableWidget_detail")->rowCount(), 3);
    QCOMPARE(table(&next, "tableWidget_summary")->rowCount(), 2);
}

void TestResultWindows::saveWritesTableText_data()
{
    addKindRows();
}

void TestResultWindows::saveWritesTableText()
{
    QFETCH(int, kind);
    auto window = openWindow(Kind(kind), QStringLiteral("results-three-strains.fa"));
    QVERIFY(window);

    const QString detailText = TableText::formatRows(*m_process->aggregate(1));
    m_process->aggregate(1)->clear();
    const QString summaryText = TableText::formatRows(*m_process->aggregate(2));
    m_process->aggregate(2)->clear();
    const QString expected = kind == Detail    ? detailText
                             : kind == Summary ? summaryText
                                               : TableText::combine(detailText, summaryText);
    QVERIFY(!detailText.isEmpty() && !summaryText.isEmpty());

    // An existing file is replaced, not appended to.
    const QString file = path(QStringLiteral("saved.txt"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x'));
    }
    ResultSaver::setNextSaveFileName(file);
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    QCOMPARE(readAll(file), expected.toUtf8());
    QVERIFY(!readAll(file).contains('\r'));
}

void TestResultWindows::saveEqualsBatchCommand_data()
{
    QTest::addColumn<QString>("fixtureName");
    QTest::newRow("three strains") << "results-three-strains.fa";
    QTest::newRow("no sites") << "results-no-sites.fa";
}

void TestResultWindows::saveEqualsBatchCommand()
{
    QFETCH(QString, fixtureName);
    const QString input = fixture(fixtureName);
    QTemporaryDir reportDir;
    QProcess report;
    report.setWorkingDirectory(reportDir.path());
    report.start(QStringLiteral(QUENMARK_REPORT_PATH),
                 {input, QStringLiteral("--detail"), reportDir.filePath(QStringLiteral("detail.txt")),
                  QStringLiteral("--summary"), reportDir.filePath(QStringLiteral("summary.txt")),
                  QStringLiteral("--all"), reportDir.filePath(QStringLiteral("all.txt"))});
    QVERIFY(report.waitForFinished(60000));
    QVERIFY2(report.exitStatus() == QProcess::NormalExit && report.exitCode() == 0,
             report.readAllStandardError().constData());

    auto process = load(fixtureName);
    QVERIFY(process);
    const struct
    {
        Kind kind;
        const char *reportFile;
    } windows[] = {{Detail, "detail.txt"}, {Summary, "summary.txt"}, {Split, "all.txt"}};
    for (const auto &w : windows) {
        auto window = makeWindow(w.kind, process.get());
        const QString saved = path(QStringLiteral("window-%1").arg(QLatin1String(w.reportFile)));
        ResultSaver::setNextSaveFileName(saved);
        window->findChild<QAction *>(saveActionName(w.kind))->trigger();
        QCOMPARE(readAll(saved), readAll(reportDir.filePath(QLatin1String(w.reportFile))));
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
    auto window = openWindow(Kind(kind), QStringLiteral("results-three-strains.fa"));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // A new name per window: the dialog would ask before replacing a file.
    const QString file = path(QStringLiteral("through-dialog-%1.txt").arg(kind));
    ModalAnswer answer;
    QString directory;
    QStringList filters;
    answer.onModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        directory = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        // The name typed into the dialog's name field, as a user does.
        auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!nameField) {
            dialog->reject();
            return;
        }
        nameField->setText(QFileInfo(file).fileName());
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    QVERIFY(answer.seen);
    QCOMPARE(answer.className, QStringLiteral("QFileDialog"));
    QCOMPARE(answer.title, caption);
    QCOMPARE(directory, QDir::current().absolutePath());
    QCOMPARE(filters, QStringList{QStringLiteral("text Files (*.txt)")});
    QCOMPARE(readAll(file), windowText(window.get(), Kind(kind)).toUtf8());
    window->close();
}

void TestResultWindows::cancelledSaveWritesNothing_data()
{
    addKindRows();
}

void TestResultWindows::cancelledSaveWritesNothing()
{
    QFETCH(int, kind);
    auto window = openWindow(Kind(kind), QStringLiteral("results-three-strains.fa"));
    QVERIFY(window);
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);

    ModalAnswer answer;
    answer.clickLater(QStringLiteral("OK"), 30);
    ResultSaver::setNextSaveFileName(QString());
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    QTest::qWait(400);
    QVERIFY(!answer.seen);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
}

void TestResultWindows::saveToUnwritablePathWarns_data()
{
    saveAsksThroughFileDialog_data();
}

void TestResultWindows::saveToUnwritablePathWarns()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    auto window = openWindow(Kind(kind), QStringLiteral("results-three-strains.fa"));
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
    QVERIFY2(answer.text.startsWith(QStringLiteral("Cannot write file %1:").arg(file)),
             qPrintable(answer.text));
    QVERIFY(answer.text.endsWith(QLatin1Char('.')));
    QVERIFY(answer.text.size() > QStringLiteral("Cannot write file %1:.").arg(file).size());
    QVERIFY(!QFile::exists(file));
}

void TestResultWindows::failedWriteKeepsOldFile()
{
#ifdef Q_OS_UNIX
    auto process = load(QStringLiteral("results-three-strains.fa"));
    QVERIFY(process);
    DetailWindow window(process.get(), nullptr);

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
        QVERIFY(full.isActive());
        window.findChild<QAction *>("actionSave_Detail")->trigger();
    }

    QVERIFY(answer.seen);
    QCOMPARE(answer.title, QStringLiteral("Detail Window"));
    QVERIFY2(answer.text.startsWith(QStringLiteral("Cannot write file %1:").arg(file)),
             qPrintable(answer.text));
    // The reason is the system's, not a placeholder.
    QVERIFY2(!answer.text.contains(QStringLiteral("Unknown error")), qPrintable(answer.text));
    // The old file is untouched and no partial file is left beside it.
    QCOMPARE(readAll(file), QByteArray("old content"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("detail.txt")});
#else
    QSKIP("needs a file size limit");
#endif
}

void TestResultWindows::copyKeySaveKeyCloseKey_data()
{
    addKindRows();
}

void TestResultWindows::copyKeySaveKeyCloseKey()
{
    QFETCH(int, kind);
    auto window = openWindow(Kind(kind), QStringLiteral("results-three-strains.fa"));
    QVERIFY(window);
    window->show();
    window->activateWindow(); // no window manager activates it on a bare X server
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QSignalSpy closes(window.get(), &QObject::destroyed);

    // The keys reach the window from the focused table. Copy takes the whole
    // selected block, not just the current cell.
    EnTableWidget *source = copySource(window.get(), Kind(kind));
    source->setFocus();
    source->setCurrentCell(0, 0);
    source->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 2), true);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keySequence(source, QKeySequence(QKeySequence::Copy));
    const QString expectedCopy = QStringList{cellRows(source).at(0).mid(0, 3).join(QLatin1Char('\t')),
                                             cellRows(source).at(1).mid(0, 3).join(QLatin1Char('\t'))}
                                     .join(QLatin1Char('\n'));
    QCOMPARE(QApplication::clipboard()->text(), expectedCopy);

    const QString file = path(QStringLiteral("by-key.txt"));
    QFile::remove(file);
    ResultSaver::setNextSaveFileName(file);
    QTest::keySequence(source, QKeySequence(QKeySequence::Save));
    QVERIFY(QFile::exists(file));
    QCOMPARE(closes.count(), 0);

    // Other keys do nothing to the window.
    QTest::keyClick(window.get(), Qt::Key_A);
    QVERIFY(window->isVisible());

    QTest::keySequence(source, QKeySequence(QKeySequence::Close));
    QVERIFY(!window->isVisible());
    QCOMPARE(closes.count(), 1);
}

void TestResultWindows::closeEmitsDestroyedOncePerClose_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("how");
    for (const QString &how :
         {QStringLiteral("frame"), QStringLiteral("close key"), QStringLiteral("close()")}) {
        QTest::addRow("detail, %s", qPrintable(how)) << int(Detail) << how;
        QTest::addRow("summary, %s", qPrintable(how)) << int(Summary) << how;
        QTest::addRow("split, %s", qPrintable(how)) << int(Split) << how;
    }
}

void TestResultWindows::closeEmitsDestroyedOncePerClose()
{
    QFETCH(int, kind);
    QFETCH(QString, how);
    auto window = openWindow(Kind(kind), QStringLiteral("results-no-sites.fa"));
    QVERIFY(window);
    QSignalSpy closes(window.get(), &QObject::destroyed);

    for (int round = 1; round <= 2; ++round) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        if (how == QLatin1String("frame"))
            window->windowHandle()->close();
        else if (how == QLatin1String("close key"))
            QTest::keySequence(window.get(), QKeySequence(QKeySequence::Close));
        else
            window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(closes.count(), round);
        QCOMPARE(closes.last().value(0).value<QObject *>(), nullptr);
    }
}

void TestResultWindows::splitCopiesFromFocusedTableOnly()
{
    auto process = load(QStringLiteral("results-three-strains.fa"));
    QVERIFY(process);
    SplitWindow window(process.get(), nullptr);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    EnTableWidget *detail = table(&window, "tableWidget_detail");
    EnTableWidget *summary = table(&window, "tableWidget_summary");
    detail->setRangeSelected(QTableWidgetSelectionRange(2, 1, 2, 2), true);
    summary->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 2), true);
    QAction *copy = window.findChild<QAction *>("actionCopy_Selection");

    summary->setFocus();
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2\t15\t33.3333(1)"));

    detail->setFocus();
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("15\t12-19"));

    // Focus on neither table: the clipboard keeps its text.
    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("toolBar"));
    toolBar->setFocusPolicy(Qt::StrongFocus);
    toolBar->setFocus();
    QCOMPARE(window.focusWidget(), toolBar);
    QApplication::clipboard()->setText(QStringLiteral("keep"));
    copy->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("keep"));
    window.close();
}

QTEST_MAIN(TestResultWindows)
#include "tst_resultwindows.moc"
