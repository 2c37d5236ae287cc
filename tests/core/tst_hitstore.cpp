/*
 * Checks HitStore, which keeps the hits of a HitSet in an SQLite table named tempTable, along with
 * StoreLease, which lets one user at a time write through a store. The tests cover opening
 * (creating a missing file, listing tables, failures, a lock held by another connection, the
 * synchronous setting), lease handover between StoreJobs, and storeInFile, which writes a file
 * whole or leaves the folder unchanged. Hit sets come from HitSetBuilder, StopAt stops a storing
 * partway, and a raw connection sets up or reads the database directly. init gives each test its
 * own temporary folder, so no file carries over.
 */
#include "AnalysisJobs.h"
#include "HitStore.h"
#include "RawDatabase.h"
#include "StoreLease.h"
#include "TestFiles.h"
#include "WorkControl.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// Milliseconds allowed for a storing job to signal.
constexpr int waitLimit = 30000;

// Three strains, the middle one without hits; ids run on across strains.
std::shared_ptr<HitSet> threeStrains()
{
    // Builder calls chain: strain starts a strain, and each hit adds a hit to the last strain
    // started.
    HitSetBuilder hits;
    hits.strain(">a")
        .hit(6, 3, 11, "KAANGSTARL")
        .hit(14, 11, 18, "RLLNETYKA")
        .strain(">empty")
        .strain(">it's")
        .hit(1, 0, 6, "MNKTAR");
    return hits.set;
}

// Ids run 1 to 3 across strains while the index restarts per strain; the empty strain gives no
// row. The tag is the three letters of the truncation at tagPos minus prefixPos, e.g. 6 − 3 = 3
// gives NGS from KAANGSTARL.
const QStringList threeStrainRows = {
    QStringLiteral("1|>a|1|3|11|NGS|6|KAANGSTARL"),
    QStringLiteral("2|>a|2|11|18|NET|14|RLLNETYKA"),
    QStringLiteral("3|>it's|1|0|6|NKT|1|MNKTAR"),
};

// A hit set of many strains, to stop a storing in the middle of.
std::shared_ptr<HitSet> manyStrains(int count)
{
    // Each strain gets the same one hit, so a storing of count strains takes long enough to be
    // stopped partway.
    HitSetBuilder hits;
    for (int s = 0; s < count; ++s)
        hits.strain(">strain").hit(6, 3, 11, "KAANGSTARL");
    return hits.set;
}

// Asks for a stop once the storing has reached the given strain.
class StopAt : public WorkControl
{
public:
    explicit StopAt(qint64 strain) : m_strain(strain) {}
    // The stop latches: once done reaches m_strain, stopRequested stays true, e.g. StopAt(100)
    // stops for good when the count reaches 100.
    void progress(qint64 done, qint64) override { m_reached = m_reached || done >= m_strain; }
    bool stopRequested() const override { return m_reached; }

private:
    qint64 m_strain;
    bool m_reached = false;
};

QStringList tablesIn(const QString &path)
{
    HitStore store;
    // A failed open gives the error text as the only entry, so a comparison shows why.
    return store.open(path) ? store.tables() : QStringList{store.errorText()};
}

QStringList folderEntries(const QString &path)
{
    // Hidden entries are listed too, so a journal or temporary file beside the database shows up.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestHitStore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void opensAndListsTables();
    void openFailure_data();
    void openFailure();
    void lockedByAnotherConnection();
    void workingCopyIsNotSynced();
    void oneUserAtATime();

    void createdFileIsWrittenWhole();
    void existingFileKeepsItsOtherTables();
    void createdFileLeftOutOnFailure_data();
    void createdFileLeftOutOnFailure();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHitStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestHitStore::opensAndListsTables()
{
    const QString path = m_dir->filePath(QStringLiteral("temp.dat"));
    HitStore store;
    // A missing file is created, empty.
    QVERIFY(store.open(path));
    QVERIFY(store.isOpen());
    QCOMPARE(store.tables(), QStringList());
    QVERIFY(QFile::exists(path));
    {
        // The other connection closes at the end of the block; the index it creates must not be
        // listed as a table.
        RawConnection other(path);
        QVERIFY(other.exec("CREATE TABLE zeta(x); CREATE TABLE alpha(y); CREATE INDEX alphaY ON alpha(y);"));
    }
    // In the order the database keeps them, tables only.
    QVERIFY(store.open(path));
    QCOMPARE(store.tables(), (QStringList{QStringLiteral("zeta"), QStringLiteral("alpha")}));
    store.close();
    QVERIFY(!store.isOpen());
}

void TestHitStore::openFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("openingFailed");

    // The texts are SQLite's words and what was being done, as the window shows them.
    QTest::newRow("not a database") << "garbage"
                                    << "file is not a database Unable to execute statement" << false;
    QTest::newRow("folder missing") << "missing folder"
                                    << "unable to open database file Error opening database" << true;
    QTest::newRow("a folder") << "folder"
                              << "unable to open database file Error opening database" << true;
}

