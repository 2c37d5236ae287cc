// Tables a person can read: the result windows' and the main window's columns as
// wide as their header and the cells on screen, header tooltips that say what each
// number means, a row's tooltip gone after a scroll or a resize, and saving that
// adds the ending a name was typed without and says where the file went.

#include "DataProcess.h"
#include "DetailWindow.h"
#include "EnTableWidget.h"
#include "HitSet.h"
#include "ResultSaver.h"
#include "ResultTableModel.h"
#include "SiteNumbering.h"
#include "SitesWindow.h"
#include "SplitWindow.h"
#include "SummaryWindow.h"

#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "ModalScript.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

enum Kind { Detail, Summary, Split };

// A window on the process's results, as the main window opens one: a file whose
// hits were not stored has none.
ResultWindow *makeWindow(Kind kind, DataProcess *process)
{
    const std::shared_ptr<const HitSet> hits = process->isStored() ? process->hits() : nullptr;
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

const char *saveActionName(Kind kind)
{
    return kind == Detail ? "actionSave_Detail" : kind == Summary ? "actionSave_Summary" : "actionSave_All";
}

// 5,970 strains, as many as the shared H3N2 file: one strain alone has a second
// sequon, whose share is "0.0167504(1)"; the other site is "100(5970)".
QByteArray oneInManyStrains()
{
    QByteArray content;
    for (int i = 0; i < 5970; ++i) {
        content += ">A/Texas/" + QByteArray::number(i) + "/2023 /HA\n";
        content += i == 0 ? "MKAANGSTARLLNETYKAW\n" : "MKAANGSTARLQ\n";
    }
    return content;
}

// 400 strains with a sequon each at a site of its own: the tables have 400 rows,
// more than a window shows. The last strain's peptide is the longest by far.
QByteArray manySites()
{
    QByteArray content;
    for (int i = 0; i < 400; ++i) {
        content += ">s" + QByteArray::number(i) + '\n';
        const QByteArray filler = i == 399 ? QByteArray(150, 'A') : QByteArray("AA");
        content += QByteArray(i, 'M') + 'K' + filler + "NGT" + filler + "RL\n";
    }
    return content;
}

// One item of 12,000 residues: its hits' positions have five digits, wider than
// the "From" and "To" headers.
QByteArray longProtein()
{
    return ">long /a long protein\n" + QByteArray(12000, 'A') + "KAANGSTARLLNETYKAW\n";
}

// The rows a view shows: from its top row to the last one the viewport reaches.
std::pair<int, int> rowsOnScreen(const QTableView *view)
{
    const int rows = view->model()->rowCount();
    if (rows == 0)
        return {0, -1};
    const int first = qMax(0, view->rowAt(0));
    const int last = view->rowAt(view->viewport()->height() - 1);
    return {first, last < 0 ? rows - 1 : last};
}

// The first text of the header or of a cell on screen that does not fit its
// column, as "column 3: 0.0167504(1)"; empty when every text fits. A header line
// needs its advance in the bold font (as a highlighted section shows it) and the
// style's header margins, a cell its advance, the item's text margins and the grid.
QString elidedText(const QTableView *view)
{
    const QHeaderView *header = view->horizontalHeader();
    QStyle *style = view->style();
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics headerMetrics(bold);
    const int headerMargins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics cellMetrics(view->font());
    const int cellMargins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) +
                            (view->showGrid() ? 1 : 0);
    const QAbstractItemModel *model = view->model();
    const auto [first, last] = rowsOnScreen(view);
    for (int column = 0; column < model->columnCount(); ++column) {
        const int width = header->sectionSize(column);
        const QStringList lines =
            model->headerData(column, Qt::Horizontal).toString().split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (headerMetrics.horizontalAdvance(line) + headerMargins > width)
                return QStringLiteral("column %1 header: %2").arg(column).arg(line);
        }
        if (int(lines.size()) * headerMetrics.height() > header->height())
            return QStringLiteral("column %1 header: %2 lines").arg(column).arg(lines.size());
        for (int row = first; row <= last; ++row) {
            const QString text = model->data(model->index(row, column)).toString();
            if (cellMetrics.horizontalAdvance(text) + cellMargins > width)
                return QStringLiteral("column %1: %2").arg(column).arg(text);
        }
    }
    return QString();
}

