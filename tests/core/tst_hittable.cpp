/*
 * Tests the storing of sequon hits into the SQLite table tempTable in two ways: through
 * DataProcess, which reads a FASTA file and stores its hits while a progress reporter watches, and
 * directly through HitTableWriter on a raw sqlite3 handle. Each test gets a fresh temporary
 * database from init(). It writes or picks a FASTA file, reads it with readInto, and attaches a
 * ScriptedProgress that records labels, steps and answers and can cancel at a chosen step. It then
 * calls insertData() and waits on the spied signals. Expected rows are literal lists or
 * SequonReference results on the same strains, compared with storedRows() as
 * id|name|indexNo|prefixPos|suffixPos|tag|tagPos|truncation texts. Cancel, reload, abandon and
 * database faults are each checked for signal counts, matching progress begins and ends, and the
 * file and transaction state left behind.
 */
#include "DataProcess.h"
#include "FileScan.h"
#include "HitSet.h"
#include "HitTableWriter.h"
#include "RawDatabase.h"
#include "RowTrigger.h"
#include "ScriptedProgress.h"
#include "SequonReference.h"
#include "SessionWait.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using Answer = ProgressReporter::CancelAnswer;
using CancelBy = ScriptedProgress::CancelBy;

namespace {

// Milliseconds, the unit both QTest::qWaitFor and QSignalSpy::wait take; a storing that has not
// ended after 30 seconds fails the wait.
constexpr int waitLimit = 30000;

// Fields follow the layout referenceRows builds. The tag is the three characters of the truncation
// at tagPos − prefixPos: in row 3, 14 − 11 = 3 picks NET from RLLNETYKA. Strain >s2 has two hits,
// so its indexNo runs 1, 2 while the id keeps counting.
const QStringList workedExampleRows = {
    QStringLiteral("1|>s1|1|3|11|NGS|6|KAANGSTARL"),
    QStringLiteral("2|>s2|1|3|11|NGS|6|KAANGSTARL"),
    QStringLiteral("3|>s2|2|11|18|NET|14|RLLNETYKA"),
    QStringLiteral("4|>s3|1|2|11|NGS|6|RQAANGSTARL"),
};

// One strain of a file a test writes: its name as stored, and its sequence.
struct Strain
{
    QString name;
    QString sequence;
};

// Each strain becomes a header line of its name followed by " /note", then the whole sequence on
// one line; {">s1", "KA"} gives ">s1 /note\nKA\n". The tests compare stored rows with
// referenceRows, which uses the bare name, so the stored name is expected to be the header without
// " /note".
QByteArray fastaOf(const QList<Strain> &strains)
{
    QString text;
    for (const Strain &strain : strains)
        text += strain.name + QStringLiteral(" /note\n") + strain.sequence + QLatin1Char('\n');
    return text.toUtf8();
}

// The rows that the reference search finds in the strains: ids count all rows from 1.
QStringList referenceRows(const QList<Strain> &strains)
{
    QStringList rows;
    for (const Strain &strain : strains) {
        for (const SequonReference::Hit &hit : SequonReference::hits(strain.sequence)) {
            // rows.size() + 1 is taken before appending, so two hits in the first strain get ids 1
            // and 2 and the next strain's first hit gets 3; hit.indexNo comes from the reference
            // and restarts for each strain.
            rows << QStringList{QString::number(rows.size() + 1), strain.name,
                                QString::number(hit.indexNo),     QString::number(hit.prefixPos),
                                QString::number(hit.suffixPos),   hit.tag,
                                QString::number(hit.tagPos),      hit.truncation}
                        .join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Strains built from a few residues, so that sequons overlap and share windows often;
// names and residues hold quotes, percent signs and letters beyond ASCII.
QList<Strain> randomStrains(quint32 seed, int count)
{
    // A seeded generator gives the same strains for the same seed, so a failing row can be
    // reproduced.
    QRandomGenerator random(seed);
    // N is three of the sixteen entries and T two, so N-x-S/T patterns are frequent. The
    // lowercase, wide, accented and apostrophe entries check that texts reach the table unchanged.
    const QStringList residues = {"N", "N", "N", "S", "T", "T",  "K", "R",
                                  "A", "G", "P", "a", "é", "Ａ", "'", "中"};
    // >alpha appears twice, so repeated names are likely, and >%1strain holds a placeholder that
    // must be stored literally.
    const QStringList names = {">alpha", ">it's", ">%1strain", ">Ｘ", ">gamma", ">alpha"};
    QList<Strain> strains;
    for (int s = 0; s < count; ++s) {
        Strain strain{names.at(random.bounded(int(names.size()))), QString()};
        // bounded(40) yields 0 to 39, so each sequence has 10 to 49 residues.
        const int length = 10 + random.bounded(40);
        for (int i = 0; i < length; ++i)
            strain.sequence += residues.at(random.bounded(int(residues.size())));
        strains << strain;
    }
    return strains;
}

// Enough hits to fill many statements' worth of rows, with some left over; texts
// beyond ASCII among them.
QList<Strain> manyHitStrains()
{
    QList<Strain> strains;
    // Strain s repeats its motif s % 5 + 1 times. Strain 21, for example, gets "MKRNATSLKV" twice
    // (21 % 3 == 0, 21 % 5 == 1) and the name ">strain-21-é" (21 % 7 == 0).
    for (int s = 0; s < 333; ++s) {
        Strain strain{
            QStringLiteral(">strain-%1%2").arg(s).arg(s % 7 == 0 ? QStringLiteral("-é") : QString()),
            QString()};
        for (int k = 0; k <= s % 5; ++k)
            strain.sequence += s % 3 == 0 ? QStringLiteral("MKRNATSLKV") : QStringLiteral("QRNGSAÅKE");
        strains << strain;
    }
    return strains;
}

// The three signals of the storing.
struct Signals
{
    // The spies connect here, so a Signals must exist before insertData() or early signals are
    // missed. A new Signals made for a second run starts its counts at zero.
    explicit Signals(DataProcess *data)
        : processing(data, &DataProcess::processing), processed(data, &DataProcess::processed),
          cancelled(data, &DataProcess::processCancel)
    {
    }
    // Waits until the storing ended count times, either way.
    bool waitForEnd(int count = 1)
    {
        // Adds processed and processCancel together, since the tests expect each run to end with
        // one of them; a count of 2 would wait for two runs.
        return QTest::qWaitFor([this, count] { return processed.count() + cancelled.count() >= count; },
                               waitLimit);
    }

    QSignalSpy processing;
    QSignalSpy processed;
    QSignalSpy cancelled;
};

// Reads and stores a file with no reporter, as another program in the folder would;
// true when the table was completed.
bool storeQuietly(const QString &path)
{
    // With no reporter set, nothing is confirmed and no steps are recorded. The && skips storing
    // when reading fails.
    DataProcess data(path);
    return readInto(data) && storeInto(data);
}

// Renders values as comma-separated text for failure messages, {1,2,3} as "1,2,3".
QString joined(const QList<int> &values)
{
    QStringList texts;
    for (int value : values)
        texts << QString::number(value);
    return texts.join(QLatin1Char(','));
}

// What is wrong with the steps of a storing display, if anything: steps 1 and 2 come
// before the first strain, then the steps rise with the strains written, and a
// complete storing ends at the display's maximum.
QString storingStepsFault(const QList<int> &values, int maximum, bool complete)
{
    // With maximum 5 and complete true, {1,2,3,4,5} and {1,2,4,5} pass, since steps need only
    // rise. {2,3} fails here and {1,2,3} fails at the end check.
    if (values.size() < 2 || values.at(0) != 1 || values.at(1) != 2)
        return QStringLiteral("does not begin with 1,2: ") + joined(values);
    // Starting at index 1 compares each value with the one before; an equal or falling value, or
    // any above maximum, fails.
    for (qsizetype i = 1; i < values.size(); ++i) {
        if (values.at(i) <= values.at(i - 1) || values.at(i) > maximum)
            return QStringLiteral("not rising up to %1: %2").arg(maximum).arg(joined(values));
    }
    // A cancelled first pass is checked with complete false, so it may stop at any step below the
    // maximum.
    if (complete && values.last() != maximum)
        return QStringLiteral("does not end at %1: %2").arg(maximum).arg(joined(values));
    return QString();
}

// Presses Cancel once the storing has written 64 rows, on the test's thread, while
// the storing waits: it is then certain to hear of the cancel midway, before it
// commits.
RowHold cancelAfter64Rows(ScriptedProgress *progress)
{
    return RowHold("pressCancel", 64, [progress] { progress->pressCancel(); });
}

// Runs one storing in the order begin, one writeStrain per strain by index, commit. It returns
// false at the first step that fails and makes no rollBack call itself; the caller then reads
// errorText().
bool writeAll(HitTableWriter &writer, const HitSet &hits)
{
    if (!writer.begin())
        return false;
    for (int strain = 0; strain < hits.strainCount(); ++strain) {
        if (!writer.writeStrain(hits, strain))
            return false;
    }
    return writer.commit();
}

} // namespace

// Qt Test runs each private slot between init() and cleanup(); a _data slot supplies the rows for
// the test of the same name.
class TestHitTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storesEveryHit_data();
    void storesEveryHit();
    void storesWhatTheRulesGive_data();
    void storesWhatTheRulesGive();
    void keepsTheTableSchema();
    void secondFileReplacesFirst();
    void startsOnlyWhenReadAndIdle();
    void reloadAfterCancel_data();
    void reloadAfterCancel();
    void confirmationHoldsNoLock_data();
    void confirmationHoldsNoLock();
    void abandonDropsTable_data();
    void abandonDropsTable();
    void abandonWhenTheTableCannotBeDropped();
    void fileWithoutHits_data();
    void fileWithoutHits();
    void databaseFailure_data();
    void databaseFailure();

    void writerRows();
    void writerBatches_data();
    void writerBatches();
    void writerRollBackKeepsOldRows();
    void writerDrop();
    void writerHoldsTheWriteLock();

private:
    QString writeStrains(const QList<Strain> &strains, const QString &name = QStringLiteral("made.fa"));

    // Recreated by init() for each test, so no test sees another's database. m_dbPath keeps its
    // path for the extra connections tests open on the same file.
    std::unique_ptr<TemporaryDatabase> m_db;
    QString m_dbPath;
};

void TestHitTable::init()
{
    m_db = std::make_unique<TemporaryDatabase>();
    QVERIFY(m_db->isOpen());
    m_dbPath = m_db->path();
}

void TestHitTable::cleanup()
{
    // Several tests open a second connection named "other". Removing it here keeps the name free
    // for the next test even when a test failed before releasing it.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    m_db.reset();
}

QString TestHitTable::writeStrains(const QList<Strain> &strains, const QString &name)
{
    // The file lies beside the database, so its bare name, made.fa by default, is what the
    // confirmation reports. An empty return means the write failed, which callers verify.
    const QString path = m_db->filePath(name);
    return writeFile(path, fastaOf(strains)) ? path : QString();
}

void TestHitTable::storesEveryHit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("three strains") << fixture("worked-example-three-strains.fa") << workedExampleRows;
    QTest::newRow("quote and %1 in texts")
        << fixture("quote-and-placeholder-names.fa")
        << QStringList{QStringLiteral("1|>it's %1 strain|1|1|10|NAT|5|K'%1NATSLK'"),
                       QStringLiteral("2|>O'Neil %2|1|2|8|NAT|3|RNATSLKV")};
    // The same peptide KNNSTKA is stored under >A, >B and >A again, so duplicate names and hits
    // sharing a window each get their own row.
    QTest::newRow("adjacent pairs, repeated name")
        << fixture("shared-peptide-two-windows.fa")
        << QStringList{
               QStringLiteral("1|>A|1|0|5|NNS|1|KNNSTKA"), QStringLiteral("2|>A|2|0|5|NST|2|KNNSTKA"),
               QStringLiteral("3|>B|1|1|6|NNS|2|KNNSTKA"), QStringLiteral("4|>B|2|1|6|NST|3|KNNSTKA"),
               QStringLiteral("5|>A|1|0|5|NNS|1|KNNSTKA"), QStringLiteral("6|>A|2|0|5|NST|2|KNNSTKA")};
}

void TestHitTable::storesEveryHit()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);

    DataProcess data(file);
    QVERIFY(readInto(data));
    // n counts the file's items. The display's maximum is n + 2: two steps before the first
    // strain, then one per strain, so 5 for three items.
    const int n = data.itemCount();
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    Signals spies(&data);
    // When each signal came, measured in progress calls made before it.
    QStringList timeline;
    // "begins=1 steps=0" means processing arrives after the display opened but before its first
    // step.
    connect(&data, &DataProcess::processing, this, [&] {
        timeline << QStringLiteral("processing begins=%1 steps=%2")
                        .arg(progress.begins)
                        .arg(progress.values.size());
    });
    // "ends=0 last=n+2" means processed arrives after the final step but before the display is
    // closed.
    connect(&data, &DataProcess::processed, this, [&] {
        timeline << QStringLiteral("processed ends=%1 last=%2")
                        .arg(progress.ends)
                        .arg(progress.values.value(progress.values.size() - 1));
    });

    QVERIFY(!data.isStored());
    data.insertData();
    // Busy right after insertData() returns, so the storing runs beyond this call and is awaited
    // through the signals.
    QVERIFY(data.isBusy());
    QVERIFY(spies.waitForEnd());
    QCOMPARE(storedRows(), rows);
    QVERIFY(data.isStored());
    QVERIFY(!data.isBusy());

    // One label, one maximum and one modality: the display is opened once for the whole storing.
    QCOMPARE(progress.labels, QStringList{QStringLiteral("Insert Data...")});
    QCOMPARE(progress.maximums, QList<int>{n + 2});
    QCOMPARE(progress.modalities, QList<ProgressReporter::Modality>{ProgressReporter::Modality::Application});
    const QString fault = storingStepsFault(progress.values, n + 2, true);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(progress.ends, 1);
    QVERIFY(progress.failures.isEmpty());
    // No cancel was pressed, so no confirmation was asked.
    QVERIFY(progress.confirmedFiles.isEmpty());
    QCOMPARE(timeline, (QStringList{QStringLiteral("processing begins=1 steps=0"),
                                    QStringLiteral("processed ends=0 last=%1").arg(n + 2)}));
    QCOMPARE(spies.processing.count(), 1);
    QCOMPARE(spies.processed.count(), 1);
    QCOMPARE(spies.cancelled.count(), 0);
}

