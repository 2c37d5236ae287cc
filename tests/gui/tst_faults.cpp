// Faults of the database and of the disk, met through the real windows: each gives
// a warning with the system's own words, presents nothing incomplete as a result,
// loses nothing already saved, and leaves the program usable once the fault is gone.
// Every fault is made in a way that also holds when the tests run as root.

#include "DetailWindow.h"
#include "MainWindow.h"
#include "ResultSaver.h"

#include "FileSizeLimit.h"
#include "ModalAnswer.h"
#include "ModalScript.h"
#include "TestDatabase.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QSqlError>
#include <QTableWidget>
#include <QtTest>

#include <optional>

#include <unistd.h>

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(QUENMARK_TEST_DATA "/") + QLatin1String(name);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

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
        content += ">strain" + QByteArray::number(i) + " /n\n" + QByteArray("MKNASRKNETLRNGTK").repeated(8) + "\n";
    return overwrite(path, content, true) ? path : QString();
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

public:
    enum Fault {
        NotADatabase,     // temp.dat overwritten with other bytes while the program runs
        OtherSchema,      // a tempTable with other columns
        ReadOnly,         // writing refused by the database
        Full,             // no room for more pages
        LockedByOther,    // another connection holds the exclusive lock
        TruncatedMidRun,  // temp.dat emptied after the storing
    };
    Q_ENUM(Fault)
    enum Stage { Storing, Aggregating };
    Q_ENUM(Stage)

private slots:
    void init()
    {
        m_folder.reset(new QTemporaryDir);
        QVERIFY(m_folder->isValid());
        // Short waits for a lock, so that a locked database fails within the test.
        QVERIFY(openDefaultDatabase(databasePath(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=200")));
        m_window.reset(new MainWindow);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        {
            QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"), false);
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        closeDefaultDatabase();
        m_folder.reset();
    }

    void databaseFault_data();
    void databaseFault();
    void saveFault_data();
    void saveFault();

private:
    QString databasePath() const { return m_folder->filePath(QStringLiteral("temp.dat")); }
    QCommandLinkButton *button(const char *name)
    {
        return m_window->findChild<QCommandLinkButton *>(QLatin1String(name));
    }
    bool controlsEnabled() { return m_window->centralWidget()->isEnabled() && m_window->menuBar()->isEnabled(); }
    QList<QMainWindow *> visibleResultWindows()
    {
        QList<QMainWindow *> shown;
        const auto windows = m_window->findChildren<QMainWindow *>();
        for (QMainWindow *w : windows) {
            if (w->isVisible())
                shown << w;
        }
        return shown;
    }
    bool makeFault(Fault fault);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<MainWindow> m_window;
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
    case ReadOnly:
        return query.exec(QStringLiteral("PRAGMA query_only = 1"));
    case Full: {
        if (!query.exec(QStringLiteral("PRAGMA page_count")) || !query.next())
            return false;
        const int pages = query.value(0).toInt();
        return query.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 2));
    }
    case LockedByOther: {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(databasePath());
        QSqlQuery lock(other.open() ? other : QSqlDatabase());
        return other.isOpen() && lock.exec(QStringLiteral("BEGIN EXCLUSIVE")) &&
               lock.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS lockHolder(x)"));
    }
    case TruncatedMidRun:
        return overwrite(databasePath(), QByteArray(), true);
    }
    return false;
}

void TestFaults::databaseFault_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<QString>("driverText"); // empty: the program recovers without a warning

    QTest::newRow("not a database, storing") << NotADatabase << Storing << "file is not a database";
    QTest::newRow("not a database, aggregating") << NotADatabase << Aggregating << "file is not a database";
    QTest::newRow("other schema") << OtherSchema << Storing << "has no column named id";
    QTest::newRow("read-only") << ReadOnly << Storing << "readonly database";
    QTest::newRow("full") << Full << Storing << "database or disk is full";
    QTest::newRow("locked, storing") << LockedByOther << Storing << "database is locked";
    QTest::newRow("locked, aggregating") << LockedByOther << Aggregating << "database is locked";
    // Emptied under the running program: the hits are stored again before the
    // aggregation, and the result is complete.
    QTest::newRow("truncated after storing") << TruncatedMidRun << Aggregating << QString();
}

