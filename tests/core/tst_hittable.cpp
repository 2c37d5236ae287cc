#include "DataProcess.h"
#include "HitTable.h"
#include "ScriptedProgress.h"
#include "SequenceItem.h"
#include "SequonHit.h"
#include "TestDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Answer = ProgressReporter::CancelAnswer;

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(QUENMARK_TEST_DATA "/") + QLatin1String(name);
}

const QStringList workedExampleRows = {
    QStringLiteral("1|>s1|1|3|11|NGS|6|KAANGSTARL"),
    QStringLiteral("2|>s2|1|3|11|NGS|6|KAANGSTARL"),
    QStringLiteral("3|>s2|2|11|18|NET|14|RLLNETYKA"),
    QStringLiteral("4|>s3|1|2|11|NGS|6|RQAANGSTARL"),
};

QList<int> range(int from, int to)
{
    QList<int> values;
    for (int v = from; v <= to; ++v)
        values << v;
    return values;
}

// The rows the hits of the returned items ask for, ids from 1.
QStringList rowsOfItems(const QList<SequenceItem *> &items)
{
    QStringList rows;
    for (const SequenceItem *item : items) {
        for (const SequonHit *hit : item->hits()) {
            rows << QStringList{QString::number(rows.size() + 1),  hit->upperItemName(),
                                QString::number(hit->indexNo()),   QString::number(hit->prefixPos()),
                                QString::number(hit->suffixPos()), hit->tag(),
                                QString::number(hit->tagPos()),    hit->truncation()}
                        .join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Counts the three signals of a DataProcess.
struct Signals
{
    explicit Signals(DataProcess *data)
        : processing(data, &DataProcess::processing), processed(data, &DataProcess::processed),
          cancelled(data, &DataProcess::processCancel)
    {
    }
    QSignalSpy processing;
    QSignalSpy processed;
    QSignalSpy cancelled;
};

} // namespace

class TestHitTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesEveryHit_data();
    void storesEveryHit();
    void storesManyHits_data();
    void storesManyHits();
    void keepsTheTableSchema();
    void secondFileReplacesFirst();
    void reloadAfterCancel_data();
    void reloadAfterCancel();
    void confirmationHoldsNoLock();
    void abandonDropsTable_data();
    void abandonDropsTable();
    void fileWithoutHits_data();
    void fileWithoutHits();
    void databaseFailure_data();
    void databaseFailure();
    void failedInsertRollsBack();

private:
    void storeQuietly(const char *file);

    std::unique_ptr<TemporaryDatabase> m_db;
    QString m_dbPath;
};

void TestHitTable::init()
{
    m_db = std::make_unique<TemporaryDatabase>();
    QVERIFY(m_db->isOpen());
    m_dbPath = m_db->path();
    HitTable::setNativeAllowed(true);
}

void TestHitTable::cleanup()
{
    m_db.reset();
    HitTable::setNativeAllowed(true);
}

void TestHitTable::storeQuietly(const char *file)
{
    DataProcess data(fixture(file));
    QVERIFY(data.insertData());
}

void TestHitTable::storesEveryHit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("native");
    QTest::addColumn<QStringList>("rows");

    const QStringList quoteRows = {QStringLiteral("1|>it's %1 strain|1|1|10|NAT|5|K'%1NATSLK'"),
                                   QStringLiteral("2|>O'Neil %2|1|2|8|NAT|3|RNATSLKV")};
    const QStringList sharedRows = {
        QStringLiteral("1|>A|1|0|5|NNS|1|KNNSTKA"), QStringLiteral("2|>A|2|0|5|NST|2|KNNSTKA"),
        QStringLiteral("3|>B|1|1|6|NNS|2|KNNSTKA"), QStringLiteral("4|>B|2|1|6|NST|3|KNNSTKA"),
        QStringLiteral("5|>A|1|0|5|NNS|1|KNNSTKA"), QStringLiteral("6|>A|2|0|5|NST|2|KNNSTKA")};
    for (bool native : {true, false}) {
        const char *way = native ? "sqlite handle" : "QSqlQuery";
        QTest::addRow("three strains, %s", way)
            << fixture("worked-example-three-strains.fa") << native << workedExampleRows;
        QTest::addRow("quote and %%1 in texts, %s", way)
            << fixture("quote-and-placeholder-names.fa") << native << quoteRows;
        QTest::addRow("adjacent pairs, repeated name, %s", way)
            << fixture("shared-peptide-two-windows.fa") << native << sharedRows;
    }
}