void TestHitTable::storesWhatTheRulesGive_data()
{
    QTest::addColumn<QList<Strain>>("strains");

    // Three fixed seeds of 1000 strains each keep the data the same from run to run.
    for (quint32 seed : {1u, 2u, 3u})
        QTest::addRow("random strains, seed %u", seed) << randomStrains(seed, 1000);
    QTest::newRow("many hits a strain") << manyHitStrains();
}

void TestHitTable::storesWhatTheRulesGive()
{
    QFETCH(QList<Strain>, strains);
    // Expected rows come from SequonReference on the same strains, so the table is checked against
    // that search instead of a literal list.
    const QStringList rows = referenceRows(strains);
    // Enough rows that several statements' worth are written.
    QVERIFY2(rows.size() > 200, qPrintable(QString::number(rows.size())));

    const QString path = writeStrains(strains);
    QVERIFY(!path.isEmpty());
    DataProcess data(path);
    QVERIFY(readInto(data));
    // One item per strain written, duplicate names included.
    QCOMPARE(data.itemCount(), int(strains.size()));
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    Signals spies(&data);
    data.insertData();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.processed.count(), 1);
    QCOMPARE(storedRows(), rows);
    const QString fault = storingStepsFault(progress.values, int(strains.size()) + 2, true);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestHitTable::keepsTheTableSchema()
{
    QVERIFY(storeQuietly(fixture("worked-example-three-strains.fa")));
    // sqlite_master keeps the CREATE statement as written, so comparing this exact text, spacing
    // included, fails on any change to the columns, their types or their layout.
    QSqlQuery query(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = 'tempTable'"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), QStringLiteral("table"));
    QCOMPARE(query.value(1).toString(),
             QStringLiteral("CREATE TABLE tempTable(id                INTEGER PRIMARY KEY, "
                            "upperItemName     VARCHAR(32)    NOT NULL, indexNo           INTEGER        "
                            "NOT NULL, prefixPos         INTEGER        NOT NULL, suffixPos         INTEGER"
                            "        NOT NULL, tag               VARCHAR(4)     NOT NULL, tagPos           "
                            " INTEGER        NOT NULL, truncation        VARCHAR(64)    NOT NULL)"));
    // No index besides the primary key, and no other table.
    QVERIFY(!query.next());
    // tables() lists the tables of the default connection, so any other table made by the storing
    // would show here.
    QCOMPARE(QSqlDatabase::database().tables(), QStringList{QStringLiteral("tempTable")});
}

void TestHitTable::secondFileReplacesFirst()
{
    QVERIFY(storeQuietly(fixture("shared-peptide-two-windows.fa")));
    // Six rows from the first file, then exactly the four worked rows with ids from 1: the second
    // storing leaves nothing of the first.
    QCOMPARE(storedRows().size(), 6);
    QVERIFY(storeQuietly(fixture("worked-example-three-strains.fa")));
    QCOMPARE(storedRows(), workedExampleRows);
}

void TestHitTable::startsOnlyWhenReadAndIdle()
{
    DataProcess data(fixture("worked-example-three-strains.fa"));
    Signals spies(&data);
    // Nothing to store before the file was read.
    data.insertData();
    // No processing signal and not busy: the call before read() did nothing.
    QCOMPARE(spies.processing.count(), 0);
    QVERIFY(!data.isBusy());

    // The window starts the storing from its handler of readFinished().
    QSignalSpy read(&data, &DataProcess::readFinished);
    // The handler runs when readFinished arrives and checks the storing is still idle. Once
    // read.wait returns, the storing has already started from inside the handler.
    connect(&data, &DataProcess::readFinished, &data, [&data] {
        QVERIFY(!data.isBusy());
        data.insertData();
    });
    data.read();
    QVERIFY(read.wait(waitLimit));
    QCOMPARE(spies.processing.count(), 1);
    QVERIFY(data.isBusy());

    // A second start while the storing runs is ignored.
    data.insertData();
    // Still one processing signal, and later a single processed: the second call neither restarted
    // nor queued a run.
    QCOMPARE(spies.processing.count(), 1);
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.processed.count(), 1);
    QCOMPARE(spies.cancelled.count(), 0);
    QCOMPARE(storedRows(), workedExampleRows);
}

