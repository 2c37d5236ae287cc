// The batch command's input as it comes: gzip files and standard input (plain or
// gzip) give the very bytes the plain file gives; damaged gzip data fails with its
// reason.

#include "Gzip.h"
#include "ReportProcess.h"

#include <QTemporaryDir>
#include <QTest>

class TestReportInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameOutputs_data();
    void sameOutputs();
    void damagedInput_data();
    void damagedInput();
    void emptyStandardInput();
    void referenceWithStandardInput();

private:
    QString write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

void TestReportInput::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestReportInput::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    return writeFile(path, bytes) ? path : QString();
}

void TestReportInput::sameOutputs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");

    const QString worked = QStringLiteral("worked-example-three-strains.fa");
    const QString mixed = QStringLiteral("hits-mixed-headers.fa");
    QTest::newRow("worked example, hits") << worked << QStringList{"--hits", "-"};
    QTest::newRow("worked example, all") << worked << QStringList{"--all", "-"};
    QTest::newRow("worked example, sites") << worked << QStringList{"--sites", "-"};
    QTest::newRow("mixed headers, hits") << mixed << QStringList{"--hits", "-"};
    QTest::newRow("mixed headers, all and sites") << mixed << QStringList{"--all", "-", "--sites", "-"};
    QTest::newRow("four strains, sites")
        << QStringLiteral("sites-four-strains.fa") << QStringList{"--sites", "-"};
    QTest::newRow("aligned, hits and sites")
        << QStringLiteral("numbering-aligned.fa") << QStringList{"--aligned", "--hits", "-", "--sites", "-"};
    QTest::newRow("reference file, hits")
        << QStringLiteral("reference-strains.fa")
        << QStringList{"--reference", fixture("reference-40.fa"), "--hits", "-", "--sites", "-"};
}

// The plain file, a gzip copy of it (one member and several), and both through a
// pipe as standard input: the same bytes out.
void TestReportInput::sameOutputs()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    const QByteArray text = fileBytes(fixture(file));
    const ReportRun expected = runReport(QStringList{fixture(file)} + options);
    QCOMPARE(expected.exitCode, 0);
    QVERIFY(!expected.out.isEmpty());

    const QByteArray oneMember = gzipped(text);
    const QByteArray members = gzippedMembers(text, 3);
    const QString gzipFile = write(QStringLiteral("input.fa.gz"), oneMember);
    // The ending does not matter: gzip data is told by its first bytes.
    const QString membersFile = write(QStringLiteral("members.fa"), members);
    const QList<ReportRun> runs{
        runReport(QStringList{gzipFile} + options),
        runReport(QStringList{membersFile} + options),
        runReportOnInput(QStringList{"-"} + options, text),
        runReportOnInput(QStringList{"-"} + options, members),
    };
    // The same warnings too, where the file gives any.
    for (const ReportRun &run : runs) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected.out);
        QCOMPARE(run.err, expected.err);
    }
}

void TestReportInput::damagedInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("reason");

    const QByteArray member = gzipped(fileBytes(fixture(QStringLiteral("hits-mixed-headers.fa"))));
    QTest::newRow("cut short") << member.first(member.size() - 5)
                               << QByteArray("The gzip data ends too early: the file is cut short.");
    QByteArray checksum = member;
    checksum[checksum.size() - 8] = char(checksum.at(checksum.size() - 8) ^ 0x10);
    QTest::newRow("checksum wrong") << checksum
                                    << QByteArray("The gzip data is damaged (incorrect data check).");
}

// A file and standard input alike: exit code 2 and the reason, no output.
void TestReportInput::damagedInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, reason);
    const QString path = write(QStringLiteral("damaged.fa.gz"), bytes);
    const ReportRun fromFile = runReport(QStringList{path, "--hits", "-"});
    QCOMPARE(fromFile.exitCode, 2);
    QCOMPARE(fromFile.out, QByteArray());
    QCOMPARE(fromFile.err, "quenmark-report: cannot read " + path.toUtf8() + ": " + reason + '\n');

    const ReportRun fromInput = runReportOnInput(QStringList{"-", "--hits", "-"}, bytes);
    QCOMPARE(fromInput.exitCode, 2);
    QCOMPARE(fromInput.out, QByteArray());
    QCOMPARE(fromInput.err, "quenmark-report: cannot read standard input: " + reason + '\n');
}

void TestReportInput::emptyStandardInput()
{
    for (const QByteArray &input : {QByteArray(), gzipped(QByteArray())}) {
        const ReportRun run = runReportOnInput(QStringList{"-", "--all", "-"}, input);
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.err, QByteArray("File Content NULL valid Item!\n"));
    }
}

// Standard input is read once: a reference must be a file, which may be gzip too.
void TestReportInput::referenceWithStandardInput()
{
    const QByteArray text = fileBytes(fixture(QStringLiteral("reference-strains.fa")));
    const ReportRun byName = runReportOnInput(QStringList{"-", "--reference", "upper", "--hits", "-"}, text);
    QCOMPARE(byName.exitCode, 2);
    QCOMPARE(byName.out, QByteArray());
    QCOMPARE(byName.err,
             "quenmark-report: --reference with standard input must name a FASTA file; see --help\n");

    const QString reference =
        write(QStringLiteral("reference.fa.gz"), gzipped(fileBytes(fixture("reference-40.fa"))));
    const ReportRun expected = runReport(QStringList{fixture("reference-strains.fa"), "--reference",
                                                     fixture("reference-40.fa"), "--sites", "-"});
    QCOMPARE(expected.exitCode, 0);
    const ReportRun run =
        runReportOnInput(QStringList{"-", "--reference", reference, "--sites", "-"}, gzipped(text));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, expected.out);
}

QTEST_GUILESS_MAIN(TestReportInput)
#include "tst_report_input.moc"
