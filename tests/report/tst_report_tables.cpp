#include "AnalysisJobs.h"
#include "DataProcess.h"
#include "ReportProcess.h"
#include "ResultAggregation.h"
#include "ScriptedProgress.h"
#include "SessionWait.h"
#include "TableText.h"
#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

constexpr int waitLimit = 30000;

const QStringList workedExampleRows = {"1|>s1|1|3|11|NGS|6|KAANGSTARL", "2|>s2|1|3|11|NGS|6|KAANGSTARL",
                                       "3|>s2|2|11|18|NET|14|RLLNETYKA", "4|>s3|1|2|11|NGS|6|RQAANGSTARL"};

// Reads and stores the file as the window does; true when the table was completed.
bool readAndStore(DataProcess &window)
{
    return readInto(window, waitLimit) && storeInto(window, waitLimit);
}

// The files of a folder, sorted.
QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestReportTables : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesTheSavedTables_data();
    void writesTheSavedTables();
    void keepsTheHitTableInTheGivenDatabase();
    void databaseAlone();
    void existingDatabaseKeepsItsOtherTables();
    void interruptedDatabaseLeavesNothing();
    void unusableDatabase_data();
    void unusableDatabase();
    void windowProgramKeepsItsHits();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReportTables::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestReportTables::cleanup()
{
    closeDefaultDatabase();
    m_dir.reset();
}

void TestReportTables::writesTheSavedTables_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");

    const QString detail = QStringLiteral("worked-example-three-strains.detail.txt");
    const QString summary = QStringLiteral("worked-example-three-strains.summary.txt");
    const QString all = QStringLiteral("worked-example-three-strains.all.txt");
    QTest::newRow("detail") << QStringList{"--detail"} << QStringList{detail};
    QTest::newRow("summary") << QStringList{"--summary"} << QStringList{summary};
    QTest::newRow("all") << QStringList{"--all"} << QStringList{all};
    QTest::newRow("all three in one run")
        << QStringList{"--summary", "--all", "--detail"} << QStringList{summary, all, detail};
}

void TestReportTables::writesTheSavedTables()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);

    QStringList arguments{fixture(QStringLiteral("worked-example-three-strains.fa"))};
    for (int i = 0; i < options.size(); ++i)
        arguments << options.at(i) << m_dir->filePath(QStringLiteral("out%1.txt").arg(i));
    const ReportRun run = runReport(arguments, m_dir->path());
    QCOMPARE(run.exitCode, 0);
    // Standard error is no terminal here: no progress line.
    QCOMPARE(run.err, QByteArray());
    QStringList outputs;
    for (int i = 0; i < options.size(); ++i) {
        outputs << QStringLiteral("out%1.txt").arg(i);
        QCOMPARE(fileBytes(m_dir->filePath(outputs.last())), fileBytes(fixture(expected.at(i))));
    }
    // No database without --db: the working folder holds the outputs and nothing
    // else, no temp.dat and no journal.
    QCOMPARE(folderEntries(m_dir->path()), outputs);
}