void TestHitTable::reloadAfterCancel_data()
{
    QTest::addColumn<int>("cancelAtStep"); // 0: once 64 rows are written
    QTest::addColumn<CancelBy>("cancelBy");

    // Button rows expect one button press and StepAnswer rows none, as checked after the run.
    QTest::newRow("step 1") << 1 << CancelBy::StepAnswer;
    QTest::newRow("step 2") << 2 << CancelBy::StepAnswer;
    QTest::newRow("button at step 1") << 1 << CancelBy::Button;
    QTest::newRow("button at step 2") << 2 << CancelBy::Button;
    QTest::newRow("button after 64 rows") << 0 << CancelBy::Button;
    QTest::newRow("step 3, the first strain's") << 3 << CancelBy::StepAnswer;
}

void TestHitTable::reloadAfterCancel()
{
    QFETCH(int, cancelAtStep);
    QFETCH(CancelBy, cancelBy);
    // An earlier file's rows must not survive the reloaded pass.
    QVERIFY(storeQuietly(fixture("shared-peptide-two-windows.fa")));
    const QList<Strain> strains = manyHitStrains();
    const QString path = writeStrains(strains, QStringLiteral("many.fa"));

    ScriptedProgress progress;
    // Step 0 maps to -1, so no step cancels and only the press from the row hold stops the first
    // pass.
    progress.cancelAtStep = cancelAtStep > 0 ? cancelAtStep : -1;
    progress.cancelBy = cancelBy;
    progress.cancelInBegin = 1;
    // A single Reload answer; the test expects it to start a second pass that stores everything.
    progress.answers = {Answer::Reload};
    // Steps after 2 come from the storing's progress reports, as they arrive: with
    // each strain reported, and the storing held at row 64 until the test's thread
    // has answered the steps before, a cancel at step 3 comes midway.
    const EveryProgressStep everyStep;
    // For steps above 2 the callback does nothing, and the hold only pauses the storing at row 64.
    RowHold midway("holdStoring", 64, [&progress, cancelAtStep] {
        if (cancelAtStep == 0)
            progress.pressCancel();
    });
    // Steps 1 and 2 come before any row is written, so they need no hold.
    if (cancelAtStep == 0 || cancelAtStep > 2)
        QVERIFY(midway.install());
    DataProcess data(path);
    QVERIFY(readInto(data));
    data.setProgressReporter(&progress);
    Signals spies(&data);

    data.insertData();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.processed.count(), 1);
    QCOMPARE(spies.cancelled.count(), 0);
    // The earlier fixture's rows are gone and all rows of many.fa are there with ids from 1,
    // whatever the first pass had written.
    QCOMPARE(storedRows(), referenceRows(strains));
    QVERIFY(data.isStored());
    QVERIFY(progress.failures.isEmpty());

    // The first pass was stopped and the user asked; the reload stored all.
    QCOMPARE(progress.confirmedFiles, QStringList{QStringLiteral("many.fa")});
    QCOMPARE(progress.buttonPresses.load(), cancelBy == CancelBy::Button ? 1 : 0);
    // Two begins, two ends and two processing signals but one processed: each pass opens and
    // closes its own display, and only the reload completes.
    QCOMPARE(progress.begins, 2);
    QCOMPARE(progress.ends, 2);
    QCOMPARE(spies.processing.count(), 2);
    QCOMPARE(progress.labels, QStringList(2, QStringLiteral("Insert Data...")));
    // valuesOf(0) holds the first pass's steps, checked as rising but not complete. valuesOf(1)
    // holds the reload's, which must reach 333 + 2 = 335.
    const QString firstFault = storingStepsFault(progress.valuesOf(0), int(strains.size()) + 2, false);
    QVERIFY2(firstFault.isEmpty(), qPrintable(firstFault));
    const QString lastFault = storingStepsFault(progress.valuesOf(1), int(strains.size()) + 2, true);
    QVERIFY2(lastFault.isEmpty(), qPrintable(lastFault));
    if (cancelAtStep == 1 || cancelAtStep == 2)
        QCOMPARE(progress.valuesOf(0), (QList<int>{1, 2}));
    // The step asked to cancel was reached: for step 3, the first pass's third value is 3.
    if (cancelAtStep > 0)
        QCOMPARE(progress.valuesOf(0).value(cancelAtStep - 1), cancelAtStep);
    // The press is made in the hold; an answer at step 3 may stop the storing
    // before it reaches the row.
    if (cancelAtStep == 0)
        QVERIFY(midway.held());
}