// The cell texts on screen, to learn that a fixture shows what a test is about.
QStringList textsOnScreen(const QTableView *view)
{
    QStringList texts;
    const auto [first, last] = rowsOnScreen(view);
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < view->model()->columnCount(); ++column)
            texts << view->model()->data(view->model()->index(row, column)).toString();
    }
    return texts;
}

QList<EnTableWidget *> tablesOf(QWidget *window)
{
    return window->findChildren<EnTableWidget *>();
}

} // namespace

class TestReadableTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void resultHeaderToolTips_data();
    void resultHeaderToolTips();
    void siteToolTipNamesNumbering_data();
    void siteToolTipNamesNumbering();
    void mainWindowHeaderToolTips();

    void resultColumnsFit_data();
    void resultColumnsFit();
    void rowsBelowScreenAreNotMeasured();
    void mainWindowColumnsFit();

    void rowToolTipHiddenAfterScrollOrResize_data();
    void rowToolTipHiddenAfterScrollOrResize();

    void saveAddsEnding_data();
    void saveAddsEnding();
    void addedEndingAsksBeforeReplacing();
    void sitesExportAddsEnding_data();
    void sitesExportAddsEnding();

private:
    std::unique_ptr<DataProcess> load(const QString &path, const NumberingRequest &numbering = {});
    // A window of the kind, shown, once its tables are ready; null when they never came.
    QPointer<ResultWindow> shownWindow(Kind kind, DataProcess *process);
    QString writeTemp(const QString &name, const QByteArray &content);
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::unique_ptr<DataProcess> m_process;
    QList<QPointer<QWidget>> m_windows;
    MainWindowFixture m_main; // the window alone: the store is the test's
};

void TestReadableTables::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(openDefaultDatabase(m_dir.filePath(QStringLiteral("temp.dat"))));
    // The save dialog starts in the working directory: the test's own folder.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestReadableTables::cleanupTestCase()
{
    closeDefaultDatabase();
}

void TestReadableTables::cleanup()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    m_main.closeWindow();
    m_process.reset();
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

std::unique_ptr<DataProcess> TestReadableTables::load(const QString &path, const NumberingRequest &numbering)
{
    auto process = std::make_unique<DataProcess>(path);
    process->setNumbering(numbering);
    process->read();
    if (!QTest::qWaitFor([&] { return !process->isBusy(); }) || process->itemCount() == 0)
        return nullptr;
    process->insertData();
    if (!QTest::qWaitFor([&] { return !process->isBusy(); }) || !process->isStored())
        return nullptr;
    return process;
}

QPointer<ResultWindow> TestReadableTables::shownWindow(Kind kind, DataProcess *process)
{
    QPointer<ResultWindow> window = makeWindow(kind, process);
    m_windows << window.data();
    QSignalSpy ready(window.data(), &ResultWindow::tablesReady);
    window->show();
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([&] { return ready.count() > 0; }))
        return nullptr;
    return window;
}

QString TestReadableTables::writeTemp(const QString &name, const QByteArray &content)
{
    const QString file = path(name);
    return QFile::exists(file) || writeFile(file, content) ? file : QString();
}

// Every column of every result table has a tooltip that says what it holds; the
// header texts stay as they were.
void TestReadableTables::resultHeaderToolTips_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("meaning"); // a phrase the tooltip holds

    const struct
    {
        const char *name;
        Kind kind;
    } kinds[] = {{"detail", Kind::Detail}, {"summary", Kind::Summary}};
    for (const auto &k : kinds) {
        QTest::addRow("%s, number", k.name) << int(k.kind) << 0 << "running number";
        QTest::addRow("%s, site", k.name) << int(k.kind) << 1 << "position of the sequon's N";
    }
    QTest::addRow("detail, residue") << int(Detail) << 2 << "cleavage residues (K or R) before and after";
    QTest::addRow("detail, percent") << int(Detail) << 3 << "lies in this tryptic peptide";
    QTest::addRow("detail, peptide") << int(Detail) << 4 << "in brackets";
    QTest::addRow("summary, percent")
        << int(Summary) << 2
        << "strains whose sequon at this site lies in a tryptic peptide with no other sequon, of all strains "
           "in the file";
}