void TestReportTables::keepsTheHitTableInTheGivenDatabase()
{
    // A window program's temp.dat in the working folder stays untouched.
    const QString windowDatabase = m_dir->filePath(QStringLiteral("temp.dat"));
    QVERIFY(openDefaultDatabase(windowDatabase));
    {
        DataProcess window(fixture(QStringLiteral("shared-peptide-two-windows.fa")));
        QVERIFY(readAndStore(window));
    }
    closeDefaultDatabase();
    const QByteArray windowBytes = fileBytes(windowDatabase);

    const QString db = m_dir->filePath(QStringLiteral("hits.db"));
    const QString out = m_dir->filePath(QStringLiteral("summary.txt"));
    const ReportRun run =
        runReport({fixture(QStringLiteral("worked-example-three-strains.fa")), "--summary", out, "--db", db},
                  m_dir->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(fileBytes(out), fileBytes(fixture(QStringLiteral("worked-example-three-strains.summary.txt"))));
    QCOMPARE(fileBytes(windowDatabase), windowBytes);

    QVERIFY(openDefaultDatabase(db));
    QCOMPARE(storedRows(), workedExampleRows);
}

void TestReportTables::databaseAlone()
{
    // --db is an output of its own: the hit table and nothing else.
    const QString db = m_dir->filePath(QStringLiteral("hits.db"));
    const ReportRun run =
        runReport({fixture(QStringLiteral("worked-example-three-strains.fa")), "--db", db}, m_dir->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(folderEntries(m_dir->path()), QStringList{QStringLiteral("hits.db")});
    QVERIFY(openDefaultDatabase(db));
    QCOMPARE(storedRows(), workedExampleRows);
}

void TestReportTables::existingDatabaseKeepsItsOtherTables()
{
    // A database of the user's own: --db writes tempTable in it and leaves the rest.
    const QString db = m_dir->filePath(QStringLiteral("mine.db"));
    QVERIFY(openDefaultDatabase(db));
    {
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO notes(text) VALUES ('first'), ('second')")));
    }
    closeDefaultDatabase();
    const ReportRun run =
        runReport({fixture(QStringLiteral("worked-example-three-strains.fa")), "--db", db}, m_dir->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(folderEntries(m_dir->path()), QStringList{QStringLiteral("mine.db")});
    QVERIFY(openDefaultDatabase(db));
    QCOMPARE(storedRows(), workedExampleRows);
    QSqlQuery notes(QStringLiteral("SELECT text FROM notes ORDER BY id"));
    QStringList texts;
    while (notes.next())
        texts << notes.value(0).toString();
    QCOMPARE(texts, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void TestReportTables::interruptedDatabaseLeavesNothing()
{
    // Ended by a signal while it writes a database it creates: neither the database
    // nor its temporary file stays behind.
    QTemporaryDir inputs;
    QVERIFY(inputs.isValid());
    const QString input = inputs.filePath(QStringLiteral("many.fa"));
    QByteArray fasta;
    for (int s = 0; s < 60000; ++s)
        fasta += ">strain-" + QByteArray::number(s) + "\nMKRNATSLKVQRNGSAKEMKRNATSLKVNLTAW\n";
    QVERIFY(writeFile(input, fasta));
    const QString db = m_dir->filePath(QStringLiteral("hits.db"));

    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    process.start(QStringLiteral(QUENMARK_REPORT_PATH), {input, "--db", db});
    QVERIFY(process.waitForStarted(60000));
    const QDir folder(m_dir->path());
    const QStringList parts{QStringLiteral("*.part")};
    const QDir::Filters hidden = QDir::Files | QDir::Hidden;
    QDeadlineTimer deadline(60000);
    while (folder.entryList(parts, hidden).isEmpty() && process.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        QThread::usleep(200);
    QVERIFY2(!folder.entryList(parts, hidden).isEmpty(), "the database was being written");
    process.terminate();
    QVERIFY(process.waitForFinished(60000));
    if (process.exitStatus() == QProcess::NormalExit) {
        // The storing won the race to its end: the whole database, alone.
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(folderEntries(m_dir->path()), QStringList{QStringLiteral("hits.db")});
        QVERIFY(openDefaultDatabase(db));
        QCOMPARE(storedRows().size(), 60000 * 4);
        return;
    }
    QCOMPARE(folderEntries(m_dir->path()), QStringList());
}

void TestReportTables::unusableDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("a folder") << "folder"
                              << "cannot open the database";
    QTest::newRow("not a database") << "garbage"
                                    << "database error: file is not a database";
    QTest::newRow("tempTable of other columns") << "columns"
                                                << "database error: table tempTable has no column named";
}

void TestReportTables::unusableDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QString db = m_dir->filePath(QStringLiteral("db"));
    if (kind == u"folder") {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("db")));
    } else if (kind == u"garbage") {
        QFile file(db);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '#'));
    } else {
        QVERIFY(openDefaultDatabase(db));
        QSqlQuery query;
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE tempTable(name TEXT, site INTEGER)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO tempTable VALUES ('kept', 7)")));
        query.finish();
        closeDefaultDatabase();
    }
    const QByteArray before = kind == u"folder" ? QByteArray() : fileBytes(db);
    const QString out = m_dir->filePath(QStringLiteral("detail.txt"));
    const ReportRun run =
        runReport({fixture(QStringLiteral("worked-example-three-strains.fa")), "--detail", out, "--db", db},
                  m_dir->path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith("quenmark-report: " + message.toUtf8()), run.err.constData());
    // No table is written unless the database took every hit, and the database
    // keeps what it held.
    QVERIFY(!QFile::exists(out));
    if (kind != u"folder")
        QCOMPARE(fileBytes(db), before);
}

void TestReportTables::windowProgramKeepsItsHits()
{
    // A window program stores its file; the batch command then stores another file
    // in the same database; the window's tables still show its own file.
    const QString db = m_dir->filePath(QStringLiteral("temp.dat"));
    QVERIFY(openDefaultDatabase(db));
    DataProcess window(fixture(QStringLiteral("worked-example-three-strains.fa")));
    QVERIFY(readAndStore(window));

    const QString shared = fixture(QStringLiteral("shared-peptide-two-windows.fa"));
    const QString inShared = m_dir->filePath(QStringLiteral("shared.txt"));
    const QString alone = m_dir->filePath(QStringLiteral("alone.txt"));
    QCOMPARE(runReport({shared, "--all", inShared, "--db", db}, m_dir->path()).exitCode, 0);
    QCOMPARE(runReport({shared, "--all", alone}, m_dir->path()).exitCode, 0);
    QCOMPARE(fileBytes(inShared), fileBytes(alone));
    // The table is the batch command's now.
    QCOMPARE(storedRows().size(), 6);

    ScriptedProgress progress;
    QObject context;
    AggregateJob *job = ResultAggregation::make(window.hits(), TableKind::Summary, &progress, &context);
    QVERIFY(job);
    QByteArray text;
    connect(job, &Job::succeeded, &context, [job, &text] { text = TableText::utf8(*job->table()); });
    job->start();
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), waitLimit);
    QCOMPARE(text, fileBytes(fixture(QStringLiteral("worked-example-three-strains.summary.txt"))));
    QVERIFY(progress.failures.isEmpty());
}

QTEST_GUILESS_MAIN(TestReportTables)
#include "tst_report_tables.moc"