void TestHitTable::confirmationHoldsNoLock_data()
{
    // false cancels at step 2 before any row; true presses cancel from the hold at row 64, midway
    // through the writes.
    QTest::addColumn<bool>("midway");
    QTest::newRow("cancel before the first strain") << false;
    QTest::newRow("cancel after 64 rows") << true;
}

void TestHitTable::confirmationHoldsNoLock()
{
    QFETCH(bool, midway);
    // While the cancel confirmation waits for the user, another program in the
    // folder can store its file.
    struct WritingWhileAsked : ScriptedProgress
    {
        QString path;
        bool written = false;
        // Runs in place of asking the user. It tries a full write transaction on its own
        // connection, then hands on to the scripted answer.
        CancelAnswer confirmCancel(const QString &fileName) override
        {
            {
                QSqlDatabase other =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                other.setDatabaseName(path);
                // A busy timeout of 0 makes BEGIN IMMEDIATE fail at once if the storing still
                // holds the write lock, so written stays false instead of waiting.
                other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                QSqlQuery query(other);
                written = other.open() && query.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                          query.exec(QStringLiteral("CREATE TABLE otherProgram(x)")) &&
                          query.exec(QStringLiteral("COMMIT"));
            }
            // The inner scope has already destroyed other and query, so the connection name is no
            // longer in use when it is removed.
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            return ScriptedProgress::confirmCancel(fileName);
        }
    };
    QVERIFY(storeQuietly(fixture("shared-peptide-two-windows.fa")));
    const QList<Strain> strains = manyHitStrains();
    WritingWhileAsked progress;
    progress.path = m_dbPath;
    // midway uses -1 and leaves the cancel to the hold; otherwise the cancel comes at step 2.
    progress.cancelAtStep = midway ? -1 : 2;
    progress.answers = {Answer::Reload};
    progress.cancelInBegin = 1;
    // Made in both cases but installed only midway, so in the step 2 case it never fires.
    RowHold cancel = cancelAfter64Rows(&progress);
    if (midway)
        QVERIFY(cancel.install());
    DataProcess data(writeStrains(strains));
    QVERIFY(readInto(data));
    data.setProgressReporter(&progress);
    Signals spies(&data);

    data.insertData();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(progress.confirmedFiles.size(), 1);
    // written is true only if BEGIN IMMEDIATE succeeded during the confirmation, so no write lock
    // was held while asking.
    QVERIFY(progress.written);
    QCOMPARE(spies.processed.count(), 1);
    QCOMPARE(storedRows(), referenceRows(strains));
    // The other program's table survives the reload, which rewrote only tempTable.
    QVERIFY(tableExists(QStringLiteral("otherProgram")));
}

