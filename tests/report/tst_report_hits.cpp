#include "ReportProcess.h"
#include "SequonReference.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString dataDir = QStringLiteral(QUENMARK_TEST_DATA);
const QByteArray hitsHeader = "item\tno\tfrom\tto\tsequon\tposition\tpeptide\n";
// The empty last item and ">no hits" of hits-mixed-headers.fa.
const QByteArray mixedHeadersWarnings =
    noResiduesWarningLines("1 of 7 items holds no residues.") +
    lowerCaseWarningLines("1 of 7 items holds lower-case residues that would form sequons in upper case.");

} // namespace

class TestReportHits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void help();
    void usageErrors_data();
    void usageErrors();
    void unreadableFile_data();
    void unreadableFile();
    void fileWithoutItems_data();
    void fileWithoutItems();
    void hitListing_data();
    void hitListing();
    void unwritableOutput();
    void randomFilesFollowTheRules();

private:
    QTemporaryDir m_dir;
};

void TestReportHits::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestReportHits::help()
{
    const ReportRun run = runReport({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("Usage: quenmark-report FILE "), run.out.constData());
    QVERIFY(run.out.contains("--hits OUT"));
    // Without --db nothing is written to a database: the text says so.
    QVERIFY2(
        run.out.contains("  --db PATH    also write the hit table (tempTable, as the window stores it)\n"
                         "               into the SQLite file PATH; without it no database is written.\n"),
        run.out.constData());
    QVERIFY(!run.out.contains("temporary"));
    QCOMPARE(run.err, QByteArray());
}

void TestReportHits::usageErrors_data()
{
    const QString fasta = dataDir + QStringLiteral("/hits-mixed-headers.fa");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("nothing") << QStringList{} << QByteArray("no FASTA file given");
    QTest::newRow("no output") << QStringList{fasta} << QByteArray("no output asked for");
    QTest::newRow("unknown option") << QStringList{fasta, "--hits", "-", "--bogus"}
                                    << QByteArray("unknown option '--bogus'");
    QTest::newRow("unknown option, one dash")
        << QStringList{fasta, "-bogus", "--hits", "-"} << QByteArray("unknown option '-bogus'");
    QTest::newRow("unknown option with a value")
        << QStringList{fasta, "--hits", "-", "--bogus=1"} << QByteArray("unknown option '--bogus'");
    QTest::newRow("two unknown options") << QStringList{fasta, "--foo", "--hits", "-", "-bar"}
                                         << QByteArray("unknown options '--foo', '-bar'");
    QTest::newRow("value of a switch") << QStringList{fasta, "--hits", "-", "--aligned=yes"}
                                       << QByteArray("unexpected value after '--aligned'");
    QTest::newRow("missing value") << QStringList{fasta, "--hits"}
                                   << QByteArray("missing value after '--hits'");
    QTest::newRow("two files") << QStringList{fasta, fasta, "--hits", "-"}
                               << QByteArray("only one FASTA file can be read at a time");
    QTest::newRow("hits twice") << QStringList{fasta, "--hits", "-", "--hits", "x"}
                                << QByteArray("--hits is given more than once");
    QTest::newRow("db twice") << QStringList{fasta, "--db", "a.db", "--db", "b.db"}
                              << QByteArray("--db is given more than once");
    QTest::newRow("db empty") << QStringList{fasta, "--db="} << QByteArray("--db needs a value");
}

void TestReportHits::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, reason);

    const ReportRun run = runReport(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, "quenmark-report: " + reason + "; see --help\n");
}

void TestReportHits::unreadableFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.fa"))
                             << QByteArray("No such file or directory");
    QTest::newRow("folder") << m_dir.path() << QByteArray("Is a directory");
}

void TestReportHits::unreadableFile()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, reason);

    const QString out = m_dir.filePath(QStringLiteral("unread.tsv"));
    const ReportRun run = runReport({path, QStringLiteral("--hits"), out});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, "quenmark-report: cannot read " + path.toUtf8() + ": " + reason + "\n");
    QVERIFY(!QFile::exists(out));
}

void TestReportHits::fileWithoutItems_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank lines") << QByteArray("\n  \r\n\n");
}

