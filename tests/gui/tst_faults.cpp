// Faults of the database and of the disk, met through the real windows. The
// database matters only while a file's hits are stored: a fault there gives a
// warning with SQLite's own words, presents nothing incomplete as a result and
// leaves the program usable; a fault after the storing changes no result, as the
// tables come from the hits in memory. A failed save loses nothing already saved.
// Every fault is made in a way that also holds when the tests run as root.

#include "EnTableWidget.h"
#include "ResultSaver.h"
#include "ResultWindow.h"

#include "FileSizeLimit.h"
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "ModalScript.h"
#include "ModelCells.h"
#include "TestFiles.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QToolBar>
#include <QtTest>

#include <optional>

#include <unistd.h>

#include <sqlite3.h>

namespace {

bool overwrite(const QString &path, const QByteArray &bytes, bool truncate)
{
    QFile file(path);
    if (!file.open(truncate ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite))
        return false;
    return file.write(bytes) == bytes.size();
}

// A file with some thousands of hits, more than a few database pages hold.
QString manyHitsFile(const QString &folder)
{
    const QString path = folder + QStringLiteral("/many.fa");
    QByteArray content;
    for (int i = 0; i < 400; ++i)
        content +=
            ">strain" + QByteArray::number(i) + " /n\n" + QByteArray("MKNASRKNETLRNGTK").repeated(8) + "\n";
    return overwrite(path, content, true) ? path : QString();
}

// The tables of results-three-strains.fa.
const QList<QStringList> detailCells{{"1", "7", "3-12", "33.3333(1)", "(R)QAANGSTAR(L)"},
                                     {"2", "7", "4-12", "66.6667(2)", "(K)AANGSTAR(L)"},
                                     {"3", "15", "12-19", "33.3333(1)", "(R)LLNETYK(A)"}};
const QList<QStringList> summaryCells{{"1", "7", "100(3)"}, {"2", "15", "33.3333(1)"}};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

public:
    enum Fault {
        NotADatabase,  // temp.dat overwritten with other bytes while the program runs
        OtherSchema,   // a tempTable with other columns
        ReadOnly,      // writing refused by the database
        Full,          // no room for more pages
        LockedByOther, // another connection holds the exclusive lock
        Emptied,       // temp.dat emptied under the running program
        Removed,       // temp.dat deleted under the running program
    };
    Q_ENUM(Fault)

private slots:
    void init()
    {
        // A folder and a store of its own for each test.
        m_main = std::make_unique<MainWindowFixture>();
        // Short waits for a lock, so that a locked database fails within the test.
        QVERIFY(m_main->openStore(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200")));
        QVERIFY(m_main->showWindow());
    }
    void cleanup()
    {
        m_main->closeWindow();
        {
            QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"), false);
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        m_main.reset();
        QCOMPARE(shownTopLevelWindow(), QString());
    }

    void storingFault_data();
    void storingFault();
    void faultAfterStoring_data();
    void faultAfterStoring();
    void saveFault_data();
    void saveFault();

private:
    QString databasePath() const { return m_main->filePath(QStringLiteral("temp.dat")); }
    bool resultButtonsEnabled()
    {
        return m_main->button("clButton_details")->isEnabled() &&
               m_main->button("clButton_summary")->isEnabled() &&
               m_main->button("clButton_Splitter")->isEnabled();
    }
    // Opens the file through the dialog and waits until the window is idle.
    bool openFile(const QString &path) { return m_main->openThroughDialog(path, 20000); }
    // Opens the result window of the button and waits for its tables.
    ResultWindow *openResultWindow(const char *buttonName)
    {
        m_main->button(buttonName)->click();
        ResultWindow *window = m_main->readyResultWindow();
        return window && window->isVisible() ? window : nullptr;
    }
    bool closeResultWindow(ResultWindow *window)
    {
        QPointer<ResultWindow> guarded(window);
        window->close();
        return QTest::qWaitFor([&] { return guarded.isNull(); });
    }
    bool makeFault(Fault fault);

    std::unique_ptr<MainWindowFixture> m_main;
};

bool TestFaults::makeFault(Fault fault)
{
    QSqlQuery query;
    switch (fault) {
    case NotADatabase: {
        // Still the program's connection, but the file under it is something else.
        QByteArray junk(8192, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 131 + 7) & 0xFF);
        return overwrite(databasePath(), junk, false);
    }
    case OtherSchema:
        return query.exec(QStringLiteral("DROP TABLE IF EXISTS tempTable")) &&
               query.exec(QStringLiteral("CREATE TABLE tempTable(sample TEXT, reading REAL)"));
    // Settings of a connection: made on the store's own, which the storing uses.
    case ReadOnly:
        return sqlite3_exec(storeHandle(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    case Full: {
        sqlite3_stmt *pages = nullptr;
        const bool counted =
            sqlite3_prepare_v2(storeHandle(), "PRAGMA page_count", -1, &pages, nullptr) == SQLITE_OK &&
            sqlite3_step(pages) == SQLITE_ROW;
        const int count = counted ? sqlite3_column_int(pages, 0) : 0;
        sqlite3_finalize(pages);
        const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(count + 2);
        return counted &&
               sqlite3_exec(storeHandle(), limit.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    case LockedByOther: {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(databasePath());
        QSqlQuery lock(other.open() ? other : QSqlDatabase());
        return other.isOpen() && lock.exec(QStringLiteral("BEGIN EXCLUSIVE")) &&
               lock.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS lockHolder(x)"));
    }
    case Emptied:
        return overwrite(databasePath(), QByteArray(), true);
    case Removed:
        return QFile::remove(databasePath());
    }
    return false;
}

void TestFaults::storingFault_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("driverText");

    QTest::newRow("not a database") << NotADatabase << "file is not a database";
    QTest::newRow("other schema") << OtherSchema << "has no column named id";
    QTest::newRow("read-only") << ReadOnly << "readonly database";
    QTest::newRow("full") << Full << "database or disk is full";
    QTest::newRow("locked") << LockedByOther << "database is locked";
}

// A fault while the hits are stored: the warning carries SQLite's text as written,
// the result buttons stay off, and once the fault is gone the same window opens the
// file again and shows its results.
void TestFaults::storingFault()
{
    QFETCH(Fault, fault);
    QFETCH(QString, driverText);
    const QString file =
        fault == Full ? manyHitsFile(m_main->folderPath()) : fixture("results-three-strains.fa");
    QVERIFY(!file.isEmpty());

    QVERIFY(makeFault(fault));
    ModalScript script({chooseFile(file), clickButton(QStringLiteral("OK"))});
    m_main->button("clButton_openfile")->click();
    QTRY_VERIFY(script.done());
    QTRY_VERIFY(!m_main->isBusy());
    QCOMPARE(script.titles, QStringList({"Open File", "Database Error"}));
    QVERIFY2(script.texts.at(1).contains(driverText), qPrintable(script.texts.at(1)));
    QCOMPARE(script.textFormats.at(1), Qt::PlainText);
    // Nothing stored counts as a result: the result buttons stay off.
    for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
        QVERIFY(!m_main->button(name)->isEnabled());
    for (const char *name : {"action_Details", "action_Summary"})
        QVERIFY(!m_main->action(name)->isEnabled());
    QVERIFY(m_main->controlsEnabled());
    QVERIFY(m_main->button("clButton_openfile")->isEnabled());

    // Once the fault is gone, the same window opens the file and shows its results.
    QSqlDatabase::database(QStringLiteral("other"), false).close();
    QVERIFY(openDefaultDatabase(m_main->filePath(QStringLiteral("fresh.dat"))));
    QVERIFY(openFile(file));
    QVERIFY(resultButtonsEnabled());
    ResultWindow *window = openResultWindow("clButton_summary");
    QVERIFY(window);
    QVERIFY(window->findChild<EnTableWidget *>()->model()->rowCount() > 0);
    QVERIFY(closeResultWindow(window));
    QVERIFY(m_main->controlsEnabled());
}

void TestFaults::faultAfterStoring_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("not a database") << NotADatabase;
    QTest::newRow("other schema") << OtherSchema;
    QTest::newRow("read-only") << ReadOnly;
    QTest::newRow("locked") << LockedByOther;
    QTest::newRow("emptied") << Emptied;
    QTest::newRow("removed") << Removed;
}

// The aggregation reads no database: whatever becomes of temp.dat after the
// storing, every result window shows the whole and right tables, without a warning.
void TestFaults::faultAfterStoring()
{
    QFETCH(Fault, fault);
    QVERIFY(openFile(fixture("results-three-strains.fa")));
    QVERIFY(resultButtonsEnabled());
    QVERIFY(makeFault(fault));

    ModalScript warnings({clickButton(QStringLiteral("OK"))});
    for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"}) {
        ResultWindow *window = openResultWindow(name);
        QVERIFY2(window, name);
        if (auto *detail = window->findChild<EnTableWidget *>(QStringLiteral("tableWidget_detail")))
            QCOMPARE(cellRows(detail->model()), detailCells);
        if (auto *summary = window->findChild<EnTableWidget *>(QStringLiteral("tableWidget_summary")))
            QCOMPARE(cellRows(summary->model()), summaryCells);
        QVERIFY(closeResultWindow(window));
        QVERIFY(m_main->controlsEnabled());
        QVERIFY(resultButtonsEnabled());
    }
    QCOMPARE(warnings.titles, QStringList());
}

void TestFaults::saveFault_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder
    QTest::addColumn<QString>("reason"); // part of the warning after "Cannot write file"
    QTest::addColumn<bool>("oldFile");   // a file with old content is there before

    // The name looks like markup: the warning shows it as written.
    QTest::newRow("folder does not exist") << "missing <b>folder</b>/detail.txt"
                                           << "No such file or directory" << false;
    QTest::newRow("a folder in the file's place") << "folder"
                                                  << "directory" << false;
    if (geteuid() != 0)
        QTest::newRow("read-only file") << "read-only.txt"
                                        << "not writable" << true;
    QTest::newRow("disk full") << "full.txt"
                               << "File too large" << true;
}

void TestFaults::saveFault()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QFETCH(bool, oldFile);

    QVERIFY(openFile(fixture("results-three-strains.fa")));
    ResultWindow *window = openResultWindow("clButton_details");
    QVERIFY(window);

    const QString path = m_main->filePath(target);
    QVERIFY(QDir().mkpath(m_main->filePath(QStringLiteral("folder"))));
    if (oldFile)
        QVERIFY(overwrite(path, "old content", true));
    if (target == QLatin1String("read-only.txt"))
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    const QStringList filesBefore = QDir(m_main->folderPath()).entryList(QDir::Files | QDir::Hidden);

    ModalAnswer answer;
    answer.clickLater(QStringLiteral("OK"));
    ResultSaver::setNextSaveFileName(path);
    {
        std::optional<FileSizeLimit> full;
        if (target == QLatin1String("full.txt")) {
            full.emplace(64);
            QVERIFY(full->isActive());
        }
        window->findChild<QAction *>(QStringLiteral("actionSave_Detail"))->trigger();
    }

    QVERIFY(answer.seen);
    QCOMPARE(answer.title, QStringLiteral("Detail Window"));
    QVERIFY2(answer.text.startsWith(QStringLiteral("Cannot write file %1:").arg(path)),
             qPrintable(answer.text));
    QVERIFY2(answer.text.contains(reason), qPrintable(answer.text));
    QCOMPARE(answer.textFormat, Qt::PlainText);
    // Nothing saved before is lost, and no partial file is left.
    if (oldFile)
        QCOMPARE(fileBytes(path), QByteArray("old content"));
    QCOMPARE(QDir(m_main->folderPath()).entryList(QDir::Files | QDir::Hidden), filesBefore);

    // The window goes on: the next save, to a sound place, writes the table.
    const QString good = m_main->filePath(QStringLiteral("good.txt"));
    ResultSaver::setNextSaveFileName(good);
    window->findChild<QAction *>(QStringLiteral("actionSave_Detail"))->trigger();
    QCOMPARE(fileBytes(good), window->findChild<EnTableWidget *>()->toText().toUtf8());
    QVERIFY(fileBytes(good).contains("\t\t>s1\n"));
    QVERIFY(closeResultWindow(window));
    QVERIFY(m_main->controlsEnabled());
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