void TestHitStore::openFailure()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, openingFailed);
    QString path = m_dir->filePath(QStringLiteral("temp.dat"));
    // A 4096-byte file of 'x' opens but fails at its first statement, while a missing folder or a
    // folder at the path fails at opening itself.
    if (kind == u"garbage")
        QVERIFY(writeFile(path, QByteArray(4096, 'x')));
    else if (kind == u"missing folder")
        path = m_dir->filePath(QStringLiteral("no/such/folder/temp.dat"));
    else
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("temp.dat")));

    HitStore store;
    QVERIFY(!store.open(path));
    QCOMPARE(store.errorText(), message);
    // reason is the leading part of errorText; the part that follows tells what was being done.
    QVERIFY(message.startsWith(store.reason()));
    QCOMPARE(store.openingFailed(), openingFailed);
    QVERIFY(!store.locked());
    QVERIFY(!store.isOpen());
    QCOMPARE(store.tables(), QStringList());
}

void TestHitStore::lockedByAnotherConnection()
{
    const QString path = m_dir->filePath(QStringLiteral("temp.dat"));
    RawConnection other(path);
    // The other connection keeps an exclusive transaction open, and the 50 ms busy timeout makes
    // the open fail quickly as locked.
    QVERIFY(other.exec("BEGIN EXCLUSIVE; CREATE TABLE lockHolder(x);"));
    HitStore store;
    HitStore::Options options;
    options.busyTimeoutMs = 50;
    QVERIFY(!store.open(path, options));
    QVERIFY(store.locked());
    QVERIFY2(store.errorText().startsWith(QStringLiteral("database is locked")),
             qPrintable(store.errorText()));
    // The file is sound: the connection stays, and works once the lock is gone.
    QVERIFY(store.isOpen());
    QVERIFY(!store.storeHits(*threeStrains(), nullptr));
    QVERIFY(other.exec("COMMIT;"));
    QVERIFY(store.storeHits(*threeStrains(), nullptr));
    store.close();
    QCOMPARE(tempTableRows(path), threeStrainRows);
}

