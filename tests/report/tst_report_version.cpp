#include "ReportProcess.h"

#include <QTest>

// --version names the command and the project's version, whatever else is given.
class TestReportVersion : public QObject
{
    Q_OBJECT

private slots:
    void version_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("alone") << QStringList{"--version"};
        QTest::newRow("with a file and an output") << QStringList{"missing.fa", "--hits", "-", "--version"};
    }

    void version()
    {
        QFETCH(QStringList, arguments);
        const ReportRun run = runReport(arguments);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray("quenmark-report 1.0\n"));
        QCOMPARE(run.err, QByteArray());
    }

    void helpListsVersion()
    {
        const ReportRun run = runReport({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("\n  --version    show the version\n"), run.out.constData());
    }
};

QTEST_GUILESS_MAIN(TestReportVersion)
#include "tst_report_version.moc"
