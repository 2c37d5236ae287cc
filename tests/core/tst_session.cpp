#include "AnalysisJobs.h"
#include "DataProcess.h"
#include "ResultAggregation.h"
#include "ResultRows.h"
#include "ResultTable.h"
#include "RowTrigger.h"
#include "ScriptedProgress.h"
#include "SessionWait.h"
#include "TableText.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <memory>

using Rows = QVector<QStringList>;
using Answer = ProgressReporter::CancelAnswer;
using CancelBy = ScriptedProgress::CancelBy;

namespace {

constexpr int waitLimit = 30000;

QByteArray savedText(const char *base, TableKind kind)
{
    return fileBytes(fixture(base) + (kind == TableKind::Detail ? ".detail.txt" : ".summary.txt"));
}

// What one aggregation gave.
struct AggregateRun
{
    bool started = false; // ResultAggregation::make() gave a job
    bool ended = false;   // the job told its end
    bool stopped = false;
    std::shared_ptr<const ResultTable> table;
};

// Starts an aggregation as a result window does, listens to the job and waits for
// its end. With listenLate, the worker has ended before anyone listens.
AggregateRun aggregateAndWait(DataProcess &data, TableKind kind, ProgressReporter *reporter,
                              bool listenLate = false)
{
    AggregateRun run;
    QObject context;
    AggregateJob *job = ResultAggregation::make(data.hits(), kind, reporter, &context);
    if (!job)
        return run;
    run.started = true;
    job->start();
    if (listenLate)
        job->wait();
    QObject::connect(job, &Job::succeeded, &context, [&run, job] {
        run.table = job->table();
        run.ended = true;
    });
    QObject::connect(job, &Job::stopped, &context, [&run] {
        run.stopped = true;
        run.ended = true;
    });
    // run.ended tells whether the end came in time.
    static_cast<void>(QTest::qWaitFor([&run] { return run.ended; }, waitLimit));
    return run;
}

QByteArray textOf(const AggregateRun &run)
{
    return run.table ? TableText::utf8(*run.table) : QByteArray("(no table)");
}

// The rows that grouping and list statements give, run by the database itself on
// the table as stored: rows by site, then window, then peptide; a detail row lists
// the names that carry its peptide at its site, a summary row the peptides at its
// site, each once and in file order.
Rows rowsByStatements(TableKind kind, int itemCount)
{
    Rows rows;
    QSqlQuery groups;
    groups.setForwardOnly(true);
    const bool ran = groups.exec(
        kind == TableKind::Detail
            ? QStringLiteral(
                  "SELECT COUNT(id) AS nums, prefixPos, suffixPos, truncation, tagPos FROM tempTable "
                  "GROUP BY prefixPos, suffixPos, truncation, tagPos "
                  "ORDER BY tagPos, prefixPos, suffixPos, truncation")
            : QStringLiteral(
                  "SELECT COUNT(id) AS nums, tagPos FROM tempTable GROUP BY tagPos ORDER BY tagPos"));
    if (!ran)
        return {QStringList{groups.lastError().text()}};
    while (groups.next()) {
        const int nums = groups.value(0).toInt();
        const QString percent = QString::number(double(nums) / itemCount * 100, 'g', 6) + QLatin1Char('(') +
                                QString::number(nums) + QLatin1Char(')');
        QSqlQuery list;
        list.setForwardOnly(true);
        QStringList row{QString::number(rows.size() + 1)};
        if (kind == TableKind::Detail) {
            const QString t = groups.value(3).toString();
            const int tagPos = groups.value(4).toInt();
            row << QString::number(tagPos + 1)
                << QStringLiteral("%1-%2").arg(groups.value(1).toInt() + 1).arg(groups.value(2).toInt() + 1)
                << percent
                << QLatin1Char('(') + t.left(1) + QLatin1Char(')') + t.mid(1, t.size() - 2) +
                       QLatin1Char('(') + t.right(1) + QLatin1Char(')');
            list.prepare(
                QStringLiteral("SELECT DISTINCT upperItemName FROM tempTable WHERE truncation = ? AND "
                               "tagPos = ? ORDER BY id"));
            list.addBindValue(t);
            list.addBindValue(tagPos);
        } else {
            row << QString::number(groups.value(1).toInt() + 1) << percent;
            list.prepare(
                QStringLiteral("SELECT DISTINCT truncation FROM tempTable WHERE tagPos = ? ORDER BY id"));
            list.addBindValue(groups.value(1).toInt());
        }
        if (!list.exec())
            return {QStringList{list.lastError().text()}};
        QString entries;
        while (list.next())
            entries += list.value(0).toString() + QLatin1Char('\n');
        rows << (row << entries);
    }
    return rows;
}

// A file of strains built from a few residues, so that sites, peptides and names
// repeat often; names and residues include quotes, percent signs and letters
// beyond ASCII.
QByteArray randomFasta(quint32 seed, int strains)
{
    QRandomGenerator random(seed);
    const QStringList residues = {"N", "N", "N", "S", "T", "T",  "K", "R",
                                  "A", "G", "P", "a", "é", "Ａ", "'", "中"};
    const QStringList names = {">alpha", ">beta",  ">it's",  ">%1 strain",
                               ">Ｘ",    ">gamma", ">delta", ">alpha2"};
    QString text;
    for (int s = 0; s < strains; ++s) {
        text += names.at(random.bounded(int(names.size()))) + QStringLiteral(" /note\n");
        const int length = 10 + random.bounded(40);
        for (int i = 0; i < length; ++i)
            text += residues.at(random.bounded(int(residues.size())));
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

// The steps of an aggregation display: 0 before the work, then rising to 100.
QString aggregationStepsFault(const QList<int> &values)
{
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    if (values.isEmpty() || values.first() != 0 || values.last() != 100)
        return QStringLiteral("not from 0 to 100: ") + texts.join(QLatin1Char(','));
    for (qsizetype i = 1; i < values.size(); ++i) {
        if (values.at(i) < values.at(i - 1) || values.at(i) > 100)
            return QStringLiteral("not rising: ") + texts.join(QLatin1Char(','));
    }
    return QString();
}

// Holds the storing once it has written the row with the given id, until the test
// lets it go on: a TEMP trigger of the storing's connection calls back into the test
// on the worker thread. Needs tempTable; made before the session, so that it goes
// after the session's job.
class HoldMidway
{
public:
    explicit HoldMidway(int rowId) : m_rowId(rowId) {}
    ~HoldMidway()
    {
        release();
        removeRowTrigger("holdStoring");
    }

    bool install() { return installRowTrigger("holdStoring", m_rowId, this, &hold); }
    bool reached() const { return m_reached; }
    void release() { m_released = true; }

private:
    static void hold(sqlite3_context *context, int, sqlite3_value **)
    {
        auto *self = static_cast<HoldMidway *>(sqlite3_user_data(context));
        self->m_reached = true;
        // Bounded, so that a broken test cannot hang the worker for ever.
        QDeadlineTimer deadline(waitLimit);
        while (!self->m_released && !deadline.hasExpired())
            QThread::usleep(100);
        sqlite3_result_null(context);
    }

    int m_rowId;
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_released{false};
};

QByteArray manyHitsFasta()
{
    QByteArray text;
    for (int s = 0; s < 400; ++s)
        text += ">strain-" + QByteArray::number(s) + "\nMKRNATSLKVQRNGSAKEMKRNATSLKV\n";
    return text;
}

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aggregatesTheFile_data();
    void aggregatesTheFile();
    void matchesTheGroupingStatements_data();
    void matchesTheGroupingStatements();
    void cancel_data();
    void cancel();
    void nothingToAggregateBeforeReading();
    void twoSessionsInOneFolder();
    void aggregationNeedsNoDatabase_data();
    void aggregationNeedsNoDatabase();
    void aggregationOutlivesItsSession_data();
    void aggregationOutlivesItsSession();
    void closedWindowHearsNothing();
    void destroyedWhileStoring_data();
    void destroyedWhileStoring();

private:
    std::unique_ptr<TemporaryDatabase> m_db;
};

void TestSession::init()
{
    m_db = std::make_unique<TemporaryDatabase>();
    QVERIFY(m_db->isOpen());
}

void TestSession::cleanup()
{
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    m_db.reset();
}

void TestSession::aggregatesTheFile_data()
{
    QTest::addColumn<TableKind>("kind");
    QTest::addColumn<bool>("listenLate");

    QTest::newRow("detail") << TableKind::Detail << false;
    QTest::newRow("summary") << TableKind::Summary << false;
    // A tiny table is done before aggregate() has returned, as a window sees it.
    QTest::newRow("detail, worker ended before anyone listens") << TableKind::Detail << true;
    QTest::newRow("summary, worker ended before anyone listens") << TableKind::Summary << true;
}

void TestSession::aggregatesTheFile()
{
    QFETCH(TableKind, kind);
    QFETCH(bool, listenLate);
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(readInto(data));
    QVERIFY(storeInto(data));

    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    QSignalSpy processing(&data, &DataProcess::processing);
    QSignalSpy processed(&data, &DataProcess::processed);
    QSignalSpy cancelled(&data, &DataProcess::processCancel);

    const AggregateRun run = aggregateAndWait(data, kind, &progress, listenLate);
    QVERIFY(run.started);
    QVERIFY(run.ended);
    QVERIFY(!run.stopped);
    QCOMPARE(textOf(run), savedText("worked-example-three-strains", kind));

    QCOMPARE(progress.labels, QStringList{QStringLiteral("Process Data...")});
    QCOMPARE(progress.maximums, QList<int>{100});
    QCOMPARE(progress.modalities, QList<ProgressReporter::Modality>{ProgressReporter::Modality::Window});
    const QString fault = aggregationStepsFault(progress.values);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(progress.ends, 1);
    QVERIFY(progress.failures.isEmpty());
    QVERIFY(progress.confirmedFiles.isEmpty());
    QCOMPARE(processing.count(), 0);
    QCOMPARE(processed.count(), 0);
    QCOMPARE(cancelled.count(), 0);
}

void TestSession::matchesTheGroupingStatements_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestSession::matchesTheGroupingStatements()
{
    QFETCH(quint32, seed);
    const QString path = m_db->filePath(QStringLiteral("random.fa"));
    QVERIFY(writeFile(path, randomFasta(seed, 400)));
    DataProcess data(path);
    QVERIFY(readInto(data));
    QVERIFY(storeInto(data));
    const int n = data.itemCount();

    for (TableKind kind : {TableKind::Detail, TableKind::Summary}) {
        const Rows expected = rowsByStatements(kind, n);
        // Enough rows that order within a site and shared lists are exercised.
        QVERIFY2(expected.size() > (kind == TableKind::Detail ? 100 : 10),
                 qPrintable(QString::number(expected.size())));
        ScriptedProgress progress;
        const AggregateRun run = aggregateAndWait(data, kind, &progress);
        QVERIFY(run.table);
        QCOMPARE(rowsOf(*run.table), expected);
        // The same table as the batch command makes of the same hits.
        const std::optional<ResultTable> direct = ResultTable::aggregate(data.hits(), kind);
        QVERIFY(direct);
        QCOMPARE(textOf(run), TableText::utf8(*direct));
    }
}

void TestSession::cancel_data()
{
    QTest::addColumn<TableKind>("kind");
    QTest::addColumn<CancelBy>("cancelBy");

    QTest::newRow("detail") << TableKind::Detail << CancelBy::StepAnswer;
    QTest::newRow("summary") << TableKind::Summary << CancelBy::StepAnswer;
    QTest::newRow("detail, button") << TableKind::Detail << CancelBy::Button;
    QTest::newRow("summary, button") << TableKind::Summary << CancelBy::Button;
}

void TestSession::cancel()
{
    QFETCH(TableKind, kind);
    QFETCH(CancelBy, cancelBy);
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(readInto(data));
    QVERIFY(storeInto(data));

    // The first step comes before the work starts: a cancel there always stops it.
    ScriptedProgress progress;
    progress.cancelAtStep = 1;
    progress.cancelBy = cancelBy;
    QSignalSpy cancelled(&data, &DataProcess::processCancel);
    const AggregateRun run = aggregateAndWait(data, kind, &progress);
    QVERIFY(run.ended);
    QVERIFY(run.stopped);
    QVERIFY(!run.table);
    // A cancelled aggregation is no cancel of the storing.
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(progress.ends, 1);
    QVERIFY(progress.failures.isEmpty());
    QVERIFY(progress.confirmedFiles.isEmpty());
    QVERIFY(data.isStored());

    // The next aggregation gives the whole table.
    progress.cancelAtStep = -1;
    const AggregateRun again = aggregateAndWait(data, kind, &progress);
    QCOMPARE(textOf(again), savedText("worked-example-three-strains", kind));
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(progress.ends, 2);
}

void TestSession::nothingToAggregateBeforeReading()
{
    DataProcess data(fixture("worked-example-three-strains.fa"));
    ScriptedProgress progress;
    QObject context;
    QCOMPARE(ResultAggregation::make(data.hits(), TableKind::Detail, &progress, &context), nullptr);
    QCOMPARE(progress.begins, 0);
}

void TestSession::twoSessionsInOneFolder()
{
    // Two programs started in one folder share temp.dat; each aggregates its own
    // file, whichever stored last.
    DataProcess first(fixture("worked-example-three-strains.fa"));
    QVERIFY(readInto(first));
    QVERIFY(storeInto(first));
    DataProcess second(fixture("shared-peptide-two-windows.fa"));
    QVERIFY(readInto(second));
    QVERIFY(storeInto(second));
    const QStringList secondRows = storedRows();
    QCOMPARE(secondRows.size(), 6);

    ScriptedProgress progress;
    QCOMPARE(textOf(aggregateAndWait(first, TableKind::Summary, &progress)),
             savedText("worked-example-three-strains", TableKind::Summary));
    const std::optional<ResultTable> secondDetail = ResultTable::aggregate(second.hits(), TableKind::Detail);
    QCOMPARE(textOf(aggregateAndWait(second, TableKind::Detail, &progress)), TableText::utf8(*secondDetail));
    QCOMPARE(textOf(aggregateAndWait(first, TableKind::Detail, &progress)),
             savedText("worked-example-three-strains", TableKind::Detail));
    // Aggregating leaves the table alone.
    QCOMPARE(storedRows(), secondRows);
    QVERIFY(progress.failures.isEmpty());

    // A third abandons its storing and drops the table: the first still shows its
    // own file.
    DataProcess third(fixture("no-hits.fa"));
    QVERIFY(readInto(third));
    ScriptedProgress abandon;
    abandon.cancelAtStep = 1;
    abandon.answers = {Answer::Abandon};
    third.setProgressReporter(&abandon);
    QVERIFY(!storeInto(third));
    QVERIFY(!tableExists(QStringLiteral("tempTable")));
    QCOMPARE(textOf(aggregateAndWait(first, TableKind::Summary, &progress)),
             savedText("worked-example-three-strains", TableKind::Summary));
}

void TestSession::aggregationNeedsNoDatabase_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("temp.dat emptied") << "emptied";
    QTest::newRow("temp.dat overwritten with garbage") << "garbage";
    QTest::newRow("tempTable dropped") << "dropped";
    QTest::newRow("connection closed") << "closed";
}

void TestSession::aggregationNeedsNoDatabase()
{
    QFETCH(QString, fault);
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(readInto(data));
    QVERIFY(storeInto(data));

    if (fault == u"emptied") {
        QFile file(m_db->path());
        QVERIFY(file.resize(0));
    } else if (fault == u"garbage") {
        QVERIFY(writeFile(m_db->path(), QByteArray(4096, 'x')));
    } else if (fault == u"dropped") {
        QSqlQuery drop;
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE tempTable")));
    } else {
        closeDefaultDatabase();
    }

    ScriptedProgress progress;
    QSignalSpy cancelled(&data, &DataProcess::processCancel);
    for (TableKind kind : {TableKind::Detail, TableKind::Summary})
        QCOMPARE(textOf(aggregateAndWait(data, kind, &progress)),
                 savedText("worked-example-three-strains", kind));
    QVERIFY(progress.failures.isEmpty());
    QCOMPARE(cancelled.count(), 0);
}

void TestSession::aggregationOutlivesItsSession_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("runs to its end") << false;
    QTest::newRow("cancelled at once") << true;
}