void TestHitStore::workingCopyIsNotSynced()
{
    const auto synchronous = [](const HitStore &store) {
        sqlite3_stmt *query = nullptr;
        int value = -1;
        if (sqlite3_prepare_v2(store.handle(), "PRAGMA synchronous", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            value = sqlite3_column_int(query, 0);
        sqlite3_finalize(query);
        return value;
    };
    HitStore store;
    HitStore::Options options;
    QVERIFY(store.open(m_dir->filePath(QStringLiteral("kept.db")), options));
    QCOMPARE(synchronous(store), 2); // FULL, SQLite's own
    // The same store is opened on another file with the sync turned off.
    options.withoutSync = true;
    QVERIFY(store.open(m_dir->filePath(QStringLiteral("temp.dat")), options));
    QCOMPARE(synchronous(store), 0);
}

void TestHitStore::oneUserAtATime()
{
    const QString path = m_dir->filePath(QStringLiteral("temp.dat"));
    HitStore store;
    QVERIFY(store.open(path));
    StoreLease lease = StoreLease::take(store);
    QVERIFY(lease);
    QCOMPARE(lease.store(), &store);
    // While the lease is held, a second take fails.
    QVERIFY(!StoreLease::take(store));

    // Moved, the lease still holds the store; the moved-from one holds nothing and
    // gives nothing back when it ends.
    StoreLease moved = std::move(lease);
    QVERIFY(!lease);
    QVERIFY(moved);
    // Assigning an empty lease over the moved-from one gives nothing back, so the store stays held
    // by moved.
    lease = StoreLease();
    QVERIFY(!StoreLease::take(store));

    // A storing job finds the store held by another user: it fails and writes nothing.
    auto *job = new StoreJob(threeStrains(), &store);
    QSignalSpy failed(job, &Job::failed);
    job->start();
    QVERIFY(failed.wait(waitLimit));
    QCOMPARE(failed.first().first().toString(), QStringLiteral("The database is in use by another storing."));
    QCOMPARE(tempTableRows(path), QStringList());

    // Given back, it serves the next job, which gives it back in turn.
    moved.giveBack();
    // giveBack empties the lease and frees the store for the next job.
    QVERIFY(!moved);
    auto *again = new StoreJob(threeStrains(), &store);
    QSignalSpy succeeded(again, &Job::succeeded);
    again->start();
    QVERIFY(succeeded.wait(waitLimit));
    QCOMPARE(tempTableRows(path), threeStrainRows);

    // A lease assigned over another gives the first back; one that ends, its own.
    {
        StoreLease scoped = StoreLease::take(store);
        QVERIFY(scoped);
        // Assigning over a held lease gives back its store, so the next take succeeds; next then
        // gives it back when the block ends.
        scoped = StoreLease();
        StoreLease next = StoreLease::take(store);
        QVERIFY(next);
    }
    QVERIFY(StoreLease::take(store));
}

void TestHitStore::createdFileIsWrittenWhole()
{
    const QString path = m_dir->filePath(QStringLiteral("hits.db"));
    QString reason;
    // Started true so the test shows the call sets it to false.
    bool openingFailed = true;
    QVERIFY(HitStore::storeInFile(path, *threeStrains(), nullptr, &reason, &openingFailed));
    QCOMPARE(reason, QString());
    QVERIFY(!openingFailed);
    // The file alone, no temporary name or journal beside it.
    QCOMPARE(folderEntries(m_dir->path()), QStringList{QStringLiteral("hits.db")});
    QCOMPARE(tempTableRows(path), threeStrainRows);
    // A created file holds tempTable and nothing else.
    QCOMPARE(tablesIn(path), QStringList{QStringLiteral("tempTable")});

    // The same rows and table as the working store writes.
    const QString working = m_dir->filePath(QStringLiteral("temp.dat"));
    {
        HitStore store;
        QVERIFY(store.open(working));
        QVERIFY(store.storeHits(*threeStrains(), nullptr));
    }
    RawConnection created(path);
    RawConnection stored(working);
    const char schema[] = "SELECT sql FROM sqlite_master WHERE name = 'tempTable'";
    const auto schemaOf = [&schema](sqlite3 *db) {
        sqlite3_stmt *query = nullptr;
        QString sql;
        if (sqlite3_prepare_v2(db, schema, -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            sql = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
        return sql;
    };
    // Checked non-empty first so that two failed queries cannot compare equal.
    QVERIFY(!schemaOf(created.db).isEmpty());
    QCOMPARE(schemaOf(created.db), schemaOf(stored.db));
    QCOMPARE(tempTableRows(path), tempTableRows(working));
}

void TestHitStore::existingFileKeepsItsOtherTables()
{
    const QString path = m_dir->filePath(QStringLiteral("hits.db"));
    {
        RawConnection other(path);
        QVERIFY(
            other.exec("CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                       "INSERT INTO notes(text) VALUES ('first'), ('second');"
                       "CREATE TABLE tempTable(id INTEGER PRIMARY KEY, upperItemName, indexNo, prefixPos, "
                       "suffixPos, tag, tagPos, truncation);"
                       "INSERT INTO tempTable VALUES (1, '>old', 1, 0, 5, 'NAT', 2, 'KNATK');"));
    }
    QString reason;
    bool openingFailed = true;
    // The old tempTable row for >old is replaced by the new rows, while notes and its rows stay.
    QVERIFY(HitStore::storeInFile(path, *threeStrains(), nullptr, &reason, &openingFailed));
    QCOMPARE(folderEntries(m_dir->path()), QStringList{QStringLiteral("hits.db")});
    QCOMPARE(tempTableRows(path), threeStrainRows);
    QCOMPARE(tablesIn(path), (QStringList{QStringLiteral("notes"), QStringLiteral("tempTable")}));
    RawConnection other(path);
    sqlite3_stmt *query = nullptr;
    QCOMPARE(sqlite3_prepare_v2(other.db, "SELECT group_concat(text, ',') FROM notes ORDER BY id", -1, &query,
                                nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(query), SQLITE_ROW);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0))),
             QStringLiteral("first,second"));
    sqlite3_finalize(query);

    // A stop in the middle leaves the file as it was.
    const QByteArray before = fileBytes(path);
    // Stops after 100 of 1000 strains; the file's bytes must match those before the call.
    StopAt stop(100);
    QVERIFY(!HitStore::storeInFile(path, *manyStrains(1000), &stop, &reason, &openingFailed));
    QCOMPARE(fileBytes(path), before);
}

void TestHitStore::createdFileLeftOutOnFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("openingFailed");
    QTest::newRow("stopped midway") << "stop" << false;
    QTest::newRow("folder missing") << "missing folder" << true;
}

void TestHitStore::createdFileLeftOutOnFailure()
{
    QFETCH(QString, kind);
    QFETCH(bool, openingFailed);
    const bool stop = kind == u"stop";
    // A path inside a folder that does not exist makes the storing fail at opening.
    const QString path = stop ? m_dir->filePath(QStringLiteral("hits.db"))
                              : m_dir->filePath(QStringLiteral("missing/hits.db"));
    StopAt stopAt(500);
    QString reason;
    // Starts as the opposite of the expected value, so the comparison proves the call set it.
    bool failedAtOpening = !openingFailed;
    QVERIFY(!HitStore::storeInFile(path, *manyStrains(1000), stop ? &stopAt : nullptr, &reason,
                                   &failedAtOpening));
    QCOMPARE(failedAtOpening, openingFailed);
    // A stop leaves no reason, while a failure to open gives one.
    QCOMPARE(reason.isEmpty(), stop);
    // No half database at the name, and no temporary file left beside it.
    QVERIFY(!QFile::exists(path));
    // The folder stays empty: no file at the name and no temporary file beside it.
    QCOMPARE(folderEntries(m_dir->path()), QStringList());
}

QTEST_GUILESS_MAIN(TestHitStore)
#include "tst_hitstore.moc"
