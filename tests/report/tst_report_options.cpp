#include "ReportProcess.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString dataDir = QStringLiteral(QUENMARK_TEST_DATA);

// The options a text names: "--name" in --help and the README, "\-\-name" in roff.
QSet<QString> optionsNamed(QString text)
{
    text.replace(QLatin1String("\\-"), QLatin1String("-"));
    QSet<QString> names;
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--([a-z][a-z-]*[a-z])"));
    for (const QRegularExpressionMatch &match : option.globalMatch(text))
        names.insert(match.captured(1));
    return names;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// "hits, sites, ..., all": the outputs of a sentence that lists the order of
// standard output, after `lead` and up to its closing bracket or full stop.
QStringList orderAfter(const QString &text, const QString &lead)
{
    const qsizetype at = text.indexOf(lead);
    if (at < 0)
        return {};
    QString list = text.mid(at + lead.size());
    list = list.left(list.indexOf(QRegularExpression(QStringLiteral("[).]"))));
    list.replace(QLatin1String("\\-"), QLatin1String("-"));
    QStringList names = list.simplified().split(QStringLiteral(", "));
    return names;
}

} // namespace

// --help, the man page and the README are made from, or checked against, one table
// of options: they name the same options and give the same order of the outputs on
// standard output; the command writes them in that order.
class TestReportOptions : public QObject
{
    Q_OBJECT

private slots:
    void helpManPageAndReadmeNameTheSameOptions()
    {
        const ReportRun run = runReport({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        const QSet<QString> help = optionsNamed(QString::fromUtf8(run.out));
        QVERIFY(help.contains(QStringLiteral("counts-chart")));
        QVERIFY(help.contains(QStringLiteral("no-carbamidomethyl")));

        const QString page = readText(QStringLiteral(QUENMARK_MAN_PAGE));
        QVERIFY2(!page.isEmpty(), QUENMARK_MAN_PAGE);
        QCOMPARE(optionsNamed(page), help);

        // The README also names other programs' options (cmake's, the benchmarks'):
        // it must name every option of the command.
        const QSet<QString> readme = optionsNamed(readText(QStringLiteral(QUENMARK_README)));
        const QSet<QString> missing = help - readme;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringList(missing.begin(), missing.end()).join(u' ')));
    }

    void standardOutputOrderIsOneEverywhere()
    {
        const QString help = QString::fromUtf8(runReport({QStringLiteral("--help")}).out);
        const QStringList order = orderAfter(help, QStringLiteral("in this order:"));
        QCOMPARE(order.first(), QStringLiteral("hits"));
        QCOMPARE(order.last(), QStringLiteral("all"));
        QVERIFY(order.contains(QStringLiteral("counts-by-year")));
        QCOMPARE(orderAfter(readText(QStringLiteral(QUENMARK_MAN_PAGE)), QStringLiteral("in this order:")),
                 order);
        QCOMPARE(orderAfter(readText(QStringLiteral(QUENMARK_README)),
                            QStringLiteral("in the order `--help` gives (")),
                 order);
    }

    // Every output that can go to standard output, all of them at once: each is
    // written whole, in the order --help gives, the first line of each its own.
    void outputsFollowEachOtherInTheOrderHelpGives()
    {
        const QString help = QString::fromUtf8(runReport({QStringLiteral("--help")}).out);
        const QStringList order = orderAfter(help, QStringLiteral("in this order:"));
        QStringList arguments{dataDir + QStringLiteral("/gainloss-positions.fa"),
                              QStringLiteral("--reference"), QStringLiteral("ref")};
        QList<QByteArray> alone;
        for (const QString &output : order) {
            arguments << QStringLiteral("--") + output << QStringLiteral("-");
            const ReportRun run =
                runReport({dataDir + QStringLiteral("/gainloss-positions.fa"), QStringLiteral("--reference"),
                           QStringLiteral("ref"), QStringLiteral("--") + output, QStringLiteral("-")});
            QVERIFY2(run.exitCode == 0, run.err.constData());
            QVERIFY2(!run.out.isEmpty(), qPrintable(output));
            alone << run.out;
        }
        const ReportRun together = runReport(arguments);
        QVERIFY2(together.exitCode == 0, together.err.constData());
        QCOMPARE(together.out, alone.join(QByteArray()));
    }

    // A character device takes any number of outputs; a file takes one.
    void characterDeviceTakesSeveralOutputs()
    {
        QTemporaryDir dir;
        const QString fasta = dataDir + QStringLiteral("/sites-four-strains.fa");
        const ReportRun devices = runReport({fasta, QStringLiteral("--strains"), QStringLiteral("/dev/null"),
                                             QStringLiteral("--counts-by-year"), QStringLiteral("/dev/null"),
                                             QStringLiteral("--sites"), QStringLiteral("/dev/null")});
        QCOMPARE(devices.err, QByteArray());
        QCOMPARE(devices.exitCode, 0);
        // Written as it is, not replaced by a file renamed over it.
        struct stat info;
        QCOMPARE(::stat("/dev/null", &info), 0);
        QVERIFY(S_ISCHR(info.st_mode));

        const QString file = dir.filePath(QStringLiteral("out.tsv"));
        const ReportRun files =
            runReport({fasta, QStringLiteral("--strains"), file, QStringLiteral("--counts-by-year"), file});
        QCOMPARE(files.exitCode, 2);
        QCOMPARE(files.err, ("quenmark-report: --strains and --counts-by-year name the same file, " + file +
                             "; see --help\n")
                                .toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestReportOptions)
#include "tst_report_options.moc"
