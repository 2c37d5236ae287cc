#include "DataProcess.h"
#include "FileScan.h"
#include "HitTableWriter.h"
#include "RawDatabase.h"
#include "ScriptedProgress.h"
#include "SessionWait.h"
#include "StoreLease.h"
#include "StoringPipe.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "WorkControl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using Start = StoringPipe::Start;
using Outcome = StoringPipe::Outcome;
using Answer = ProgressReporter::CancelAnswer;

namespace {

// Strains enough for several batches of the reading (8,192 records each), more
// than the pipe queues: the reading waits for the storing now and then. Every
// fourth strain has no hit.
QByteArray manyBatchesFasta()
{
    static const char *const sequences[] = {"MKRNATSLKVQRNGSAKE", "MKVLAAGGTTPP", "AKNESTRNVTLNCSNGSA",
                                            "NNSTKANGTW"};
    QByteArray text;
    for (int s = 0; s < 50000; ++s)
        text += ">gen-" + QByteArray::number(s) + "\n" + sequences[s % 4] + "\n";
    return text;
}

// The storing's control: a stop that any thread may ask for, and the progress heard.
class StoringControl : public WorkControl
{
public:
    void progress(qint64 done, qint64 total) override { reports.emplace_back(done, total); }
    bool stopRequested() const override { return stop; }

    std::atomic<bool> stop{false};
    std::vector<std::pair<qint64, qint64>> reports; // the storing thread's until joined
};

// Stores through the pipe on a thread of its own, as the window's storing job does.
class StoringThread
{
public:
    StoringThread(StoringPipe &pipe, sqlite3 *db)
        : m_thread([this, &pipe, db] { outcome = pipe.store(db, control); })
    {
    }
    ~StoringThread() { join(); }
    StoringThread(const StoringThread &) = delete;
    StoringThread &operator=(const StoringThread &) = delete;
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    StoringControl control;
    Outcome outcome = Outcome::Failed;

private:
    std::thread m_thread;
};

// Hands the batches on to the pipe and asks the storing to stop after the second,
// while the reading goes on.
class StopAfterSecondBatch : public HitSink
{
public:
    StopAfterSecondBatch(std::shared_ptr<StoringPipe> pipe, std::atomic<bool> *stop)
        : m_pipe(std::move(pipe)), m_stop(stop)
    {
    }
    void strainsAdded(const HitSet &set, int first, int end, bool last) override
    {
        m_pipe->strainsAdded(set, first, end, last);
        if (++m_batches == 2)
            *m_stop = true;
    }

private:
    std::shared_ptr<StoringPipe> m_pipe;
    std::atomic<bool> *m_stop;
    int m_batches = 0;
};

FileScan readWith(const QString &file, std::shared_ptr<HitSink> sink)
{
    ScanSettings settings;
    settings.keepSites = true;
    settings.sink = std::move(sink);
    return FileScan::run(file, settings, nullptr);
}

// tempTable as the plain storing writes the set, strain by strain.
QStringList plainRows(const HitSet &hits, const QString &path)
{
    RawConnection connection(path);
    HitTableWriter writer(connection.db);
    if (!writer.begin())
        return {writer.errorText()};
    for (int strain = 0; strain < hits.strainCount(); ++strain) {
        if (!writer.writeStrain(hits, strain))
            return {writer.errorText()};
    }
    if (!writer.commit())
        return {writer.errorText()};
    return tempTableRows(path);
}

} // namespace

class TestStoringPipe : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sameRowsAsPlainStoring_data();
    void sameRowsAsPlainStoring();
    void rollsBackLeavingOldRows_data();
    void rollsBackLeavingOldRows();

    void windowStoresWhileReading();
    void cancelWhileWaiting_data();
    void cancelWhileWaiting();
    void destroyedBeforeStoring();
    void failureToldWhenStoring();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }
    QString manyBatchesFile();

    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestStoringPipe::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestStoringPipe::cleanup()
{
    m_folder.reset();
}

QString TestStoringPipe::manyBatchesFile()
{
    const QString file = path(QStringLiteral("many-batches.fa"));
    return writeFile(file, manyBatchesFasta()) ? file : QString();
}

void TestStoringPipe::sameRowsAsPlainStoring_data()
{
    QTest::addColumn<QString>("file"); // empty: the generated file of many batches
    QTest::addColumn<Start>("start");
    QTest::addColumn<bool>("declined");

    QTest::newRow("worked example") << fixture("worked-example-three-strains.fa") << Start::AtOnce << false;
    QTest::newRow("mixed headers") << fixture("hits-mixed-headers.fa") << Start::AtOnce << false;
    QTest::newRow("no hits at all") << fixture("no-hits.fa") << Start::AtOnce << false;
    QTest::newRow("no entries") << fixture("no-entries.fa") << Start::AtOnce << false;
    // A strain without hits among others, non-ASCII text, the last line unended.
    QTest::newRow("last line unended") << fixture("hits-last-line-unended.fa") << Start::AtOnce << false;
    QTest::newRow("many batches") << QString() << Start::AtOnce << false;
    QTest::newRow("many batches, stored if the reading goes on")
        << QString() << Start::WhenReadingGoesOn << false;
    // Read in one batch: nothing overlaps, the window stores it afterwards.
    QTest::newRow("one batch, stored if the reading goes on")
        << fixture("worked-example-three-strains.fa") << Start::WhenReadingGoesOn << true;
}