void TestReportHits::fileWithoutItems()
{
    QFETCH(QByteArray, content);

    const QString fasta = m_dir.filePath(QStringLiteral("no-item.fa"));
    QFile file(fasta);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    file.close();

    const QString out = m_dir.filePath(QStringLiteral("no-item.tsv"));
    const ReportRun run = runReport({fasta, QStringLiteral("--hits"), out});
    QCOMPARE(run.exitCode, 3);
    QCOMPARE(run.err, QByteArray("File Content NULL valid Item!\n"));
    QCOMPARE(run.out, QByteArray());
    QVERIFY(!QFile::exists(out));
}

void TestReportHits::hitListing_data()
{
    const QString fasta = dataDir + QStringLiteral("/hits-mixed-headers.fa");
    const QString out = m_dir.filePath(QStringLiteral("hits.tsv"));
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("outFile"); // empty: standard output
    QTest::newRow("to a file") << QStringList{fasta, "--hits", out} << out;
    QTest::newRow("option first, with =") << QStringList{"--hits=" + out, fasta} << out;
    QTest::newRow("to standard output") << QStringList{fasta, "--hits", "-"} << QString();
}

// The fixture holds text before the first header, database-style and bare headers,
// an adjacent pair, sequences split over lines, lower case and an empty last item.
void TestReportHits::hitListing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, outFile);

    if (!outFile.isEmpty())
        QFile::remove(outFile);
    const ReportRun run = runReport(arguments);
    QCOMPARE(run.err, mixedHeadersWarnings);
    QCOMPARE(run.exitCode, 0);
    const QByteArray expected = fileBytes(dataDir + QStringLiteral("/hits-mixed-headers.hits.tsv"));
    QVERIFY(expected.startsWith(hitsHeader));
    if (outFile.isEmpty()) {
        QCOMPARE(run.out, expected);
    } else {
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(fileBytes(outFile), expected);
    }
}

void TestReportHits::unwritableOutput()
{
    const QString out = m_dir.filePath(QStringLiteral("no-such-folder/hits.tsv"));
    const ReportRun run =
        runReport({dataDir + QStringLiteral("/hits-mixed-headers.fa"), QStringLiteral("--hits"), out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.startsWith(mixedHeadersWarnings + "quenmark-report: cannot write " + out.toUtf8() + ": "),
        run.err.constData());
}

// Random files in every header style, line end and line width; the listing must be
// the hits that the rules give for the items as written.
void TestReportHits::randomFilesFollowTheRules()
{
    static const QString residues = QStringLiteral("NNNNSSSTTTPKRRAGVLnk");
    QRandomGenerator random(2024);
    for (int round = 0; round < 40; ++round) {
        const QByteArray lineEnd = random.bounded(2) ? "\r\n" : "\n";
        QByteArray file;
        QByteArray expected = hitsHeader;
        const int itemCount = 1 + int(random.bounded(30));
        for (int item = 0; item < itemCount; ++item) {
            const QString id = QStringLiteral("id%1").arg(item);
            QString name = QLatin1Char('>') + id;
            switch (random.bounded(4)) {
            case 0:
                file += ">" + id.toUtf8() + " /note " + QByteArray::number(item) + lineEnd;
                break;
            case 1:
                file += ">" + id.toUtf8() + " description with words" + lineEnd;
                break;
            case 2:
                file += ">" + id.toUtf8() + lineEnd;
                break;
            default:
                file += ">" + lineEnd;
                name = QStringLiteral("Item with no tag");
            }
            QString sequence;
            const int length = int(random.bounded(200));
            for (int i = 0; i < length; ++i)
                sequence += residues.at(random.bounded(int(residues.size())));
            const int width = 1 + int(random.bounded(80));
            for (qsizetype start = 0; start < sequence.size(); start += width) {
                file += sequence.mid(start, width).toUtf8() + lineEnd;
                if (random.bounded(10) == 0)
                    file += lineEnd;
            }
            for (const SequonReference::Hit &hit : SequonReference::hits(sequence)) {
                expected += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                                .arg(name)
                                .arg(hit.indexNo)
                                .arg(hit.prefixPos + 1)
                                .arg(hit.suffixPos + 1)
                                .arg(hit.tag)
                                .arg(hit.tagPos + 1)
                                .arg(hit.truncation)
                                .toUtf8();
            }
        }
        const QString fasta = m_dir.filePath(QStringLiteral("random.fa"));
        QFile out(fasta);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(file), file.size());
        out.close();

        const ReportRun run = runReport({fasta, QStringLiteral("--hits"), QStringLiteral("-")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out == expected, file.constData());
    }
}

QTEST_GUILESS_MAIN(TestReportHits)
#include "tst_report_hits.moc"