void TestHitTable::abandonDropsTable_data()
{
    QTest::addColumn<int>("cancelAtStep"); // 0: once 64 rows are written
    QTest::addColumn<CancelBy>("cancelBy");
    QTest::addColumn<bool>("earlierFile");

    // Rows with earlierFile true check that the drop removes a table holding another file's rows,
    // not only one made by this storing.
    QTest::newRow("step 1, no table before") << 1 << CancelBy::StepAnswer << false;
    QTest::newRow("step 2, earlier file stored") << 2 << CancelBy::StepAnswer << true;
    QTest::newRow("button at step 1, earlier file stored") << 1 << CancelBy::Button << true;
    QTest::newRow("button after 64 rows, earlier file stored") << 0 << CancelBy::Button << true;
}

void TestHitTable::abandonDropsTable()
{
    QFETCH(int, cancelAtStep);
    QFETCH(CancelBy, cancelBy);
    QFETCH(bool, earlierFile);
    if (earlierFile)
        QVERIFY(storeQuietly(fixture("shared-peptide-two-windows.fa")));
    const QList<Strain> strains = manyHitStrains();
    const QString path = writeStrains(strains);

    ScriptedProgress progress;
    progress.cancelAtStep = cancelAtStep > 0 ? cancelAtStep : -1;
    progress.cancelBy = cancelBy;
    // Abandon is expected to end the storing as cancelled instead of starting again.
    progress.answers = {Answer::Abandon};
    RowHold midway = cancelAfter64Rows(&progress);
    if (cancelAtStep == 0)
        QVERIFY(midway.install());
    DataProcess data(path);
    QVERIFY(readInto(data));
    data.setProgressReporter(&progress);
    Signals spies(&data);

    data.insertData();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.cancelled.count(), 1);
    QCOMPARE(spies.processed.count(), 0);
    QCOMPARE(spies.processing.count(), 1);
    QVERIFY(!data.isStored());
    QVERIFY(!data.isBusy());
    // tempTable is gone even when an earlier file's rows were in it.
    QVERIFY(!tableExists(QStringLiteral("tempTable")));
    // made.fa is writeStrains' default file name.
    QCOMPARE(progress.confirmedFiles, QStringList{QStringLiteral("made.fa")});
    QCOMPARE(progress.begins, 1);
    QCOMPARE(progress.ends, 1);
    QVERIFY(progress.failures.isEmpty());

    // The next storing creates the table again.
    progress.cancelAtStep = -1;
    // A fresh Signals counts only the second run.
    Signals again(&data);
    data.insertData();
    QVERIFY(again.waitForEnd());
    QCOMPARE(again.processed.count(), 1);
    QCOMPARE(storedRows(), referenceRows(strains));
}

void TestHitTable::abandonWhenTheTableCannotBeDropped()
{
    // Another program locks the database while the user is asked: the dropping
    // fails, which the user hears of, and the storing ends as cancelled.
    struct LockingWhileAsked : ScriptedProgress
    {
        QString path;
        // A member, so the EXCLUSIVE transaction outlives confirmCancel and keeps the file locked
        // while the storing tries to drop its table; the test rolls it back afterwards.
        QSqlDatabase locker;
        CancelAnswer confirmCancel(const QString &fileName) override
        {
            locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            locker.setDatabaseName(path);
            if (locker.open())
                QSqlQuery(locker).exec(QStringLiteral("BEGIN EXCLUSIVE"));
            return ScriptedProgress::confirmCancel(fileName);
        }
    };
    QVERIFY(storeQuietly(fixture("shared-peptide-two-windows.fa")));
    // The default connection is reopened with a 20 ms busy timeout, so a statement that meets the
    // lock fails after about 20 ms with "database is locked".
    QVERIFY(openDefaultDatabase(m_dbPath, QStringLiteral("QSQLITE_BUSY_TIMEOUT=20")));
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(readInto(data));
    LockingWhileAsked progress;
    progress.path = m_dbPath;
    // Cancel at step 2, before any row; no answers are scripted, and the test expects the storing
    // to end as cancelled.
    progress.cancelAtStep = 2;
    data.setProgressReporter(&progress);
    Signals spies(&data);

    data.insertData();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(progress.confirmedFiles.size(), 1);
    // Exactly one failure, the dropping's, reported through the reporter.
    QCOMPARE(progress.failures.size(), 1);
    QVERIFY2(progress.failures.first().contains(QLatin1String("database is locked")),
             qPrintable(progress.failures.first()));
    QCOMPARE(spies.cancelled.count(), 1);
    QCOMPARE(spies.processed.count(), 0);
    QCOMPARE(progress.ends, progress.begins);
    QVERIFY(!data.isStored());
    QVERIFY(!data.isBusy());

    // Rolling back, closing and resetting the handle releases the lock and the last reference to
    // "other", so cleanup() can remove it.
    QSqlQuery(progress.locker).exec(QStringLiteral("ROLLBACK"));
    progress.locker.close();
    progress.locker = QSqlDatabase();
    progress.cancelAtStep = -1;
    Signals again(&data);
    data.insertData();
    QVERIFY(again.waitForEnd());
    QCOMPARE(again.processed.count(), 1);
    QCOMPARE(storedRows(), workedExampleRows);
}