void TestReadableTables::resultHeaderToolTips()
{
    QFETCH(int, kind);
    QFETCH(int, column);
    QFETCH(QString, meaning);

    m_process = load(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(m_process);
    // The split window shows both tables with the same tooltips.
    for (Kind windowKind : {Kind(kind), Split}) {
        QPointer<ResultWindow> window = shownWindow(windowKind, m_process.get());
        QVERIFY(window);
        const char *name = kind == Detail ? "tableWidget_detail" : "tableWidget_summary";
        auto *table = window->findChild<EnTableWidget *>(QLatin1String(name));
        QVERIFY(table);
        const QAbstractItemModel *model = table->model();
        QCOMPARE(model->columnCount(), kind == Detail ? 5 : 3);
        const QString tip = model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString();
        // Lines of a readable length, read as one text.
        QVERIFY2(tip.simplified().contains(meaning), qPrintable(tip));
        for (const QString &line : tip.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 80, qPrintable(line));
        QCOMPARE(model->headerData(column, Qt::Horizontal).toString(),
                 (kind == Detail ? ResultTableModel::detailHeaderLabels()
                                 : ResultTableModel::summaryHeaderLabels())
                     .at(column));
        // No tooltip beyond the columns.
        QVERIFY(!model->headerData(model->columnCount(), Qt::Horizontal, Qt::ToolTipRole).isValid());
        delete window.data();
    }
}

// The site column says how the file's sites are numbered, also while a table has
// no rows.
void TestReadableTables::siteToolTipNamesNumbering_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QStringList>("phrases");

    QTest::newRow("position") << "results-three-strains.fa" << false << QString()
                              << QStringList{"Sites by position in each sequence",
                                             "position of the sequon's N in each sequence, counted from 1"};
    QTest::newRow("alignment column")
        << "numbering-aligned.fa" << true << QString()
        << QStringList{"Sites by alignment column", "alignment column of the sequon's N, counted from 1"};
    QTest::newRow("reference") << "sites-aligned-insertion.fa" << true << "ref"
                               << QStringList{"numbering",
                                              "reference residue that the sequon's N lines up with",
                                              "insertion"};
}

void TestReadableTables::siteToolTipNamesNumbering()
{
    QFETCH(QString, file);
    QFETCH(bool, aligned);
    QFETCH(QString, reference);
    QFETCH(QStringList, phrases);

    NumberingRequest numbering;
    numbering.aligned = aligned;
    numbering.reference = reference;
    m_process = load(fixture(file), numbering);
    QVERIFY(m_process);
    QPointer<ResultWindow> window = shownWindow(Split, m_process.get());
    QVERIFY(window);
    for (EnTableWidget *table : tablesOf(window)) {
        const QString tip =
            table->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString().simplified();
        for (const QString &phrase : phrases)
            QVERIFY2(tip.contains(phrase), qPrintable(tip));
        // A table without rows says the same.
        table->setTable(nullptr);
        QCOMPARE(table->model()->rowCount(), 0);
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString().simplified(), tip);
    }
    // The residue column counts residues without the gaps of an aligned row.
    auto *detail = window->findChild<EnTableWidget *>(QStringLiteral("tableWidget_detail"));
    QCOMPARE(detail->model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString().contains("gaps"),
             aligned);
}