void TestSession::aggregationOutlivesItsSession()
{
    // The window may lose its file (another one is opened) while a table is made:
    // the job keeps the hits it works on.
    QFETCH(bool, cancel);
    auto data = std::make_unique<DataProcess>(fixture("worked-example-three-strains.fa"));
    QVERIFY(readInto(*data));
    ScriptedProgress progress;
    progress.cancelAtStep = cancel ? 1 : -1;
    QObject context;
    AggregateJob *job = ResultAggregation::make(data->hits(), TableKind::Detail, &progress, &context);
    QVERIFY(job);
    job->start();
    data.reset();

    AggregateRun run;
    connect(job, &Job::succeeded, &context, [&run, job] {
        run.table = job->table();
        run.ended = true;
    });
    connect(job, &Job::stopped, &context, [&run] {
        run.stopped = true;
        run.ended = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(run.ended, waitLimit);
    QCOMPARE(run.stopped, cancel);
    QCOMPARE(textOf(run), cancel ? QByteArray("(no table)")
                                 : savedText("worked-example-three-strains", TableKind::Detail));
    QCOMPARE(progress.ends, 1);
}

void TestSession::closedWindowHearsNothing()
{
    // A result window closed while it aggregates is gone: its reporter is not called
    // any more, and the job ends alone.
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(readInto(data));
    ScriptedProgress progress;
    auto context = std::make_unique<QObject>();
    QPointer<AggregateJob> job =
        ResultAggregation::make(data.hits(), TableKind::Summary, &progress, context.get());
    QVERIFY(job);
    job->start();
    const QList<int> before = progress.values;
    context.reset();
    job->wait();
    // The job's end and its deletion are delivered.
    QTRY_VERIFY_WITH_TIMEOUT(job.isNull(), waitLimit);
    QCOMPARE(progress.values, before);
    QCOMPARE(progress.ends, 0);
}

void TestSession::destroyedWhileStoring_data()
{
    QTest::addColumn<bool>("midway");
    // A stop asked for at step 1 is certain to stop the storing before it commits.
    QTest::newRow("stop asked before the first strain") << false;
    // Midway the storing may still win the race to its commit.
    QTest::newRow("destroyed after 64 rows") << true;
}

void TestSession::destroyedWhileStoring()
{
    QFETCH(bool, midway);
    {
        DataProcess earlier(fixture("worked-example-three-strains.fa"));
        QVERIFY(readInto(earlier));
        QVERIFY(storeInto(earlier));
    }
    const QStringList earlierRows = storedRows();
    const QString path = m_db->filePath(QStringLiteral("many.fa"));
    QVERIFY(writeFile(path, manyHitsFasta()));

    ScriptedProgress progress;
    progress.cancelAtStep = midway ? -1 : 1;
    HoldMidway hold(64);
    if (midway)
        QVERIFY(hold.install());
    auto data = std::make_unique<DataProcess>(path);
    // Should the test end early: the storing is let go before the session waits for it.
    const auto letGo = qScopeGuard([&hold] { hold.release(); });
    QVERIFY(readInto(*data));
    data->setProgressReporter(&progress);
    data->insertData();
    QVERIFY(data->isBusy());
    if (midway) {
        QTRY_VERIFY_WITH_TIMEOUT(hold.reached(), waitLimit);
        hold.release();
    }
    data.reset();

    // The job has ended: no transaction is open on the connection and no lock is
    // held on the file.
    sqlite3 *db = storeHandle();
    QVERIFY(db);
    QCOMPARE(sqlite3_get_autocommit(db), 1);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(m_db->path());
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        QSqlQuery query(other);
        QVERIFY(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(query.exec(QStringLiteral("ROLLBACK")));
    }
    // Never half a table: the earlier file's rows, or (midway only) the whole new one.
    const QStringList rows = storedRows();
    if (rows != earlierRows) {
        QVERIFY(midway);
        QCOMPARE(rows.size(), 400 * 3);
    }
    // Whatever the job still tells goes nowhere.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(progress.confirmedFiles.isEmpty());
    QVERIFY(progress.failures.isEmpty());
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