void TestFaults::databaseFault()
{
    QFETCH(Fault, fault);
    QFETCH(Stage, stage);
    QFETCH(QString, driverText);
    const QString file = fault == Full ? manyHitsFile(m_folder->path()) : fixture("results-three-strains.fa");
    QVERIFY(!file.isEmpty());

    if (stage == Storing) {
        QVERIFY(makeFault(fault));
        ModalScript script({chooseFile(file), clickButton(QStringLiteral("OK"))});
        button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles.at(1), QStringLiteral("Database Error"));
        QVERIFY2(script.texts.at(1).contains(driverText), qPrintable(script.texts.at(1)));
        QCOMPARE(script.textFormats.at(1), Qt::PlainText);
        // Nothing stored counts as a result: the result buttons stay off.
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
            QVERIFY(!button(name)->isEnabled());
    } else {
        ModalScript open({chooseFile(file)});
        button("clButton_openfile")->click();
        QTRY_VERIFY(open.done());
        QVERIFY(button("clButton_details")->isEnabled());
        QVERIFY(makeFault(fault));
        if (driverText.isEmpty()) {
            button("clButton_details")->click();
            QCOMPARE(visibleResultWindows().size(), 1);
            QVERIFY(visibleResultWindows().first()->findChild<QTableWidget *>()->rowCount() > 0);
            visibleResultWindows().first()->close();
        } else {
            ModalScript script({clickButton(QStringLiteral("OK"))});
            button("clButton_details")->click();
            QTRY_VERIFY(script.done());
            QCOMPARE(script.titles.at(0), QStringLiteral("Database Error"));
            QVERIFY2(script.texts.at(0).contains(driverText), qPrintable(script.texts.at(0)));
            // A window filled from a failed read would look complete: none is shown.
            QCOMPARE(visibleResultWindows().size(), 0);
        }
    }
    QVERIFY(controlsEnabled());

    // Once the fault is gone, the same window opens the file and shows its results.
    QSqlDatabase::database(QStringLiteral("other"), false).close();
    QVERIFY(openDefaultDatabase(m_folder->filePath(QStringLiteral("fresh.dat"))));
    ModalScript again({chooseFile(file)});
    button("clButton_openfile")->click();
    QTRY_VERIFY(again.done());
    QVERIFY(button("clButton_summary")->isEnabled());
    button("clButton_summary")->click();
    QCOMPARE(visibleResultWindows().size(), 1);
    QVERIFY(visibleResultWindows().first()->findChild<QTableWidget *>()->rowCount() > 0);
    visibleResultWindows().first()->close();
    QVERIFY(controlsEnabled());
}

void TestFaults::saveFault_data()
{
    QTest::addColumn<QString>("target"); // relative to the test folder
    QTest::addColumn<QString>("reason"); // part of the warning after "Cannot write file"
    QTest::addColumn<bool>("oldFile");   // a file with old content is there before

    // The name looks like markup: the warning shows it as written.
    QTest::newRow("folder does not exist") << "missing <b>folder</b>/detail.txt" << "No such file or directory"
                                           << false;
    QTest::newRow("a folder in the file's place") << "folder" << "directory" << false;
    if (geteuid() != 0)
        QTest::newRow("read-only file") << "read-only.txt" << "not writable" << true;
    QTest::newRow("disk full") << "full.txt" << "File too large" << true;
}

void TestFaults::saveFault()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QFETCH(bool, oldFile);

    ModalScript open({chooseFile(fixture("results-three-strains.fa"))});
    button("clButton_openfile")->click();
    QTRY_VERIFY(open.done());
    button("clButton_details")->click();
    QCOMPARE(visibleResultWindows().size(), 1);
    QMainWindow *window = visibleResultWindows().first();

    const QString path = m_folder->filePath(target);
    QVERIFY(QDir().mkpath(m_folder->filePath(QStringLiteral("folder"))));
    if (oldFile)
        QVERIFY(overwrite(path, "old content", true));
    if (target == QLatin1String("read-only.txt"))
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    const QStringList filesBefore = QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden);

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
    QVERIFY2(answer.text.startsWith(QStringLiteral("Cannot write file %1:").arg(path)), qPrintable(answer.text));
    QVERIFY2(answer.text.contains(reason), qPrintable(answer.text));
    QCOMPARE(answer.textFormat, Qt::PlainText);
    // Nothing saved before is lost, and no partial file is left.
    if (oldFile)
        QCOMPARE(readAll(path), QByteArray("old content"));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), filesBefore);

    // The window goes on: the next save, to a sound place, writes the table.
    const QString good = m_folder->filePath(QStringLiteral("good.txt"));
    ResultSaver::setNextSaveFileName(good);
    window->findChild<QAction *>(QStringLiteral("actionSave_Detail"))->trigger();
    QVERIFY(readAll(good).contains("\t"));
    window->close();
    QVERIFY(controlsEnabled());
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