void TestReadableTables::mainWindowHeaderToolTips()
{
    QVERIFY(m_main.showWindow());
    QTableWidget *output = m_main.output();
    QVERIFY(output);
    const QStringList labels{"No. of N-linked\nglycosy-lation\n sites",
                             "From",
                             "To",
                             "Sequon",
                             "Sequon Position",
                             "Amino acid\nsequence"};
    const QStringList phrases{"running number in this item",
                              "cleavage residue (K or R) before the sequon",
                              "cleavage residue (K or R) after the sequon",
                              "any residue but P",
                              "position of the sequon's N in this sequence",
                              "tryptic peptide that carries the sequon"};
    const auto check = [&](const QString &positionPhrase) {
        QCOMPARE(output->columnCount(), labels.size());
        for (int column = 0; column < output->columnCount(); ++column) {
            QTableWidgetItem *header = output->horizontalHeaderItem(column);
            QVERIFY(header);
            QCOMPARE(header->text(), labels.at(column));
            const QString tip = header->toolTip().simplified();
            QVERIFY2(tip.contains(phrases.at(column)), qPrintable(tip));
            if (column == 4)
                QVERIFY2(positionPhrase.isEmpty() ? !tip.contains("gaps") : tip.contains(positionPhrase),
                         qPrintable(tip));
        }
    };
    check(QString());
    QVERIFY(m_main.openThroughDialog(fixture(QStringLiteral("numbering-aligned.fa")), 30000));
    check(QString());
    // Aligned, the position counts residues and the tooltip names the sites' numbering.
    QVERIFY(m_main.readAfter([&] { m_main.action("action_Aligned")->trigger(); }));
    check(QStringLiteral("gaps not counted"));
    QVERIFY(output->horizontalHeaderItem(4)->toolTip().simplified().contains("Sites by alignment column"));
}

void TestReadableTables::resultColumnsFit_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("detail") << int(Detail);
    QTest::newRow("summary") << int(Summary);
    QTest::newRow("split") << int(Split);
}

// Neither a header nor a cell on screen is cut, the share of one strain in 5,970
// included; the header's resize modes are those of the form.
void TestReadableTables::resultColumnsFit()
{
    QFETCH(int, kind);
    const QString file = writeTemp(QStringLiteral("one-in-many.fa"), oneInManyStrains());
    QVERIFY(!file.isEmpty());
    m_process = load(file);
    QVERIFY(m_process);
    QPointer<ResultWindow> window = shownWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    const QList<EnTableWidget *> tables = tablesOf(window);
    QCOMPARE(tables.size(), kind == Split ? 2 : 1);
    for (EnTableWidget *table : tables) {
        QVERIFY(textsOnScreen(table).contains(QStringLiteral("0.0167504(1)")));
        QVERIFY(textsOnScreen(table).contains(QStringLiteral("100(5970)")));
        const QString elided = elidedText(table);
        QVERIFY2(elided.isEmpty(), qPrintable(elided));
        QHeaderView *header = table->horizontalHeader();
        QVERIFY(header->stretchLastSection());
        QVERIFY(header->cascadingSectionResizes());
        for (int column = 0; column < header->count(); ++column)
            QCOMPARE(header->sectionResizeMode(column), QHeaderView::Interactive);
    }
}

// A column is as wide as the rows on screen need: a far longer cell further down
// does not widen it, however many rows a table has.
void TestReadableTables::rowsBelowScreenAreNotMeasured()
{
    const QString file = writeTemp(QStringLiteral("many-sites.fa"), manySites());
    QVERIFY(!file.isEmpty());
    m_process = load(file);
    QVERIFY(m_process);
    QPointer<ResultWindow> window = shownWindow(Detail, m_process.get());
    QVERIFY(window);
    auto *table = window->findChild<EnTableWidget *>(QStringLiteral("tableWidget_detail"));
    QCOMPARE(table->model()->rowCount(), 400);
    QVERIFY(rowsOnScreen(table).second < 100);
    const QString elided = elidedText(table);
    QVERIFY2(elided.isEmpty(), qPrintable(elided));
    const QString longest = table->model()->data(table->model()->index(399, 4)).toString();
    QCOMPARE(longest.size(), 3 + 150 + 3 + 150 + 4);
    QVERIFY(table->horizontalHeader()->sectionSize(4) <
            QFontMetrics(table->font()).horizontalAdvance(longest));
}