void TestStoringPipe::sameRowsAsPlainStoring()
{
    QFETCH(QString, file);
    QFETCH(Start, start);
    QFETCH(bool, declined);
    if (file.isEmpty())
        file = manyBatchesFile();
    QVERIFY(!file.isEmpty());

    // Over an earlier file's rows, which a declined pipe leaves alone.
    const FileScan earlier =
        FileScan::run(fixture("shared-peptide-two-windows.fa"), ScanRules(), nullptr, false);
    const QString piped = path(QStringLiteral("piped.dat"));
    const QStringList earlierRows = plainRows(*earlier.hits, piped);
    QCOMPARE(earlierRows.size(), 6);

    RawConnection connection(piped);
    QVERIFY(connection.db);
    const auto pipe = std::make_shared<StoringPipe>(start);
    StoringThread storing(*pipe, connection.db);
    const FileScan scan = readWith(file, pipe);
    QCOMPARE(scan.status, FileScan::Status::Done);
    QCOMPARE(pipe->declined(), declined);
    const int strains = scan.hits->strainCount();
    pipe->finish(strains);
    storing.join();

    QCOMPARE(sqlite3_get_autocommit(connection.db), 1);
    if (declined) {
        QCOMPARE(storing.outcome, Outcome::Stopped);
        QCOMPARE(tempTableRows(piped), earlierRows);
        return;
    }
    QCOMPARE(storing.outcome, Outcome::Committed);
    const QStringList expected = plainRows(*scan.hits, path(QStringLiteral("plain.dat")));
    QCOMPARE(expected.size(), scan.hits->hitCount());
    QCOMPARE(tempTableRows(piped), expected);
    // Progress rises to all strains, told once committed.
    QVERIFY(!storing.control.reports.empty());
    QCOMPARE(storing.control.reports.back(), (std::pair<qint64, qint64>(strains, strains)));
    for (size_t r = 0; r + 1 < storing.control.reports.size(); ++r)
        QVERIFY(storing.control.reports[r].first < storing.control.reports[r + 1].first);
}

void TestStoringPipe::rollsBackLeavingOldRows_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Outcome>("outcome");

    QTest::newRow("abandoned once read") << "abandon" << Outcome::Stopped;
    QTest::newRow("stopped once read") << "stop" << Outcome::Stopped;
    QTest::newRow("stopped while reading") << "stop while reading" << Outcome::Stopped;
    QTest::newRow("read-only, rows asked for") << "read-only" << Outcome::Failed;
    // The failure is told only when the rows are asked for.
    QTest::newRow("read-only, abandoned") << "read-only, abandon" << Outcome::Stopped;
}

void TestStoringPipe::rollsBackLeavingOldRows()
{
    QFETCH(QString, how);
    QFETCH(Outcome, outcome);
    const QString db = path(QStringLiteral("old.dat"));
    const FileScan worked =
        FileScan::run(fixture("worked-example-three-strains.fa"), ScanRules(), nullptr, false);
    const QStringList oldRows = plainRows(*worked.hits, db);
    QCOMPARE(oldRows.size(), 4);
    const QString file = manyBatchesFile();
    QVERIFY(!file.isEmpty());

    RawConnection connection(db);
    QVERIFY(connection.db);
    if (how.startsWith(u"read-only"))
        QVERIFY(connection.exec("PRAGMA query_only = 1;"));
    const auto pipe = std::make_shared<StoringPipe>();
    StoringThread storing(*pipe, connection.db);
    std::shared_ptr<HitSink> sink = pipe;
    if (how == u"stop while reading")
        sink = std::make_shared<StopAfterSecondBatch>(pipe, &storing.control.stop);
    // The reading ends whatever became of the storing.
    const FileScan scan = readWith(file, sink);
    QCOMPARE(scan.status, FileScan::Status::Done);
    if (how == u"stop")
        storing.control.stop = true;
    if (how.endsWith(u"abandon"))
        pipe->abandon();
    else
        pipe->finish(scan.hits->strainCount());
    storing.join();

    QCOMPARE(storing.outcome, outcome);
    if (outcome == Outcome::Failed)
        QVERIFY2(pipe->errorText().contains(QLatin1String("readonly database")),
                 qPrintable(pipe->errorText()));
    QCOMPARE(sqlite3_get_autocommit(connection.db), 1);
    QVERIFY(connection.exec("PRAGMA query_only = 0;"));
    QCOMPARE(tempTableRows(db), oldRows);
}