void TestHitTable::fileWithoutHits_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("items");

    // no-hits.fa has two items and none match; no-entries.fa has no items at all.
    QTest::newRow("items without hits") << fixture("no-hits.fa") << 2;
    QTest::newRow("no entries") << fixture("no-entries.fa") << 0;
}

void TestHitTable::fileWithoutHits()
{
    QFETCH(QString, file);
    QFETCH(int, items);
    // An earlier file is stored first, so the empty result must replace its rows rather than leave
    // them.
    QVERIFY(storeQuietly(fixture("worked-example-three-strains.fa")));

    DataProcess data(file);
    QVERIFY(readInto(data));
    QCOMPARE(data.itemCount(), items);
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    Signals spies(&data);

    data.insertData();
    QVERIFY(spies.waitForEnd());
    QCOMPARE(spies.processing.count(), 1);
    QCOMPARE(spies.processed.count(), 1);
    QVERIFY(data.isStored());
    // The table exists but holds no rows.
    QVERIFY(tableExists(QStringLiteral("tempTable")));
    QCOMPARE(storedRows(), QStringList());
    // With no entries the maximum is 0 + 2 = 2, so the steps must be exactly 1,2.
    const QString fault = storingStepsFault(progress.values, items + 2, true);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestHitTable::databaseFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // Each kind selects a setup below; message is a part of the single failure text expected.
    QTest::newRow("no connection") << "closed"
                                   << "The database \"temp.dat\" is not open.";
    QTest::newRow("not a database") << "garbage"
                                    << "file is not a database";
    QTest::newRow("tempTable of other columns") << "columns"
                                                << "has no column named";
    QTest::newRow("a row refused") << "check"
                                   << "CHECK constraint failed";
    QTest::newRow("read-only (query_only)") << "query-only"
                                            << "attempt to write a readonly database";
    QTest::newRow("read-only connection") << "read-only"
                                          << "attempt to write a readonly database";
    QTest::newRow("full (max_page_count)") << "full"
                                           << "database or disk is full";
    QTest::newRow("locked by another connection") << "locked"
                                                  << "database is locked";
}