// The main window's output table: the headers and the five-digit positions of a
// long protein fit.
void TestReadableTables::mainWindowColumnsFit()
{
    QVERIFY(m_main.showWindow());
    QTableWidget *output = m_main.output();
    QVERIFY(output);
    QString elided = elidedText(output);
    QVERIFY2(elided.isEmpty(), qPrintable(elided));

    const QString file = writeTemp(QStringLiteral("long-protein.fa"), longProtein());
    QVERIFY(!file.isEmpty());
    QVERIFY(m_main.openThroughDialog(file, 30000));
    QCOMPARE(output->rowCount(), 2);
    QCOMPARE(output->item(0, 1)->text(), QStringLiteral("12001"));
    elided = elidedText(output);
    QVERIFY2(elided.isEmpty(), qPrintable(elided));
}

void TestReadableTables::rowToolTipHiddenAfterScrollOrResize_data()
{
    QTest::addColumn<bool>("scroll");
    QTest::newRow("scroll") << true;
    QTest::newRow("resize") << false;
}

void TestReadableTables::rowToolTipHiddenAfterScrollOrResize()
{
    QFETCH(bool, scroll);
    const QString file = writeTemp(QStringLiteral("many-sites.fa"), manySites());
    QVERIFY(!file.isEmpty());
    m_process = load(file);
    QVERIFY(m_process);
    QPointer<ResultWindow> window = shownWindow(Summary, m_process.get());
    QVERIFY(window);
    auto *table = window->findChild<EnTableWidget *>(QStringLiteral("tableWidget_summary"));
    // The scroll range follows the table's layout, which a slow run may not have
    // reached yet.
    QTRY_VERIFY(table->verticalScrollBar()->maximum() > 0);

    const QPoint cell = table->visualRect(table->model()->index(1, 1)).center();
    QTest::mouseMove(table->viewport(), cell);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("SUM = 1")));
    if (scroll)
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->value() + 5);
    else
        window->resize(window->width() + 40, window->height() - 40);
    QTRY_VERIFY(!QToolTip::isVisible());
}

// A name typed without an ending gets ".txt"; a name with any ending keeps it. The
// status bar then names the file written.
void TestReadableTables::saveAddsEnding_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    const struct
    {
        const char *name;
        Kind kind;
    } kinds[] = {{"detail", Kind::Detail}, {"summary", Kind::Summary}, {"split", Kind::Split}};
    for (const auto &k : kinds) {
        const QString base = QString::fromLatin1(k.name);
        QTest::addRow("%s, no ending", k.name) << int(k.kind) << base << base + ".txt";
        QTest::addRow("%s, .txt", k.name) << int(k.kind) << base + "-b.txt" << base + "-b.txt";
        QTest::addRow("%s, other ending", k.name) << int(k.kind) << base + ".tab" << base + ".tab";
        QTest::addRow("%s, dot in a folder name", k.name)
            << int(k.kind) << "folder.d/" + base << "folder.d/" + base + ".txt";
    }
}