void TestHitTable::storesEveryHit()
{
    QFETCH(QString, file);
    QFETCH(bool, native);
    QFETCH(QStringList, rows);
    HitTable::setNativeAllowed(native);
    QCOMPARE(HitTable().isNative(), native);

    DataProcess data(file);
    const int n = data.itemCount();
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    Signals spies(&data);
    // When each signal came, measured in progress calls made before it.
    QStringList timeline;
    connect(&data, &DataProcess::processing, this, [&] {
        timeline << QStringLiteral("processing begins=%1 steps=%2")
                        .arg(progress.begins)
                        .arg(progress.values.size());
    });
    connect(&data, &DataProcess::processed, this, [&] {
        timeline
            << QStringLiteral("processed steps=%1 ends=%2").arg(progress.values.size()).arg(progress.ends);
    });

    QList<SequenceItem *> *items = data.insertData();
    QVERIFY(items);
    QCOMPARE(items->size(), n);
    QCOMPARE(storedRows(), rows);
    QCOMPARE(rowsOfItems(*items), rows);

    QCOMPARE(progress.labels, QStringList{QStringLiteral("Insert Data...")});
    QCOMPARE(progress.maximums, QList<int>{n + 2});
    QCOMPARE(progress.modalities, QList<ProgressReporter::Modality>{ProgressReporter::Modality::Application});
    QCOMPARE(progress.values, range(1, n + 2));
    QCOMPARE(progress.ends, 1);
    QVERIFY(progress.failures.isEmpty());
    QCOMPARE(timeline, (QStringList{QStringLiteral("processing begins=1 steps=0"),
                                    QStringLiteral("processed steps=%1 ends=0").arg(n + 2)}));
    QCOMPARE(spies.processing.count(), 1);
    QCOMPARE(spies.processed.count(), 1);
    QCOMPARE(spies.cancelled.count(), 0);
}

void TestHitTable::storesManyHits_data()
{
    QTest::addColumn<bool>("native");
    QTest::addColumn<int>("cancelAtStep");

    QTest::newRow("sqlite handle") << true << -1;
    QTest::newRow("sqlite handle, reload at item 100") << true << 102;
    QTest::newRow("QSqlQuery") << false << -1;
}