void TestHitTable::databaseFailure()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // On the store's own connection, where a PRAGMA of the connection counts.
    const auto exec = [](const QString &sql) {
        // Runs SQL straight on the store's sqlite3 handle with no callback; true only on
        // SQLITE_OK.
        return sqlite3_exec(storeHandle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };

    QSqlDatabase locker;
    if (kind == u"garbage") {
        // The file turns into something else under the open store.
        QByteArray garbage;
        // 512 copies of a 10-byte text, 5120 bytes, overwrite the file while the store keeps it
        // open.
        for (int i = 0; i < 512; ++i)
            garbage += "not SQLite";
        QVERIFY(writeFile(m_dbPath, garbage));
    } else if (kind == u"columns") {
        // The insert names columns this table lacks, and the kept row must survive, which the file
        // comparison checks.
        QVERIFY(exec(QStringLiteral("CREATE TABLE tempTable(name TEXT, site INTEGER)")));
        QVERIFY(exec(QStringLiteral("INSERT INTO tempTable VALUES ('kept', 7)")));
    } else if (kind == u"check") {
        // A table left by someone else that refuses one of the rows.
        QVERIFY(
            exec(QStringLiteral("CREATE TABLE tempTable(id INTEGER PRIMARY KEY, upperItemName TEXT NOT NULL "
                                "CHECK(upperItemName <> "
                                "'>strain-200'), indexNo INTEGER NOT NULL, prefixPos INTEGER NOT NULL, "
                                "suffixPos INTEGER NOT NULL, "
                                "tag TEXT NOT NULL, tagPos INTEGER NOT NULL, truncation TEXT NOT NULL)")));
        // manyHitStrains includes >strain-200 (200 % 7 != 0, so no suffix), whose QRNGSAÅKE holds
        // NGS; the refusal comes only after many rows have been written.
        QVERIFY(
            exec(QStringLiteral("INSERT INTO tempTable VALUES (1, '>old', 1, 0, 5, 'NAT', 2, 'KxNATK')")));
    } else {
        // The other kinds start from a stored table, so the failure must leave those rows
        // untouched.
        QVERIFY(storeQuietly(fixture("worked-example-three-strains.fa")));
        if (kind == u"closed") {
            // With the default connection closed, the expected message names the database as not
            // open.
            closeDefaultDatabase();
        } else if (kind == u"query-only") {
            // query_only is set per connection, which is why exec runs on the store's own handle.
            QVERIFY(exec(QStringLiteral("PRAGMA query_only = 1")));
        } else if (kind == u"read-only") {
            // The default connection is reopened read-only, so reads work and writes fail.
            QVERIFY(openDefaultDatabase(m_dbPath, QStringLiteral("QSQLITE_OPEN_READONLY")));
        } else if (kind == u"full") {
            // Reads the current page count and caps the database at it, so the first new page the
            // storing needs fails with "database or disk is full".
            int pageCount = 0;
            {
                sqlite3_stmt *pages = nullptr;
                QCOMPARE(sqlite3_prepare_v2(storeHandle(), "PRAGMA page_count", -1, &pages, nullptr),
                         SQLITE_OK);
                // The guard finalizes the statement even when a QCOMPARE below returns early.
                const auto finalize = qScopeGuard([pages] { sqlite3_finalize(pages); });
                QCOMPARE(sqlite3_step(pages), SQLITE_ROW);
                pageCount = sqlite3_column_int(pages, 0);
            }
            QVERIFY(exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount)));
        } else if (kind == u"locked") {
            // A 20 ms busy timeout on the store side, then an EXCLUSIVE transaction on "other", so
            // the storing's first write meets the lock and gives up.
            QVERIFY(openDefaultDatabase(m_dbPath, QStringLiteral("QSQLITE_BUSY_TIMEOUT=20")));
            locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            locker.setDatabaseName(m_dbPath);
            QVERIFY(locker.open());
            QVERIFY(QSqlQuery(locker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
    }
    // Snapshot taken after the setup. Comparing with it after the failure shows that no byte of
    // the file changed.
    const QByteArray before = fileBytes(m_dbPath);

    const QList<Strain> strains = manyHitStrains();
    DataProcess data(writeStrains(strains));
    QVERIFY(readInto(data));
    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    Signals spies(&data);

    data.insertData();
    QVERIFY(spies.waitForEnd());
    // One failure reported, no confirmation asked, and the run ends through processCancel rather
    // than processed.
    QCOMPARE(progress.failures.size(), 1);
    QVERIFY2(progress.failures.first().contains(message), qPrintable(progress.failures.first()));
    QCOMPARE(spies.processing.count(), 1);
    QCOMPARE(spies.processed.count(), 0);
    QCOMPARE(spies.cancelled.count(), 1);
    QCOMPARE(progress.ends, progress.begins);
    QVERIFY(progress.confirmedFiles.isEmpty());
    QVERIFY(!data.isStored());
    QVERIFY(!data.isBusy());
    // Nothing is left half-stored: the file is as it was, and no transaction is open.
    QCOMPARE(fileBytes(m_dbPath), before);
    // storeHandle() may be null, as after closing; when there is a handle, autocommit 1 means no
    // transaction was left open.
    if (sqlite3 *db = storeHandle())
        QCOMPARE(sqlite3_get_autocommit(db), 1);

    // The fault goes away; storing works again.
    if (kind == u"garbage") {
        // The file is closed, removed and reopened, so a new empty database is created.
        closeDefaultDatabase();
        QVERIFY(QFile::remove(m_dbPath));
        QVERIFY(openDefaultDatabase(m_dbPath));
    } else if (kind == u"columns" || kind == u"check") {
        QVERIFY(exec(QStringLiteral("DROP TABLE tempTable")));
    } else if (kind == u"closed" || kind == u"read-only") {
        QVERIFY(openDefaultDatabase(m_dbPath));
    } else if (kind == u"query-only") {
        QVERIFY(exec(QStringLiteral("PRAGMA query_only = 0")));
    } else if (kind == u"full") {
        // Raises the page cap again.
        QVERIFY(exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
    } else if (kind == u"locked") {
        QVERIFY(QSqlQuery(locker).exec(QStringLiteral("ROLLBACK")));
        locker.close();
    }
    // Same DataProcess and reporter: the failure count stays 1, so the second run reports no
    // failure.
    Signals again(&data);
    data.insertData();
    QVERIFY(again.waitForEnd());
    QCOMPARE(again.processed.count(), 1);
    QCOMPARE(progress.failures.size(), 1);
    QCOMPARE(storedRows(), referenceRows(strains));
    QVERIFY(data.isStored());
}

void TestHitTable::writerRows()
{
    // Ids run on across strains, indexNo starts again with each strain, a strain
    // without hits writes nothing; the sequon is cut from the peptide by characters,
    // not bytes.
    HitSetBuilder hits;
    // hit() takes tagPos, prefixPos, suffixPos and truncation, as the rows show: hit(6, 3, 11, …)
    // becomes 3|11|…|6. In KéNATSKV the tag starts 4 − 2 = 2 characters in and gives NAT, though é
    // takes two bytes in UTF-8.
    hits.strain(">a")
        .hit(6, 3, 11, "KAANGSTARL")
        .hit(14, 11, 18, "RLLNETYKA")
        .strain(">empty")
        .strain(">a")
        .hit(4, 2, 8, "KéNATSKV")
        .strain(">it's %1")
        .hit(1, 0, 5, "KNSTKA");
    // The writer runs directly on a raw sqlite3 handle to the same file, with no DataProcess or
    // reporter.
    RawConnection connection(m_dbPath);
    QVERIFY(connection.db);
    HitTableWriter writer(connection.db);
    QVERIFY2(writeAll(writer, *hits.set), qPrintable(writer.errorText()));
    QCOMPARE(storedRows(), (QStringList{QStringLiteral("1|>a|1|3|11|NGS|6|KAANGSTARL"),
                                        QStringLiteral("2|>a|2|11|18|NET|14|RLLNETYKA"),
                                        QStringLiteral("3|>a|1|2|8|NAT|4|KéNATSKV"),
                                        QStringLiteral("4|>it's %1|1|0|5|NST|1|KNSTKA")}));

    // A second storing on the same writer starts the ids again.
    HitSetBuilder second;
    second.strain(">b").hit(3, 1, 7, "RKNATSK");
    QVERIFY2(writeAll(writer, *second.set), qPrintable(writer.errorText()));
    QCOMPARE(storedRows(), QStringList{QStringLiteral("1|>b|1|1|7|NAT|3|RKNATSK")});
}

void TestHitTable::writerBatches_data()
{
    // Row counts around 512 and its multiples give a statement just short, just full and one over:
    // 1025 is two statements of 512 and one row at the commit.
    QTest::addColumn<int>("rows");
    // -1 keeps the library's limit; a positive value lowers SQLITE_LIMIT_VARIABLE_NUMBER on the
    // writer's connection.
    QTest::addColumn<int>("valueLimit");
    // Rows go to the database a statement of 512 at a time, the rest at the commit;
    // a library that binds fewer values a statement gets fewer rows a statement.
    for (int rows : {1, 511, 512, 513, 1023, 1024, 1025, 2000})
        QTest::addRow("%d rows", rows) << rows << -1;
    // With 23 or 8 values a statement only a few rows fit in each, so small counts already cross
    // several statement ends.
    for (int rows : {1, 2, 3, 4, 5, 300})
        QTest::addRow("%d rows, 23 values a statement", rows) << rows << 23;
    QTest::addRow("64 rows, 8 values a statement") << 64 << 8;
}

void TestHitTable::writerBatches()
{
    QFETCH(int, rows);
    QFETCH(int, valueLimit);
    // Strains of seven hits each, so that statements end within strains.
    HitSetBuilder hits;
    QStringList expected;
    QList<QByteArray> peptides;
    // Row 20 gives strain 2 and k 6, hence indexNo 7, prefixPos 60, suffixPos 65, tagPos 61 and
    // peptide KNATK20. The expected row is 21|>s2|7|60|65|NAT|61|KNATK20, where 61 − 60 = 1 picks
    // NAT.
    for (int row = 0; row < rows; ++row) {
        const int strain = row / 7;
        const int k = row % 7;
        if (k == 0)
            hits.strain(QByteArray(">s" + QByteArray::number(strain)).constData());
        const QByteArray peptide = "KNATK" + QByteArray::number(row);
        hits.hit(10 * k + 1, 10 * k, 10 * k + 5, peptide.constData());
        expected << QStringLiteral("%1|>s%2|%3|%4|%5|NAT|%6|%7")
                        .arg(row + 1)
                        .arg(strain)
                        .arg(k + 1)
                        .arg(10 * k)
                        .arg(10 * k + 5)
                        .arg(10 * k + 1)
                        .arg(QString::fromLatin1(peptide));
    }
    RawConnection connection(m_dbPath);
    QVERIFY(connection.db);
    if (valueLimit > 0)
        sqlite3_limit(connection.db, SQLITE_LIMIT_VARIABLE_NUMBER, valueLimit);
    HitTableWriter writer(connection.db);
    QVERIFY2(writeAll(writer, *hits.set), qPrintable(writer.errorText()));
    QCOMPARE(storedRows(), expected);
}

void TestHitTable::writerRollBackKeepsOldRows()
{
    // Both scans use default rules and no reporter; only the second scan's status is checked.
    const FileScan worked =
        FileScan::run(fixture("worked-example-three-strains.fa"), ScanRules(), nullptr, false);
    const QList<Strain> strains = manyHitStrains();
    const QString many = writeStrains(strains);
    const FileScan other = FileScan::run(many, ScanRules(), nullptr, false);
    QCOMPARE(other.status, FileScan::Status::Done);
    RawConnection connection(m_dbPath);
    QVERIFY(connection.db);
    {
        HitTableWriter writer(connection.db);
        QVERIFY2(writeAll(writer, *worked.hits), qPrintable(writer.errorText()));

        // Rolled back after several statements' worth of rows.
        QVERIFY(writer.begin());
        for (int strain = 0; strain < other.hits->strainCount(); ++strain)
            QVERIFY(writer.writeStrain(*other.hits, strain));
        // After several statements' worth of rows, rollBack() must leave no transaction open and
        // the four committed rows as they were.
        writer.rollBack();
        QCOMPARE(sqlite3_get_autocommit(connection.db), 1);
        QCOMPARE(storedRows(), workedExampleRows);

        // Left without a commit.
        QVERIFY(writer.begin());
        QVERIFY(writer.writeStrain(*other.hits, 0));
    }
    // The writer went out of scope mid-storing; autocommit 1 and the old rows show that its
    // destruction undid the uncommitted writes.
    QCOMPARE(sqlite3_get_autocommit(connection.db), 1);
    QCOMPARE(storedRows(), workedExampleRows);

    // And the writer stores again after a rollback.
    HitTableWriter writer(connection.db);
    QVERIFY(writer.begin());
    QVERIFY(writer.writeStrain(*other.hits, 0));
    writer.rollBack();
    // After a rollback the same writer stores all of many.fa with ids from 1.
    QVERIFY2(writeAll(writer, *other.hits), qPrintable(writer.errorText()));
    QCOMPARE(storedRows(), referenceRows(strains));
}

void TestHitTable::writerDrop()
{
    const FileScan worked =
        FileScan::run(fixture("worked-example-three-strains.fa"), ScanRules(), nullptr, false);
    RawConnection connection(m_dbPath);
    QVERIFY(connection.db);
    HitTableWriter writer(connection.db);
    QVERIFY2(writeAll(writer, *worked.hits), qPrintable(writer.errorText()));
    QVERIFY(tableExists(QStringLiteral("tempTable")));

    // drop() removes tempTable; the second call, on a missing table, also returns true.
    QVERIFY2(writer.drop(), qPrintable(writer.errorText()));
    QVERIFY(!tableExists(QStringLiteral("tempTable")));
    // Dropping what is not there is no failure.
    QVERIFY2(writer.drop(), qPrintable(writer.errorText()));

    // Dropping in the middle of a storing undoes the storing too.
    QVERIFY(writer.begin());
    QVERIFY(writer.writeStrain(*worked.hits, 0));
    // Dropping after begin and one strain also ends the transaction, so autocommit is back to 1.
    QVERIFY2(writer.drop(), qPrintable(writer.errorText()));
    QCOMPARE(sqlite3_get_autocommit(connection.db), 1);
    QVERIFY(!tableExists(QStringLiteral("tempTable")));

    // writeAll creates the table again after the drop.
    QVERIFY2(writeAll(writer, *worked.hits), qPrintable(writer.errorText()));
    QCOMPARE(storedRows(), workedExampleRows);
}

void TestHitTable::writerHoldsTheWriteLock()
{
    const FileScan worked =
        FileScan::run(fixture("worked-example-three-strains.fa"), ScanRules(), nullptr, false);
    RawConnection connection(m_dbPath);
    RawConnection other(m_dbPath);
    QVERIFY(connection.db && other.db);

    // From begin() on no other writer slips in.
    HitTableWriter writer(connection.db);
    QVERIFY(writer.begin());
    // The other connection cannot start a write transaction and gets SQLITE_BUSY, so the writer
    // took the write lock in begin(), before any row.
    QVERIFY(!other.exec("BEGIN IMMEDIATE;"));
    QCOMPARE(sqlite3_errcode(other.db), SQLITE_BUSY);
    QVERIFY(writer.writeStrain(*worked.hits, 0));
    QVERIFY(writer.commit());
    // After the commit the lock is free, and the other connection now holds it.
    QVERIFY(other.exec("BEGIN IMMEDIATE;"));

    // Nor does the writer start while another holds the lock.
    QVERIFY(!writer.begin());
    QVERIFY2(writer.errorText().contains(QLatin1String("database is locked")),
             qPrintable(writer.errorText()));
    // rollBack() is called even though begin() failed; the other connection's ROLLBACK still
    // succeeds afterwards.
    writer.rollBack();
    QVERIFY(other.exec("ROLLBACK;"));
    QVERIFY2(writeAll(writer, *worked.hits), qPrintable(writer.errorText()));
    // Ids start from 1 again and the strain committed earlier is replaced, so only the four worked
    // rows remain.
    QCOMPARE(storedRows(), workedExampleRows);
}

// Runs the tests under a QCoreApplication with no GUI, which gives the signal waits their event
// loop.
QTEST_GUILESS_MAIN(TestHitTable)
#include "tst_hittable.moc"