void TestReadableTables::saveAddsEnding()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, written);

    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.d")));
    m_process = load(fixture(QStringLiteral("worked-example-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = shownWindow(Kind(kind), m_process.get());
    QVERIFY(window);
    const QString before = window->statusBar()->currentMessage();

    // Typed into the save dialog's name field, as a user does.
    ModalScript script({chooseFile(path(typed))});
    window->findChild<QAction *>(saveActionName(Kind(kind)))->trigger();
    QVERIFY(script.done());
    const QString expected = fixture(QStringLiteral("worked-example-three-strains.%1.txt")
                                         .arg(QLatin1String(kind == Detail    ? "detail"
                                                            : kind == Summary ? "summary"
                                                                              : "all")));
    QCOMPARE(fileBytes(path(written)), fileBytes(expected));
    if (typed != written)
        QVERIFY(!QFile::exists(path(typed)));
    QVERIFY(before.isEmpty());
    QCOMPARE(window->statusBar()->currentMessage(), "Saved " + QDir::toNativeSeparators(path(written)));
}

// The dialog adds the ending before it checks for a file of that name: a user who
// types "results" is asked before results.txt is replaced.
void TestReadableTables::addedEndingAsksBeforeReplacing()
{
    m_process = load(fixture(QStringLiteral("worked-example-three-strains.fa")));
    QVERIFY(m_process);
    QPointer<ResultWindow> window = shownWindow(Detail, m_process.get());
    QVERIFY(window);
    const QString existing = path(QStringLiteral("kept.txt"));
    QVERIFY(writeFile(existing, "keep me\n"));

    // The dialog asks while the name is typed: its box is answered by a timer of
    // its own, started with the typing. Refused, the dialog stays open and the
    // script closes it.
    const auto typeAndAnswer = [this](ModalAnswer &confirm, const QString &answer) -> ModalScript::Step {
        return [this, &confirm, answer](QWidget *w) {
            confirm.clickLater(answer);
            chooseFile(path(QStringLiteral("kept")))(w);
        };
    };
    ModalAnswer refuseBox;
    ModalScript refuse({typeAndAnswer(refuseBox, QStringLiteral("No"))});
    window->findChild<QAction *>(saveActionName(Detail))->trigger();
    QVERIFY(refuse.done());
    QVERIFY(refuseBox.seen);
    QVERIFY2(refuseBox.text.contains(QStringLiteral("kept.txt")), qPrintable(refuseBox.text));
    QCOMPARE(fileBytes(existing), QByteArray("keep me\n"));
    QVERIFY(window->statusBar()->currentMessage().isEmpty());

    ModalAnswer replaceBox;
    ModalScript replace({typeAndAnswer(replaceBox, QStringLiteral("Yes"))});
    window->findChild<QAction *>(saveActionName(Detail))->trigger();
    QVERIFY(replace.done());
    QVERIFY(replaceBox.seen);
    QCOMPARE(fileBytes(existing),
             fileBytes(fixture(QStringLiteral("worked-example-three-strains.detail.txt"))));
    QCOMPARE(window->statusBar()->currentMessage(), "Saved " + QDir::toNativeSeparators(existing));
}

// The Sites window's export: ".tsv" unless the CSV filter is chosen, a typed
// ending kept; its status line names the file.
void TestReadableTables::sitesExportAddsEnding_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter"); // in the dialog's list
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("csv");

    QTest::newRow("no ending") << "sites" << 0 << "sites.tsv" << false;
    QTest::newRow("csv typed") << "typed.csv" << 0 << "typed.csv" << true;
    QTest::newRow("csv filter") << "chosen" << 1 << "chosen.csv" << true;
    QTest::newRow("any name filter") << "any" << 2 << "any.tsv" << false;
    QTest::newRow("other ending") << "sites.text" << 0 << "sites.text" << false;
}

void TestReadableTables::sitesExportAddsEnding()
{
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(bool, csv);

    m_process = load(fixture(QStringLiteral("sites-four-strains.fa")));
    QVERIFY(m_process);
    auto *window = new SitesWindow;
    m_windows << window;
    window->setHits(m_process->hits());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY(!window->isCounting());
    auto *line = window->findChild<QLabel *>(QStringLiteral("exportedLine"));
    QVERIFY(line);
    QVERIFY(line->isHidden());

    // The filter chosen in the dialog's list with the keyboard, as a user does.
    ModalScript script({[&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        auto *filters = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(filters);
        for (int i = 0; i < filter; ++i)
            QTest::keyClick(filters, Qt::Key_Down);
        QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().value(filter));
        chooseFile(path(typed))(w);
    }});
    window->findChild<QPushButton *>(QStringLiteral("exportButton"))->click();
    QVERIFY(script.done());
    const QByteArray bytes = fileBytes(path(written));
    QVERIFY2(bytes.startsWith(csv ? "site," : "site\t"), bytes.constData());
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), "Exported 3 sites to " + QDir::toNativeSeparators(path(written)));
}

QTEST_MAIN(TestReadableTables)
#include "tst_readabletables.moc"
