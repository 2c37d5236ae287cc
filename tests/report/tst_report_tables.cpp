#include "DataProcess.h"
#include "ReportProcess.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(QUENMARK_TEST_DATA "/") + name;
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
    for (int i = 0; i < options.size(); ++i)
        QCOMPARE(fileBytes(m_dir->filePath(QStringLiteral("out%1.txt").arg(i))),
                 fileBytes(fixture(expected.at(i))));
    // The private database is gone with the run; the working folder holds no temp.dat.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("temp.dat"))));
}

void TestReportTables::keepsTheHitTableInTheGivenDatabase()
{
    // A window program's temp.dat in the working folder stays untouched.
    const QString windowDatabase = m_dir->filePath(QStringLiteral("temp.dat"));
    QVERIFY(openDefaultDatabase(windowDatabase));
    DataProcess window(fixture(QStringLiteral("shared-peptide-two-windows.fa")));
    QVERIFY(window.insertData());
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
    QCOMPARE(storedRows(), (QStringList{"1|>s1|1|3|11|NGS|6|KAANGSTARL", "2|>s2|1|3|11|NGS|6|KAANGSTARL",
                                        "3|>s2|2|11|18|NET|14|RLLNETYKA", "4|>s3|1|2|11|NGS|6|RQAANGSTARL"}));
}

void TestReportTables::unusableDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("a folder") << "folder"
                              << "unable to open database file";
    QTest::newRow("not a database") << "garbage"
                                    << "file is not a database";
}

void TestReportTables::unusableDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QString db = m_dir->filePath(QStringLiteral("db"));
    if (kind == u"folder") {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("db")));
    } else {
        QFile file(db);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '#'));
    }
    const QString out = m_dir->filePath(QStringLiteral("detail.txt"));
    const ReportRun run =
        runReport({fixture(QStringLiteral("worked-example-three-strains.fa")), "--detail", out, "--db", db},
                  m_dir->path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    QVERIFY(!QFile::exists(out));
}

void TestReportTables::windowProgramKeepsItsHits()
{
    // A window program stores its file; the batch command then stores another file
    // in the same database; the window's tables still show its own file.
    const QString db = m_dir->filePath(QStringLiteral("temp.dat"));
    QVERIFY(openDefaultDatabase(db));
    DataProcess window(fixture(QStringLiteral("worked-example-three-strains.fa")));
    QVERIFY(window.insertData());

    const QString shared = fixture(QStringLiteral("shared-peptide-two-windows.fa"));
    const QString inShared = m_dir->filePath(QStringLiteral("shared.txt"));
    const QString alone = m_dir->filePath(QStringLiteral("alone.txt"));
    QCOMPARE(runReport({shared, "--all", inShared, "--db", db}, m_dir->path()).exitCode, 0);
    QCOMPARE(runReport({shared, "--all", alone}, m_dir->path()).exitCode, 0);
    QCOMPARE(fileBytes(inShared), fileBytes(alone));

    QVector<QStringList> *rows = window.aggregate(2);
    QVERIFY(rows);
    QCOMPARE(*rows, (QVector<QStringList>{{"1", "7", "100(3)", "KAANGSTARL\nRQAANGSTARL\n"},
                                          {"2", "15", "33.3333(1)", "RLLNETYKA\n"}}));
}

QTEST_GUILESS_MAIN(TestReportTables)
#include "tst_report_tables.moc"