void TestStoringPipe::windowStoresWhileReading()
{
    TemporaryDatabase database;
    QVERIFY(database.isOpen());
    const QString file = manyBatchesFile();
    QVERIFY(!file.isEmpty());
    DataProcess data(file);
    QVERIFY(readInto(data));
    // The storing holds the store from the reading until it commits.
    QVERIFY(!StoreLease::take(HitStore::working()));
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    QVERIFY(storeInto(data));
    QVERIFY(StoreLease::take(HitStore::working()));

    const int n = data.itemCount();
    QCOMPARE(n, 50000);
    QCOMPARE(storedRows(), plainRows(*data.hits(), path(QStringLiteral("plain.dat"))));
    // The display starts, rises with what was still queued and ends once committed.
    QVERIFY(progress.values.size() >= 3);
    QCOMPARE(progress.values.mid(0, 2), (QList<int>{1, 2}));
    QCOMPARE(progress.values.last(), n + 2);
    for (qsizetype i = 1; i < progress.values.size(); ++i)
        QVERIFY(progress.values.at(i - 1) < progress.values.at(i));
    QCOMPARE(progress.maximums, QList<int>{n + 2});
    QVERIFY(progress.failures.isEmpty());
    QVERIFY(progress.confirmedFiles.isEmpty());
    QVERIFY(data.isStored());
    QVERIFY(!data.isBusy());
}

void TestStoringPipe::cancelWhileWaiting_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("reload") << Answer::Reload;
    QTest::newRow("abandon") << Answer::Abandon;
}

void TestStoringPipe::cancelWhileWaiting()
{
    QFETCH(Answer, answer);
    TemporaryDatabase database;
    QVERIFY(database.isOpen());
    const QString file = manyBatchesFile();
    QVERIFY(!file.isEmpty());
    DataProcess data(file);
    QVERIFY(readInto(data));
    ScriptedProgress progress;
    progress.cancelAtStep = 1;
    progress.cancelInBegin = 1;
    progress.answers = {answer};
    data.setProgressReporter(&progress);
    QSignalSpy processed(&data, &DataProcess::processed);
    QSignalSpy cancelled(&data, &DataProcess::processCancel);
    data.insertData();
    QVERIFY(QTest::qWaitFor([&] { return processed.count() + cancelled.count() > 0; }, 30000));

    QCOMPARE(progress.confirmedFiles, QStringList{QStringLiteral("many-batches.fa")});
    QVERIFY(progress.failures.isEmpty());
    QCOMPARE(progress.ends, progress.begins);
    if (answer == Answer::Reload) {
        // Stored again from the hit set, after the stop rolled back.
        QCOMPARE(processed.count(), 1);
        QCOMPARE(progress.begins, 2);
        QCOMPARE(storedRows(), plainRows(*data.hits(), path(QStringLiteral("plain.dat"))));
    } else {
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!tableExists(QStringLiteral("tempTable")));
    }
}

void TestStoringPipe::destroyedBeforeStoring()
{
    TemporaryDatabase database;
    QVERIFY(database.isOpen());
    {
        DataProcess earlier(fixture("worked-example-three-strains.fa"));
        QVERIFY(readInto(earlier));
        QVERIFY(storeInto(earlier));
    }
    const QStringList earlierRows = storedRows();
    QCOMPARE(earlierRows.size(), 4);
    const QString file = manyBatchesFile();
    QVERIFY(!file.isEmpty());
    {
        // Destroyed once read, as the window drops a file it refuses, and while reading.
        DataProcess read(file);
        QVERIFY(readInto(read));
        DataProcess reading(file);
        QSignalSpy progressed(&reading, &DataProcess::readProgressed);
        reading.read();
        QVERIFY(progressed.wait(30000));
    }
    QCOMPARE(sqlite3_get_autocommit(storeHandle()), 1);
    QVERIFY(StoreLease::take(HitStore::working()));
    QCOMPARE(storedRows(), earlierRows);
}

void TestStoringPipe::failureToldWhenStoring()
{
    TemporaryDatabase database;
    QVERIFY(database.isOpen());
    const QString file = manyBatchesFile();
    QVERIFY(!file.isEmpty());
    QVERIFY(sqlite3_exec(storeHandle(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr) == SQLITE_OK);
    DataProcess data(file);
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    QVERIFY(readInto(data));
    QVERIFY(progress.failures.isEmpty());
    QSignalSpy cancelled(&data, &DataProcess::processCancel);
    QVERIFY(!storeInto(data));
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(progress.failures.size(), 1);
    QVERIFY2(progress.failures.first().contains(QLatin1String("readonly database")),
             qPrintable(progress.failures.first()));
    QVERIFY(progress.confirmedFiles.isEmpty());
    QVERIFY(!data.isStored());
    QCOMPARE(sqlite3_get_autocommit(storeHandle()), 1);
    QVERIFY(sqlite3_exec(storeHandle(), "PRAGMA query_only = 0", nullptr, nullptr, nullptr) == SQLITE_OK);
}

QTEST_GUILESS_MAIN(TestStoringPipe)
#include "tst_storingpipe.moc"