void TestHitTable::storesManyHits()
{
    // Enough hits to fill many statements' worth of rows, with some left over;
    // texts beyond ASCII among them.
    QFETCH(bool, native);
    QFETCH(int, cancelAtStep);
    HitTable::setNativeAllowed(native);
    QString fasta;
    for (int s = 0; s < 333; ++s) {
        fasta +=
            QStringLiteral(">strain-%1%2 /x\n").arg(s).arg(s % 7 == 0 ? QStringLiteral("-é") : QString());
        for (int k = 0; k <= s % 5; ++k)
            fasta += s % 3 == 0 ? QStringLiteral("MKRNATSLKV") : QStringLiteral("QRNGSAÅKE");
        fasta += QLatin1Char('\n');
    }
    const QString path = m_db->filePath(QStringLiteral("many.fa"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(fasta.toUtf8());
    file.close();

    DataProcess data(path);
    ScriptedProgress progress;
    progress.cancelAtStep = cancelAtStep;
    progress.cancelInBegin = 1;
    progress.answers = {Answer::Reload};
    data.setProgressReporter(&progress);
    QList<SequenceItem *> *items = data.insertData();
    QVERIFY(items);
    const QStringList rows = rowsOfItems(*items);
    QVERIFY2(rows.size() > 900, qPrintable(QString::number(rows.size())));
    QCOMPARE(storedRows(), rows);
    QCOMPARE(progress.begins, cancelAtStep < 0 ? 1 : 2);
}

void TestHitTable::keepsTheTableSchema()
{
    storeQuietly("worked-example-three-strains.fa");
    QSqlQuery query(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = 'tempTable'"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("table"));
    QCOMPARE(query.value(1).toString(),
             QStringLiteral("CREATE TABLE tempTable(id                INTEGER PRIMARY KEY, "
                            "upperItemName     VARCHAR(32)    NOT NULL, indexNo           INTEGER        "
                            "NOT NULL, prefixPos         INTEGER        NOT NULL, suffixPos         INTEGER"
                            "        NOT NULL, tag               VARCHAR(4)     NOT NULL, tagPos           "
                            " INTEGER        NOT NULL, truncation        VARCHAR(64)    NOT NULL)"));
    // No index besides the primary key.
    QVERIFY(!query.next());
}

void TestHitTable::secondFileReplacesFirst()
{
    storeQuietly("shared-peptide-two-windows.fa");
    QCOMPARE(storedRows().size(), 6);

    DataProcess second(fixture("worked-example-three-strains.fa"));
    QVERIFY(second.insertData());
    QCOMPARE(storedRows(), workedExampleRows);
}

void TestHitTable::reloadAfterCancel_data()
{
    QTest::addColumn<int>("cancelAtStep");
    QTest::addColumn<QList<int>>("firstPassValues");

    // The worked example has three items: steps 1 and 2, then 3 to 5 for the items.
    QTest::newRow("cancel before the first item") << 1 << QList<int>{1, 2, 3};
    QTest::newRow("cancel at the first item") << 3 << QList<int>{1, 2, 3};
    QTest::newRow("cancel at the second item") << 4 << QList<int>{1, 2, 3, 4};
    QTest::newRow("cancel at the last item") << 5 << QList<int>{1, 2, 3, 4, 5};
}

void TestHitTable::reloadAfterCancel()
{
    QFETCH(int, cancelAtStep);
    QFETCH(QList<int>, firstPassValues);
    // An earlier file's rows must not survive the reloaded pass.
    storeQuietly("shared-peptide-two-windows.fa");

    DataProcess data(fixture("worked-example-three-strains.fa"));
    ScriptedProgress progress;
    progress.cancelAtStep = cancelAtStep;
    progress.cancelInBegin = 1;
    progress.answers = {Answer::Reload};
    data.setProgressReporter(&progress);
    Signals spies(&data);

    QList<SequenceItem *> *items = data.insertData();
    QVERIFY(items);
    QCOMPARE(items->size(), 3);
    QCOMPARE(storedRows(), workedExampleRows);
    QCOMPARE(progress.confirmedFiles, QStringList{QStringLiteral("worked-example-three-strains.fa")});
    QCOMPARE(progress.begins, 2);
    QCOMPARE(progress.ends, 2);
    QCOMPARE(progress.values, firstPassValues + range(1, 5));
    QCOMPARE(spies.processing.count(), 2);
    QCOMPARE(spies.processed.count(), 1);
    QCOMPARE(spies.cancelled.count(), 0);
}

void TestHitTable::confirmationHoldsNoLock()
{
    // While the cancel confirmation waits for the user, another program in the
    // folder can store its file.
    struct WritingWhileAsked : ScriptedProgress
    {
        QString path;
        bool written = false;
        CancelAnswer confirmCancel(const QString &fileName) override
        {
            {
                QSqlDatabase other =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                other.setDatabaseName(path);
                other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                QSqlQuery query(other);
                written = other.open() && query.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                          query.exec(QStringLiteral("CREATE TABLE otherProgram(x)")) &&
                          query.exec(QStringLiteral("COMMIT"));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            return ScriptedProgress::confirmCancel(fileName);
        }
    };
    WritingWhileAsked progress;
    progress.path = m_dbPath;
    progress.cancelAtStep = 4;
    progress.answers = {Answer::Reload};
    progress.cancelInBegin = 1;

    DataProcess data(fixture("worked-example-three-strains.fa"));
    data.setProgressReporter(&progress);
    QVERIFY(data.insertData());
    QVERIFY(progress.written);
    QCOMPARE(storedRows(), workedExampleRows);
}

void TestHitTable::abandonDropsTable_data()
{
    QTest::addColumn<int>("cancelAtStep");
    QTest::addColumn<bool>("earlierFile");

    QTest::newRow("first item, no table before") << 3 << false;
    QTest::newRow("first item, earlier file stored") << 3 << true;
    QTest::newRow("last item, earlier file stored") << 5 << true;
    QTest::newRow("before the items, earlier file stored") << 2 << true;
}

void TestHitTable::abandonDropsTable()
{
    QFETCH(int, cancelAtStep);
    QFETCH(bool, earlierFile);
    if (earlierFile)
        storeQuietly("shared-peptide-two-windows.fa");

    DataProcess data(fixture("worked-example-three-strains.fa"));
    ScriptedProgress progress;
    progress.cancelAtStep = cancelAtStep;
    progress.answers = {Answer::Abandon};
    data.setProgressReporter(&progress);
    Signals spies(&data);

    QVERIFY(!data.insertData());
    QVERIFY(!tableExists(QStringLiteral("tempTable")));
    QCOMPARE(progress.confirmedFiles.size(), 1);
    QCOMPARE(progress.begins, 1);
    QCOMPARE(progress.ends, 1);
    QVERIFY(progress.failures.isEmpty());
    QCOMPARE(spies.processing.count(), 1);
    QCOMPARE(spies.processed.count(), 0);
    QCOMPARE(spies.cancelled.count(), 1);

    // The next storing creates the table again.
    DataProcess next(fixture("worked-example-three-strains.fa"));
    QVERIFY(next.insertData());
    QCOMPARE(storedRows(), workedExampleRows);
}

void TestHitTable::fileWithoutHits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("items");

    QTest::newRow("items without hits") << fixture("no-hits.fa") << 2;
    QTest::newRow("no entries") << fixture("no-entries.fa") << 0;
}

void TestHitTable::fileWithoutHits()
{
    QFETCH(QString, file);
    QFETCH(int, items);
    storeQuietly("worked-example-three-strains.fa");

    DataProcess data(file);
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    Signals spies(&data);

    QList<SequenceItem *> *list = data.insertData();
    QVERIFY(list);
    QCOMPARE(list->size(), items);
    QVERIFY(tableExists(QStringLiteral("tempTable")));
    QCOMPARE(storedRows(), QStringList());
    QCOMPARE(progress.values, range(1, items + 2));
    QCOMPARE(spies.processing.count(), 1);
    QCOMPARE(spies.processed.count(), 1);
    QCOMPARE(spies.cancelled.count(), 0);
}

void TestHitTable::databaseFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("native");
    QTest::addColumn<QString>("message");

    for (bool native : {true, false}) {
        const char *way = native ? "sqlite handle" : "QSqlQuery";
        QTest::addRow("not a database, %s", way)
            << QStringLiteral("garbage") << native << QStringLiteral("file is not a database");
        QTest::addRow("read-only, %s", way)
            << QStringLiteral("read-only") << native << QStringLiteral("readonly database");
        QTest::addRow("locked, %s", way) << QStringLiteral("locked") << native << QStringLiteral("locked");
    }
}

void TestHitTable::databaseFailure()
{
    QFETCH(QString, kind);
    QFETCH(bool, native);
    QFETCH(QString, message);

    QByteArray garbage;
    QSqlDatabase locker;
    if (kind == u"garbage") {
        closeDefaultDatabase();
        for (int i = 0; i < 512; ++i)
            garbage += "not SQLite";
        QFile file(m_dbPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
        file.close();
        QVERIFY(openDefaultDatabase(m_dbPath));
    } else {
        storeQuietly("worked-example-three-strains.fa");
        if (kind == u"read-only") {
            QVERIFY(openDefaultDatabase(m_dbPath, QStringLiteral("QSQLITE_OPEN_READONLY")));
        } else {
            QVERIFY(openDefaultDatabase(m_dbPath, QStringLiteral("QSQLITE_BUSY_TIMEOUT=20")));
            locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            locker.setDatabaseName(m_dbPath);
            QVERIFY(locker.open());
            QSqlQuery lock(locker);
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
    }
    HitTable::setNativeAllowed(native);

    DataProcess data(fixture("shared-peptide-two-windows.fa"));
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    Signals spies(&data);

    QVERIFY(!data.insertData());
    QCOMPARE(progress.failures.size(), 1);
    QVERIFY2(progress.failures.first().contains(message), qPrintable(progress.failures.first()));
    QCOMPARE(progress.ends, progress.begins);
    QCOMPARE(spies.processed.count(), 0);
    QCOMPARE(spies.cancelled.count(), 1);

    if (locker.isOpen()) {
        QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
        locker.close();
        locker = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }
    if (kind == u"garbage") {
        closeDefaultDatabase();
        QFile file(m_dbPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    } else {
        // What the last complete storing left stays as it was.
        QVERIFY(openDefaultDatabase(m_dbPath));
        QCOMPARE(storedRows(), workedExampleRows);
    }
}

void TestHitTable::failedInsertRollsBack()
{
    // A table left by someone else that refuses one of the rows.
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral(
        "CREATE TABLE tempTable(id INTEGER PRIMARY KEY, upperItemName TEXT NOT NULL CHECK(upperItemName <> "
        "'>s2'), indexNo INTEGER NOT NULL, prefixPos INTEGER NOT NULL, suffixPos INTEGER NOT NULL, tag TEXT "
        "NOT NULL, tagPos INTEGER NOT NULL, truncation TEXT NOT NULL)")));
    QVERIFY(
        query.exec(QStringLiteral("INSERT INTO tempTable VALUES (1, '>old', 1, 0, 5, 'NAT', 2, 'KxNATK')")));

    DataProcess data(fixture("worked-example-three-strains.fa"));
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    Signals spies(&data);

    QVERIFY(!data.insertData());
    QCOMPARE(progress.failures.size(), 1);
    QVERIFY2(progress.failures.first().contains(QLatin1String("CHECK constraint failed")),
             qPrintable(progress.failures.first()));
    QCOMPARE(spies.processed.count(), 0);
    QCOMPARE(spies.cancelled.count(), 1);
    // The emptying and the rows of >s1 are undone.
    QCOMPARE(storedRows(), QStringList{QStringLiteral("1|>old|1|0|5|NAT|2|KxNATK")});
}

QTEST_GUILESS_MAIN(TestHitTable)
#include "tst_hittable.moc"
