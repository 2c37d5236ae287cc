/*
 * Tests DataProcess::aggregate() in detail mode 1 and summary mode 2 after insertData() has stored
 * a strain file. The results are checked against fixed expected rows and against rows that
 * grouping statements compute directly on tempTable. Further cases cover cancels, a broken
 * database file and several DataProcess objects sharing one database. init() gives each test a
 * fresh TemporaryDatabase and allows the native handle; some tests switch it off to run the same
 * checks through QSqlQuery. Progress is watched through a ScriptedProgress whose cancelAtStep
 * makes it cancel at a chosen step.
 */
#include "DataProcess.h"
#include "HitTable.h"
#include "ScriptedProgress.h"
#include "TestDatabase.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Rows = QVector<QStringList>;

namespace {

QString fixture(const char *name)
{
    // The macro is joined to the "/" by string literal concatenation, so it must expand to a
    // literal.
    return QStringLiteral(QUENMARK_TEST_DATA "/") + QLatin1String(name);
}

// Columns as rowsByStatements builds them: row number, site (tagPos + 1), span, percentage with
// count, and the peptide with its end residues in parentheses. The last entry holds the distinct
// names, each followed by a line feed.
const Rows workedDetail = {
    {"1", "7", "3-12", "33.3333(1)", "(R)QAANGSTAR(L)", ">s3\n"},
    {"2", "7", "4-12", "66.6667(2)", "(K)AANGSTAR(L)", ">s1\n>s2\n"},
    {"3", "15", "12-19", "33.3333(1)", "(R)LLNETYK(A)", ">s2\n"},
};
// Summary columns: row number, site, percentage with count, and the distinct peptides of that
// site, each followed by a line feed.
const Rows workedSummary = {
    {"1", "7", "100(3)", "KAANGSTARL\nRQAANGSTARL\n"},
    {"2", "15", "33.3333(1)", "RLLNETYKA\n"},
};

// Takes the rows as the result windows do: copies them and empties the list.
Rows take(QVector<QStringList> *rows)
{
    // A null result becomes a single "<null>" row, so the comparison fails showing that row
    // instead of crashing.
    if (!rows)
        return {QStringList{QStringLiteral("<null>")}};
    const Rows taken = *rows;
    // The list is emptied because aggregate() appends to the same list until it is taken, as
    // rowsAppendUntilTaken checks.
    rows->clear();
    return taken;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    // write() returns -1 on failure; any other count is taken as success.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// The rows that the grouping and list statements of the original design give,
// run by the database itself on the table as stored.
Rows rowsByStatements(int mode, int itemCount)
{
    Rows rows;
    QSqlQuery groups;
    groups.setForwardOnly(true);
    // Mode 1 groups by span, truncation and site, and mode 2 by site alone. Both are ordered by
    // site, and each group's count becomes a percentage of itemCount.
    const bool ran = groups.exec(
        mode == 1 ? QStringLiteral("SELECT COUNT(id) AS nums, prefixPos, suffixPos, truncation, tagPos "
                                   "FROM tempTable GROUP BY prefixPos, suffixPos, truncation, tagPos "
                                   "ORDER BY tagPos ASC ;")
                  : QStringLiteral("SELECT COUNT(id) AS nums, tagPos FROM tempTable GROUP BY tagPos "
                                   "ORDER BY tagPos ASC ;"));
    if (!ran)
        return {QStringList{groups.lastError().text()}};
    while (groups.next()) {
        const int nums = groups.value(0).toInt();
        // 'g' with 6 significant digits drops trailing zeros: 1 of 7 gives 14.2857, 1 of 8 gives
        // 12.5 and 3 of 3 gives 100, matching percentages_data.
        const QString percent = QString::number(double(nums) / itemCount * 100, 'g', 6) + QLatin1Char('(') +
                                QString::number(nums) + QLatin1Char(')');
        QSqlQuery list;
        list.setForwardOnly(true);
        QStringList row{QString::number(rows.size() + 1)};
        if (mode == 1) {
            const QString t = groups.value(3).toString();
            const int tagPos = groups.value(4).toInt();
            // t.mid(1, size - 2) drops the first and last residues, which are shown in
            // parentheses: KAANGSTARL becomes (K)AANGSTAR(L).
            row << QString::number(tagPos + 1)
                << QStringLiteral("%1-%2").arg(groups.value(1).toInt() + 1).arg(groups.value(2).toInt() + 1)
                << percent
                << QLatin1Char('(') + t.left(1) + QLatin1Char(')') + t.mid(1, t.size() - 2) +
                       QLatin1Char('(') + t.right(1) + QLatin1Char(')');
            // Names are listed by truncation and site, not by the whole group, so one peptide at
            // one site shares its list across spans, as listsAcrossGroups expects.
            list.prepare(
                QStringLiteral("SELECT DISTINCT upperItemName FROM tempTable WHERE truncation=?   AND "
                               "tagPos=? ;"));
            list.addBindValue(t);
            list.addBindValue(tagPos);
        } else {
            row << QString::number(groups.value(1).toInt() + 1) << percent;
            list.prepare(QStringLiteral("SELECT DISTINCT truncation FROM tempTable WHERE tagPos=? ;"));
            list.addBindValue(groups.value(1).toInt());
        }
        if (!list.exec())
            return {QStringList{list.lastError().text()}};
        QString entries;
        while (list.next())
            entries += list.value(0).toString() + QLatin1Char('\n');
        // The list text becomes the row's last entry.
        rows << (row << entries);
    }
    return rows;
}

// A file of strains built from a few residues, so that sites, peptides and names
// repeat often; names and residues include quotes, percent signs and letters
// beyond ASCII.
QString randomFasta(quint32 seed, int strains)
{
    // A fixed seed makes each data row reproducible.
    QRandomGenerator random(seed);
    const QStringList residues = {"N", "N", "N", "S", "T", "T",  "K", "R",
                                  "A", "G", "P", "a", "é", "Ａ", "'", "中"};
    const QStringList names = {">alpha", ">beta",  ">it's",  ">%1 strain",
                               ">Ｘ",    ">gamma", ">delta", ">alpha2"};
    QString text;
    for (int s = 0; s < strains; ++s) {
        text += names.at(random.bounded(names.size())) + QStringLiteral(" /note\n");
        // Sequences have 10 to 49 residues, since bounded(40) gives 0 to 39.
        const int length = 10 + random.bounded(40);
        for (int i = 0; i < length; ++i)
            text += residues.at(random.bounded(residues.size()));
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

class TestAggregate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void workedExample_data();
    void workedExample();
    void percentages_data();
    void percentages();
    void listsAcrossGroups();
    void quotesAndPlaceholdersListed();
    void matchesTheGroupingStatements_data();
    void matchesTheGroupingStatements();
    void cancel_data();
    void cancel();
    void otherModesDoNothing();
    void nothingStoredGivesNoRows();
    void rowsAppendUntilTaken();
    void databaseFailureReported();
    void twoInstancesKeepTheirOwnHits_data();
    void twoInstancesKeepTheirOwnHits();

private:
    std::unique_ptr<TemporaryDatabase> m_db;
    QString m_dbPath;
};

void TestAggregate::init()
{
    // A new temporary database for each test, so no stored table carries over.
    m_db = std::make_unique<TemporaryDatabase>();
    QVERIFY(m_db->isOpen());
    m_dbPath = m_db->path();
    // Reset in both init() and cleanup() because tests change this global switch.
    HitTable::setNativeAllowed(true);
}

void TestAggregate::cleanup()
{
    m_db.reset();
    HitTable::setNativeAllowed(true);
}

void TestAggregate::workedExample_data()
{
    QTest::addColumn<bool>("native");
    QTest::newRow("sqlite handle") << true;
    QTest::newRow("QSqlQuery") << false;
}

void TestAggregate::workedExample()
{
    QFETCH(bool, native);
    // false makes the same run go through QSqlQuery instead of the sqlite handle.
    HitTable::setNativeAllowed(native);
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(data.insertData());

    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    QSignalSpy processing(&data, &DataProcess::processing);
    QSignalSpy processed(&data, &DataProcess::processed);
    QSignalSpy cancelled(&data, &DataProcess::processCancel);

    QCOMPARE(take(data.aggregate(1)), workedDetail);
    QCOMPARE(take(data.aggregate(2)), workedSummary);

    QCOMPARE(progress.labels, (QStringList{"Process Data...", "Process Data..."}));
    QCOMPARE(progress.modalities, QList<ProgressReporter::Modality>(2, ProgressReporter::Modality::Window));
    // Each mode's maximum is one more than its row count: 4 for three detail rows, 3 for two
    // summary rows.
    QCOMPARE(progress.maximums, (QList<int>{4, 3}));
    // The detail display counts from 1, the summary display from 0.
    QCOMPARE(progress.values, (QList<int>{1, 2, 3, 0, 1}));
    QCOMPARE(progress.ends, 2);
    QVERIFY(progress.failures.isEmpty());
    // aggregate() emits none of these signals; it reports only through the reporter.
    QCOMPARE(processing.count(), 0);
    QCOMPARE(processed.count(), 0);
    QCOMPARE(cancelled.count(), 0);
}

void TestAggregate::percentages_data()
{
    QTest::addColumn<int>("carrying");
    QTest::addColumn<int>("strains");
    QTest::addColumn<QString>("text");

    QTest::newRow("3 of 3") << 3 << 3 << "100(3)";
    QTest::newRow("2 of 3") << 2 << 3 << "66.6667(2)";
    QTest::newRow("1 of 3") << 1 << 3 << "33.3333(1)";
    QTest::newRow("1 of 8") << 1 << 8 << "12.5(1)";
    QTest::newRow("1 of 7") << 1 << 7 << "14.2857(1)";
    QTest::newRow("7 of 9") << 7 << 9 << "77.7778(7)";
    QTest::newRow("1 of 1") << 1 << 1 << "100(1)";
}

void TestAggregate::percentages()
{
    QFETCH(int, carrying);
    QFETCH(int, strains);
    QFETCH(QString, text);

    // Strains without any hit count as well.
    QString fasta;
    // The carrying strains get a sequence with one hit and the rest one with none, so the others
    // only enlarge the denominator: 1 of 8 gives 12.5.
    for (int s = 0; s < strains; ++s)
        fasta += QStringLiteral(">s%1\n%2\n").arg(s).arg(s < carrying ? "MKRNATSLKV" : "MQQQ");
    const QString path = m_db->filePath(QStringLiteral("strains.fa"));
    QVERIFY(writeFile(path, fasta));
    DataProcess data(path);
    QVERIFY(data.insertData());

    const Rows detail = take(data.aggregate(1));
    const Rows summary = take(data.aggregate(2));
    QCOMPARE(detail.size(), 1);
    QCOMPARE(summary.size(), 1);
    // Column 3 of a detail row and column 2 of a summary row hold the same percentage.
    QCOMPARE(detail.first().at(3), text);
    QCOMPARE(summary.first().at(2), text);
}

void TestAggregate::listsAcrossGroups()
{
    // Two windows around site 3 share one peptide: both detail rows list the names
    // of both; the strain named twice is listed once but counted twice.
    DataProcess data(fixture("shared-peptide-two-windows.fa"));
    QVERIFY(data.insertData());

    const Rows detail = {
        {"1", "2", "1-6", "66.6667(2)", "(K)NNSTK(A)", ">A\n"},
        {"2", "3", "1-6", "66.6667(2)", "(K)NNSTK(A)", ">A\n>B\n"},
        {"3", "3", "2-7", "33.3333(1)", "(K)NNSTK(A)", ">A\n>B\n"},
        {"4", "4", "2-7", "33.3333(1)", "(K)NNSTK(A)", ">B\n"},
    };
    const Rows summary = {
        {"1", "2", "66.6667(2)", "KNNSTKA\n"},
        {"2", "3", "100(3)", "KNNSTKA\n"},
        {"3", "4", "33.3333(1)", "KNNSTKA\n"},
    };
    QCOMPARE(take(data.aggregate(1)), detail);
    QCOMPARE(take(data.aggregate(2)), summary);
}

void TestAggregate::quotesAndPlaceholdersListed()
{
    DataProcess data(fixture("quote-and-placeholder-names.fa"));
    QVERIFY(data.insertData());

    // Names and peptides containing a quote and %1 or %2 must reach the rows literally.
    const Rows detail = {
        {"1", "4", "3-9", "50(1)", "(R)NATSLK(V)", ">O'Neil %2\n"},
        {"2", "6", "2-11", "50(1)", "(K)'%1NATSLK(')", ">it's %1 strain\n"},
    };
    const Rows summary = {
        {"1", "4", "50(1)", "RNATSLKV\n"},
        {"2", "6", "50(1)", "K'%1NATSLK'\n"},
    };
    QCOMPARE(take(data.aggregate(1)), detail);
    QCOMPARE(take(data.aggregate(2)), summary);
}

void TestAggregate::matchesTheGroupingStatements_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("native");

    for (quint32 seed : {1u, 2u, 3u}) {
        QTest::addRow("seed %u, sqlite handle", seed) << seed << true;
        QTest::addRow("seed %u, QSqlQuery", seed) << seed << false;
    }
}

void TestAggregate::matchesTheGroupingStatements()
{
    QFETCH(quint32, seed);
    QFETCH(bool, native);
    HitTable::setNativeAllowed(native);

    const QString path = m_db->filePath(QStringLiteral("random.fa"));
    // 400 random strains repeat enough to give over 100 detail rows, checked below.
    QVERIFY(writeFile(path, randomFasta(seed, 400)));
    DataProcess data(path);
    QVERIFY(data.insertData());
    // itemCount() is the denominator of the statement rows' percentages.
    const int n = data.itemCount();

    const Rows detail = rowsByStatements(1, n);
    const Rows summary = rowsByStatements(2, n);
    // Enough rows that order within a site and shared lists are exercised.
    QVERIFY2(detail.size() > 100, qPrintable(QString::number(detail.size())));
    QVERIFY(summary.size() > 10);
    // aggregate() must reproduce the statements' rows exactly, order included.
    QCOMPARE(take(data.aggregate(1)), detail);
    QCOMPARE(take(data.aggregate(2)), summary);
}

void TestAggregate::cancel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("cancelAtStep");

    // cancelAtStep counts progress values: step 3 is the last detail row, step 2 the second
    // summary row.
    QTest::newRow("detail, first row") << 1 << 1;
    QTest::newRow("detail, last row") << 1 << 3;
    QTest::newRow("summary, first row") << 2 << 1;
    QTest::newRow("summary, second row") << 2 << 2;
}

void TestAggregate::cancel()
{
    QFETCH(int, mode);
    QFETCH(int, cancelAtStep);
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(data.insertData());

    ScriptedProgress progress;
    progress.cancelAtStep = cancelAtStep;
    data.setProgressReporter(&progress);
    QSignalSpy cancelled(&data, &DataProcess::processCancel);

    // A cancelled aggregate returns null and emits processCancel once.
    QVERIFY(!data.aggregate(mode));
    QCOMPARE(cancelled.count(), 1);
    // The reporter records values up to and including the cancelling one, so their count equals
    // the step.
    QCOMPARE(progress.values.size(), cancelAtStep);
    QCOMPARE(progress.ends, 1);
    QVERIFY(progress.failures.isEmpty());

    // The rows built before the cancel are gone: the next call starts clean.
    progress.cancelAtStep = -1;
    QCOMPARE(take(data.aggregate(mode)), mode == 1 ? workedDetail : workedSummary);
    QCOMPARE(cancelled.count(), 1);
}

void TestAggregate::otherModesDoNothing()
{
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(data.insertData());
    ScriptedProgress progress;
    data.setProgressReporter(&progress);

    QVector<QStringList> *rows = data.aggregate(1);
    QVERIFY(rows);
    for (int mode : {0, 3, -1}) {
        // Any mode other than 1 or 2 returns the same list untouched and starts no progress, so
        // begins stays 1.
        QCOMPARE(data.aggregate(mode), rows);
        QCOMPARE(*rows, workedDetail);
    }
    QCOMPARE(progress.begins, 1);
}

void TestAggregate::nothingStoredGivesNoRows()
{
    // A fully stored first file, so a table exists before the abandoned storing.
    DataProcess earlier(fixture("shared-peptide-two-windows.fa"));
    QVERIFY(earlier.insertData());

    // The storing was abandoned: the table is gone, and nothing of the file is shown.
    DataProcess data(fixture("worked-example-three-strains.fa"));
    ScriptedProgress progress;
    // Cancelling at step 3 makes insertData() fail and abandon its storing.
    progress.cancelAtStep = 3;
    data.setProgressReporter(&progress);
    QVERIFY(!data.insertData());

    QVector<QStringList> *rows = data.aggregate(1);
    QVERIFY(rows);
    QVERIFY(rows->isEmpty());
    QVERIFY(data.aggregate(2)->isEmpty());
    QVERIFY(progress.failures.isEmpty());
}

void TestAggregate::rowsAppendUntilTaken()
{
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(data.insertData());
    // The detail rows are not taken, so the summary rows are appended after them.
    data.aggregate(1);
    QCOMPARE(take(data.aggregate(2)), workedDetail + workedSummary);
}

void TestAggregate::databaseFailureReported()
{
    DataProcess data(fixture("worked-example-three-strains.fa"));
    QVERIFY(data.insertData());

    // The file is overwritten with 4096 bytes of x while closed, so SQLite rejects it once it is
    // reopened.
    closeDefaultDatabase();
    QFile file(m_dbPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QVERIFY(openDefaultDatabase(m_dbPath));

    ScriptedProgress progress;
    data.setProgressReporter(&progress);
    QSignalSpy cancelled(&data, &DataProcess::processCancel);
    for (int mode : {1, 2}) {
        // Each mode fails with SQLite's error passed to the reporter, with no cancel signal and no
        // progress begun.
        QVERIFY(!data.aggregate(mode));
        QCOMPARE(progress.failures.size(), mode);
        QVERIFY2(progress.failures.last().contains(QLatin1String("file is not a database")),
                 qPrintable(progress.failures.last()));
    }
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(progress.begins, 0);
}

void TestAggregate::twoInstancesKeepTheirOwnHits_data()
{
    QTest::addColumn<bool>("native");
    QTest::newRow("sqlite handle") << true;
    QTest::newRow("QSqlQuery") << false;
}

void TestAggregate::twoInstancesKeepTheirOwnHits()
{
    QFETCH(bool, native);
    HitTable::setNativeAllowed(native);

    // Two programs started in one folder share the database file; each DataProcess
    // stands for one of them.
    DataProcess first(fixture("worked-example-three-strains.fa"));
    QVERIFY(first.insertData());
    // Snapshots of the table after each insert. After first aggregates, the table holds firstRows
    // again, and after second does, secondRows: the table follows whichever instance aggregated
    // last.
    const QStringList firstRows = storedRows();
    DataProcess second(fixture("shared-peptide-two-windows.fa"));
    QVERIFY(second.insertData());
    const QStringList secondRows = storedRows();

    ScriptedProgress progress;
    first.setProgressReporter(&progress);
    QCOMPARE(take(first.aggregate(2)), workedSummary);
    QCOMPARE(storedRows(), firstRows);
    QCOMPARE(take(second.aggregate(1)).size(), 4);
    QCOMPARE(storedRows(), secondRows);
    QCOMPARE(take(first.aggregate(1)), workedDetail);
    QVERIFY(progress.failures.isEmpty());

    // A third one abandons its storing and drops the table: the first still shows
    // its own file.
    DataProcess third(fixture("no-hits.fa"));
    ScriptedProgress abandon;
    abandon.cancelAtStep = 3;
    third.setProgressReporter(&abandon);
    QVERIFY(!third.insertData());
    // The abandoned storing dropped tempTable, yet first still aggregates its own file.
    QVERIFY(!tableExists(QStringLiteral("tempTable")));
    QCOMPARE(take(first.aggregate(2)), workedSummary);
}

QTEST_GUILESS_MAIN(TestAggregate)
#include "tst_aggregate.moc"
