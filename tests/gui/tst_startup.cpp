/*
 * Runs the program's start-up, runQuenmark(), inside a fresh temporary working folder per test, so
 * temp.dat is looked up where each test prepared it. init() moves into that folder and starts
 * collecting debug output; cleanup() restores the folder and handler and checks that the store was
 * closed and no main window is left. Each test first arranges temp.dat (absent, a valid database,
 * a folder, junk or locked), then arms a polling timer or a ModalAnswer before calling
 * runQuenmark(), which blocks in its event loop until the window closes or the error box is
 * answered.
 */
#include "HitStore.h"
#include "Startup.h"

#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "WindingDownJob.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// A message handler is a plain function, so what it collects lives in a global; init() empties it
// before each test.
QStringList debugMessages;
void collectMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only debug-level messages are kept; warnings and errors are dropped.
    if (type == QtDebugMsg)
        debugMessages << message;
}
} // namespace

// Start-up in different working directories: the result database is opened (or
// the error shown) before any window exists.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_previous = QDir::currentPath();
        // A new folder each time, so a temp.dat made by one test never reaches the next.
        m_work.reset(new QTemporaryDir);
        QVERIFY(QDir::setCurrent(m_work->path()));
        debugMessages.clear();
        // Installed after clearing, so only this test's messages are collected.
        qInstallMessageHandler(collectMessages);
    }

    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        QDir::setCurrent(m_previous);
        // The program closes its store on the way out.
        QVERIFY(!HitStore::working().isOpen());
        QVERIFY(!shownMainWindow());
    }

    void emptyFolderCreatesDatabaseAndShowsWindow()
    {
        bool windowSeen = false;
        closeMainWindowLater(&windowSeen);
        QCOMPARE(runQuenmark(*qApp), 0);
        QVERIFY(windowSeen);
        QVERIFY(QFile::exists(QStringLiteral("temp.dat")));
        // The same debug line that reads ("tempTable") for the prepared database below reads ()
        // for a new one.
        QVERIFY(debugMessages.contains(QStringLiteral("()")));
    }

    void exitWaitsForRunningJobs()
    {
        // A job nobody owns still runs when the window closes, as a closed result
        // window's does: the program returns only once its thread has ended.
        QPointer<WindingDownJob> job;
        auto *timer = new QTimer(this);
        // job is captured by reference; that is fine because runQuenmark() does not return until
        // the loop, and so this lambda, is finished.
        connect(timer, &QTimer::timeout, this, [this, timer, &job] {
            if (QMainWindow *w = shownMainWindow()) {
                timer->stop();
                timer->deleteLater();
                job = new WindingDownJob;
                job->start();
                // Blocks until the job's thread is running, so the window closes while the job is
                // still working.
                job->started.acquire();
                w->close();
            }
        });
        timer->start(20);
        QCOMPARE(runQuenmark(*qApp), 0);
        QVERIFY(job);
        // ended must already be set when runQuenmark() returns; the deletion that nulls the
        // QPointer may come later, hence QTRY.
        QVERIFY(job->ended.load());
        QVERIFY(!job->isRunning());
        QTRY_VERIFY(job.isNull());
    }

    void existingDatabaseIsOpenedUnchanged()
    {
        {
            // Its own connection name keeps this preparation apart from the program's default
            // connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepare"));
            db.setDatabaseName(QStringLiteral("temp.dat"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE tempTable(id INTEGER PRIMARY KEY, x TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO tempTable(x) VALUES('kept')")));
            db.close();
        }
        // Removed only after the block above destroyed the db handle, so no object still refers to
        // the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("prepare"));
        QFile file(QStringLiteral("temp.dat"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes from before the start, for a byte-for-byte comparison afterwards.
        const QByteArray before = file.readAll();
        file.close();

        bool windowSeen = false;
        closeMainWindowLater(&windowSeen);
        QCOMPARE(runQuenmark(*qApp), 0);
        QVERIFY(windowSeen);
        QVERIFY(debugMessages.contains(QStringLiteral("(\"tempTable\")")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void unusableDatabaseShowsErrorAndExitsWithOne_data()
    {
        QTest::addColumn<bool>("asDirectory");
        // A folder named temp.dat cannot be opened as a database, also by root.
        QTest::newRow("temp.dat is a folder") << true;
        QTest::newRow("temp.dat is not a database") << false;
    }

    void unusableDatabaseShowsErrorAndExitsWithOne()
    {
        QFETCH(bool, asDirectory);
        if (asDirectory) {
            QVERIFY(QDir().mkdir(QStringLiteral("temp.dat")));
        } else {
            QFile file(QStringLiteral("temp.dat"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' are no SQLite file, so the program cannot use it.
            file.write(QByteArray(4096, 'x'));
        }

        ModalAnswer answer;
        bool windowDuringBox = true;
        int buttons = 0;
        // Runs while the box is modal: it records whether a main window already exists and answers
        // the box itself.
        answer.onModal([&](QWidget *w) {
            windowDuringBox = shownMainWindow() != nullptr;
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            buttons = box->buttons().size();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(runQuenmark(*qApp), 1);
        QVERIFY(answer.seen);
        QCOMPARE(answer.title, QStringLiteral("Database Error"));
        QVERIFY2(!answer.text.trimmed().isEmpty(), "the driver's message is shown");
        QCOMPARE(buttons, 1);
        QVERIFY(!windowDuringBox);
        QVERIFY(!HitStore::working().isOpen());
    }

    void lockedDatabaseWarnsAndStarts()
    {
        // Another connection holds temp.dat locked for longer than the start-up waits.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(QStringLiteral("temp.dat"));
        QVERIFY(other.open());
        {
            QSqlQuery lock(other);
            // The exclusive transaction plus a write keeps the lock on this connection after the
            // query object is gone, until the connection closes.
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(lock.exec(QStringLiteral("CREATE TABLE lockHolder(x)")));
        }

        ModalAnswer answer;
        answer.clickLater(QStringLiteral("OK"));
        bool windowSeen = false;
        closeMainWindowLater(&windowSeen);
        QCOMPARE(runQuenmark(*qApp), 0);
        QVERIFY(answer.seen);
        QCOMPARE(answer.title, QStringLiteral("Database Error"));
        QVERIFY2(answer.text.contains(QStringLiteral("locked")), qPrintable(answer.text));
        QVERIFY(windowSeen);
        other.close();
        // Dropping the last handle before removeDatabase() keeps the connection from being removed
        // while it is still in use.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

private:
    // Closes the main window as soon as it is shown, which ends the event loop.
    void closeMainWindowLater(bool *seen)
    {
        auto *timer = new QTimer(this);
        // The timer deletes itself after the first window it finds; parented to the test object,
        // it is freed later even if no window ever shows.
        connect(timer, &QTimer::timeout, this, [timer, seen] {
            if (QMainWindow *w = shownMainWindow()) {
                *seen = true;
                timer->stop();
                timer->deleteLater();
                w->close();
            }
        });
        timer->start(20);
    }

    QTemporaryDir m_dir;
    QScopedPointer<QTemporaryDir> m_work;
    QString m_previous;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
