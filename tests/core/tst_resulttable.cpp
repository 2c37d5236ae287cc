#include "FastaText.h"
#include "FileScan.h"
#include "HitSet.h"
#include "ParallelWork.h"
#include "ResultRows.h"
#include "ResultTable.h"
#include "SavedTextReference.h"
#include "SequonScanner.h"
#include "StopAfterChecks.h"
#include "TableText.h"
#include "TestFiles.h"
#include "TextPool.h"
#include "WorkControl.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

using Rows = QVector<QStringList>;
// Records as name and sequence, UTF-8.
using Strains = QList<QPair<QByteArray, QByteArray>>;

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::shared_ptr<HitSet> hitSetOf(const Strains &strains)
{
    auto set = std::make_shared<HitSet>();
    const SequonScanner scanner;
    SequonScan scratch;
    for (const auto &[name, sequence] : strains)
        addRecord(*set, scanner, name, sequence, isAscii(sequence), &scratch);
    return set;
}

std::shared_ptr<HitSet> hitSetOfFile(const QString &path)
{
    const FileScan scan = FileScan::run(path, ScanRules(), nullptr, false);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

// The saved text by way of the cell and annotation texts.
QString formatted(const ResultTable &table)
{
    QVector<QStringList> cells;
    QStringList annotations;
    for (const QStringList &row : rowsOf(table)) {
        cells << row.mid(0, row.size() - 1);
        annotations << row.last();
    }
    return SavedTextReference::format(cells, annotations);
}

QByteArray written(const ResultTable &table, bool *ok)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    *ok = TableText::write(table, buffer);
    return buffer.data();
}

// The three ways to the saved text agree.
void verifySavedText(const ResultTable &table)
{
    const QByteArray utf8 = TableText::utf8(table);
    bool ok = false;
    QCOMPARE(written(table, &ok), utf8);
    QVERIFY(ok);
    QCOMPARE(QString::fromUtf8(utf8), formatted(table));
    QCOMPARE(utf8, formatted(table).toUtf8());
}

// The summary made from the detail table is the summary made from the hits, and
// saves the same text.
void verifySummaryOfDetail(const std::shared_ptr<const HitSet> &hits)
{
    const std::optional<ResultTable> detail = ResultTable::aggregate(hits, TableKind::Detail);
    const std::optional<ResultTable> summary = ResultTable::aggregate(hits, TableKind::Summary);
    QVERIFY(detail && summary);
    const ResultTable derived = ResultTable::summaryOf(*detail);
    QCOMPARE(derived.kind(), TableKind::Summary);
    QCOMPARE(rowsOf(derived), rowsOf(*summary));
    QCOMPARE(TableText::utf8(derived), TableText::utf8(*summary));
}

QString percent(int count, int total)
{
    return QString::number(double(count) / total * 100, 'g', 6) + QLatin1Char('(') + QString::number(count) +
           QLatin1Char(')');
}

QString marked(const QString &peptide)
{
    return QLatin1Char('(') + peptide.left(1) + QLatin1Char(')') + peptide.mid(1, peptide.size() - 2) +
           QLatin1Char('(') + peptide.right(1) + QLatin1Char(')');
}

QString textOf(std::string_view utf8)
{
    return fastaText(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

// The tables by the rules, the slow way: the hits in file order, grouped in sorted
// maps.
Rows referenceRows(const HitSet &set, TableKind kind)
{
    using Window = std::tuple<int, int, int, std::string>; // site, prefix, suffix, peptide bytes
    std::map<Window, int> windows;
    std::map<std::pair<int, std::string>, QStringList> names; // distinct, in file order
    std::map<int, int> sites;
    std::map<int, QStringList> peptides; // distinct, in file order
    for (int s = 0; s < set.strainCount(); ++s) {
        const QString name = textOf(set.name(s));
        for (qsizetype h = set.firstHit(s); h < set.firstHit(s + 1); ++h) {
            const HitSet::Hit &hit = set.hit(h);
            const std::string peptide(set.peptides().bytes(hit.peptide));
            ++windows[Window(hit.tagPos, hit.prefixPos, hit.suffixPos, peptide)];
            QStringList &listed = names[{hit.tagPos, peptide}];
            if (!listed.contains(name))
                listed << name;
            ++sites[hit.tagPos];
            QStringList &atSite = peptides[hit.tagPos];
            if (!atSite.contains(textOf(peptide)))
                atSite << textOf(peptide);
        }
    }
    const int total = set.strainCount();
    Rows rows;
    if (kind == TableKind::Detail) {
        for (const auto &[window, count] : windows) {
            const auto &[site, prefix, suffix, peptide] = window;
            rows << QStringList{QString::number(rows.size() + 1),
                                QString::number(site + 1),
                                QStringLiteral("%1-%2").arg(prefix + 1).arg(suffix + 1),
                                percent(count, total),
                                marked(textOf(peptide)),
                                names[{site, peptide}].join(u'\n') + u'\n'};
        }
    } else {
        for (const auto &[site, count] : sites) {
            rows << QStringList{QString::number(rows.size() + 1), QString::number(site + 1),
                                percent(count, total), peptides[site].join(u'\n') + u'\n'};
        }
    }
    return rows;
}

// A file of strains built from a few residues, so that sites, peptides and names
// repeat often; names and residues include quotes, percent signs and letters
// beyond ASCII.
Strains randomStrains(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    const QStringList residues = {"N",
                                  "N",
                                  "N",
                                  "S",
                                  "T",
                                  "T",
                                  "K",
                                  "R",
                                  "A",
                                  "G",
                                  "P",
                                  "a",
                                  QStringLiteral("\u00e9"),
                                  QStringLiteral("\uff21"),
                                  "'",
                                  QStringLiteral("\u4e2d")};
    const QStringList names = {">alpha", ">beta",  ">it's",  ">%1 strain", QStringLiteral(">\uff38"),
                               ">gamma", ">delta", ">alpha2"};
    Strains strains;
    for (int s = 0; s < count; ++s) {
        QString sequence;
        const int length = 10 + int(random.bounded(40));
        for (int i = 0; i < length; ++i)
            sequence += residues.at(random.bounded(int(residues.size())));
        strains << qMakePair(names.at(random.bounded(int(names.size()))).toUtf8(), sequence.toUtf8());
    }
    return strains;
}

// Asks to stop once it has been asked `allowed` times.
class StopAfter : public WorkControl
{
public:
    explicit StopAfter(int allowed) : m_allowed(allowed) {}
    void progress(qint64 done, qint64 total) override { reports << qMakePair(done, total); }
    bool stopRequested() const override { return ++m_asked > m_allowed; }
    int asked() const { return m_asked; }

    QList<QPair<qint64, qint64>> reports;

private:
    int m_allowed;
    mutable int m_asked = 0;
};

const Rows workedDetail = {
    {"1", "7", "3-12", "33.3333(1)", "(R)QAANGSTAR(L)", ">s3\n"},
    {"2", "7", "4-12", "66.6667(2)", "(K)AANGSTAR(L)", ">s1\n>s2\n"},
    {"3", "15", "12-19", "33.3333(1)", "(R)LLNETYK(A)", ">s2\n"},
};
const Rows workedSummary = {
    {"1", "7", "100(3)", "KAANGSTARL\nRQAANGSTARL\n"},
    {"2", "15", "33.3333(1)", "RLLNETYKA\n"},
};

} // namespace

class TestResultTable : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void fixtures_data();
    void fixtures();
    void percentText_data();
    void percentText();
    void sharesCountEveryStrain_data();
    void sharesCountEveryStrain();
    void rowOrder();
    void namesListedOnceCountedTwice();
    void annotationBlocks_data();
    void annotationBlocks();
    void format_data();
    void format();
    void matchesTheRules_data();
    void matchesTheRules();
    void sitesBeyondBuckets();
    void savedTextInBlocks();
    void failingDeviceReported();
    void stop_data();
    void stop();
    void textStops_data();
    void textStops();
    void noHits();
    void hitSetLookups();
    void textPoolKeepsEveryText();
};

void TestResultTable::workedExample()
{
    const auto hits = hitSetOfFile(fixture(QStringLiteral("worked-example-three-strains.fa")));
    QVERIFY(hits);
    const std::optional<ResultTable> detail = ResultTable::aggregate(hits, TableKind::Detail);
    const std::optional<ResultTable> summary = ResultTable::aggregate(hits, TableKind::Summary);
    QVERIFY(detail && summary);
    QCOMPARE(detail->kind(), TableKind::Detail);
    QCOMPARE(detail->columnCount(), 5);
    QCOMPARE(summary->columnCount(), 3);
    QCOMPARE(detail->strainTotal(), 3);
    QCOMPARE(rowsOf(*detail), workedDetail);
    QCOMPARE(rowsOf(*summary), workedSummary);
    // Cells beyond the table's columns are empty.
    QCOMPARE(TableText::cellText(*summary, 0, 3), QString());

    // The saved texts of the worked example, and of the window that shows both.
    const QByteArray detailText = TableText::utf8(*detail);
    const QByteArray summaryText = TableText::utf8(*summary);
    QCOMPARE(detailText, fileBytes(fixture(QStringLiteral("worked-example-three-strains.detail.txt"))));
    QCOMPARE(summaryText, fileBytes(fixture(QStringLiteral("worked-example-three-strains.summary.txt"))));
    QCOMPARE(
        SavedTextReference::combine(QString::fromUtf8(detailText), QString::fromUtf8(summaryText)).toUtf8(),
        fileBytes(fixture(QStringLiteral("worked-example-three-strains.all.txt"))));
    verifySavedText(*detail);
    verifySavedText(*summary);

    // The first entries of a row, for a tooltip.
    QCOMPARE(TableText::annotation(*detail, 1, 1), QStringLiteral(">s1\n"));
    QCOMPARE(TableText::annotation(*detail, 1, 0), QString());
    QCOMPARE(TableText::annotation(*detail, 1, 5), QStringLiteral(">s1\n>s2\n"));
}

// Every fixture: the tables agree with the rules and their saved texts agree.
void TestResultTable::fixtures_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files = QDir(QStringLiteral(QUENMARK_TEST_DATA)).entryList({QStringLiteral("*.fa")});
    QVERIFY(files.size() >= 5);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << fixture(file);
}

void TestResultTable::fixtures()
{
    QFETCH(QString, path);
    const auto hits = hitSetOfFile(path);
    QVERIFY(hits);
    for (TableKind kind : {TableKind::Detail, TableKind::Summary}) {
        const std::optional<ResultTable> table = ResultTable::aggregate(hits, kind);
        QVERIFY(table);
        QCOMPARE(rowsOf(*table), referenceRows(*hits, kind));
        verifySavedText(*table);
    }
}

void TestResultTable::percentText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");

    QTest::newRow("3 of 3") << 3 << 3 << "100(3)";
    QTest::newRow("2 of 3") << 2 << 3 << "66.6667(2)";
    QTest::newRow("1 of 3") << 1 << 3 << "33.3333(1)";
    QTest::newRow("1 of 8") << 1 << 8 << "12.5(1)";
    QTest::newRow("1 of 7") << 1 << 7 << "14.2857(1)";
    QTest::newRow("7 of 9") << 7 << 9 << "77.7778(7)";
    QTest::newRow("1 of 1") << 1 << 1 << "100(1)";
    QTest::newRow("1 of a million") << 1 << 1000000 << "0.0001(1)";
    QTest::newRow("1 of ten million") << 1 << 10000000 << "1e-05(1)";
    QTest::newRow("rounds to six digits") << 999999 << 1000000 << "99.9999(999999)";
    QTest::newRow("rounds up to 100") << 9999999 << 10000000 << "100(9999999)";
}

void TestResultTable::percentText()
{
    QFETCH(int, count);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(TableText::percentText(count, total), text);
}

void TestResultTable::sharesCountEveryStrain_data()
{
    QTest::addColumn<int>("carrying");
    QTest::addColumn<int>("strains");
    QTest::addColumn<QString>("text");

    QTest::newRow("3 of 3") << 3 << 3 << "100(3)";
    QTest::newRow("1 of 3") << 1 << 3 << "33.3333(1)";
    QTest::newRow("1 of 7") << 1 << 7 << "14.2857(1)";
    QTest::newRow("7 of 9") << 7 << 9 << "77.7778(7)";
}

// Strains without any hit count as well.
void TestResultTable::sharesCountEveryStrain()
{
    QFETCH(int, carrying);
    QFETCH(int, strains);
    QFETCH(QString, text);

    Strains file;
    for (int s = 0; s < strains; ++s)
        file << qMakePair(">s" + QByteArray::number(s), QByteArray(s < carrying ? "MKRNATSLKV" : "MQQQ"));
    const auto hits = hitSetOf(file);
    const std::optional<ResultTable> detail = ResultTable::aggregate(hits, TableKind::Detail);
    const std::optional<ResultTable> summary = ResultTable::aggregate(hits, TableKind::Summary);
    QVERIFY(detail && summary);
    QCOMPARE(detail->rowCount(), 1);
    QCOMPARE(summary->rowCount(), 1);
    QCOMPARE(TableText::cellText(*detail, 0, 3), text);
    QCOMPARE(TableText::cellText(*summary, 0, 2), text);
    QCOMPARE(detail->row(0).strains, carrying);
    QCOMPARE(detail->entryCount(0), qsizetype(carrying));
}

// Detail rows go by site, then by the cleavage residues, then by the peptide's
// UTF-8 bytes, whatever the file order: the byte order puts a letter of the Basic
// Multilingual Plane's last block (U+FF21) before one beyond it (U+1D400), which
// UTF-16 order does not. Summary entries keep file order.
void TestResultTable::rowOrder()
{
    const auto hits = hitSetOf({
        {">z", "MQQQQQQQQKANGTAARL"},
        {">p", "MKANGT\U0001D400RL"},
        {">q", "MKANGT\uFF21ARL"},
        {">r", "MKANGT\u00e9AR"},
        {">s", "MKANGTAARL"},
        {">t", "MKANGTRAAL"},
        {">u", "KAMNGTAARL"},
        {">s", "MKANGTAARL"},
        {">v", "MKANGTAARL"},
    });
    const Rows detail = {
        {"1", "4", "1-9", "11.1111(1)", "(K)AMNGTAAR(L)", ">u\n"},
        {"2", "4", "2-7", "11.1111(1)", "(K)ANGTR(A)", ">t\n"},
        {"3", "4", "2-9", "33.3333(3)", "(K)ANGTAAR(L)", ">s\n>v\n"},
        {"4", "4", "2-9", "11.1111(1)", "(K)ANGT\u00e9A(R)", ">r\n"},
        {"5", "4", "2-9", "11.1111(1)", "(K)ANGT\uFF21AR(L)", ">q\n"},
        {"6", "4", "2-9", "11.1111(1)", "(K)ANGT\U0001D400R(L)", ">p\n"},
        {"7", "12", "10-17", "11.1111(1)", "(K)ANGTAAR(L)", ">z\n"},
    };
    const Rows summary = {
        {"1", "4", "88.8889(8)",
         "KANGT\U0001D400RL\nKANGT\uFF21ARL\nKANGT\u00e9AR\nKANGTAARL\nKANGTRA\nKAMNGTAARL\n"},
        {"2", "12", "11.1111(1)", "KANGTAARL\n"},
    };
    const std::optional<ResultTable> detailTable = ResultTable::aggregate(hits, TableKind::Detail);
    const std::optional<ResultTable> summaryTable = ResultTable::aggregate(hits, TableKind::Summary);
    QVERIFY(detailTable && summaryTable);
    QCOMPARE(rowsOf(*detailTable), detail);
    QCOMPARE(rowsOf(*summaryTable), summary);
    verifySavedText(*detailTable);
    verifySavedText(*summaryTable);
}

// Two windows around one site share a peptide: the rows of both list the names of
// both; the strain named twice is listed once but counted twice.
void TestResultTable::namesListedOnceCountedTwice()
{
    const auto hits = hitSetOfFile(fixture(QStringLiteral("shared-peptide-two-windows.fa")));
    QVERIFY(hits);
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
    const std::optional<ResultTable> detailTable = ResultTable::aggregate(hits, TableKind::Detail);
    QVERIFY(detailTable);
    QCOMPARE(rowsOf(*detailTable), detail);
    QCOMPARE(rowsOf(*ResultTable::aggregate(hits, TableKind::Summary)), summary);
    // The rows of one site and peptide share their list: the first strain of each name.
    QCOMPARE(detailTable->entryCount(1), qsizetype(2));
    QCOMPARE(detailTable->entryId(1, 0), 0);
    QCOMPARE(detailTable->entryId(1, 1), 1);
    QCOMPARE(detailTable->entryId(2, 0), 0);
    QCOMPARE(detailTable->row(1).strains + detailTable->row(2).strains, 3);

    // Names with quotes and placeholders stand as written.
    const auto quoted = hitSetOfFile(fixture(QStringLiteral("quote-and-placeholder-names.fa")));
    QVERIFY(quoted);
    QCOMPARE(rowsOf(*ResultTable::aggregate(quoted, TableKind::Detail)),
             (Rows{
                 {"1", "4", "3-9", "50(1)", "(R)NATSLK(V)", ">O'Neil %2\n"},
                 {"2", "6", "2-11", "50(1)", "(K)'%1NATSLK(')", ">it's %1 strain\n"},
             }));
    QCOMPARE(rowsOf(*ResultTable::aggregate(quoted, TableKind::Summary)),
             (Rows{
                 {"1", "4", "50(1)", "RNATSLKV\n"},
                 {"2", "6", "50(1)", "K'%1NATSLK'\n"},
             }));
}

// The annotation block below a row: two tabs before every ">" when any entry holds
// one, else two tabs after every line break.
void TestResultTable::annotationBlocks_data()
{
    QTest::addColumn<Strains>("strains");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("names") << Strains{{">a", "KNATR"}, {">b", "KNATR"}} << true
                           << QByteArray("1\t2\t1-5\t100(2)\t(K)NAT(R)\n\n\t\t>a\n\t\t>b\n\n\n");
    QTest::newRow("peptides") << Strains{{">a", "KNATRA"}, {">b", "KNATRG"}} << false
                              << QByteArray("1\t2\t100(2)\n\n\t\tKNATRA\n\t\tKNATRG\n\t\t\n\t\t\n");
    // Text before the first header has a name without ">".
    QTest::newRow("name without >")
        << Strains{{"Item with no tag", "KNATR"}} << true
        << QByteArray("1\t2\t1-5\t100(1)\t(K)NAT(R)\n\n\t\tItem with no tag\n\t\t\n\t\t\n");
    QTest::newRow("names with and without >")
        << Strains{{"Item with no tag", "KNATR"}, {">b", "KNATR"}} << true
        << QByteArray("1\t2\t1-5\t100(2)\t(K)NAT(R)\n\nItem with no tag\n\t\t>b\n\n\n");
    QTest::newRow("two > in a name") << Strains{{">a>b", "KNATR"}} << true
                                     << QByteArray("1\t2\t1-5\t100(1)\t(K)NAT(R)\n\n\t\t>a\t\t>b\n\n\n");
    // A ">" inside a sequence line is a residue like any other.
    QTest::newRow("> in a peptide") << Strains{{">a", "MK>NATSLKV"}} << false
                                    << QByteArray("1\t4\t100(1)\n\nK\t\t>NATSLKV\n\n\n");
    QTest::newRow("two rows") << Strains{{">a", "KNATRNGTK"}} << true
                              << QByteArray("1\t2\t1-5\t100(1)\t(K)NATR(N)\n\n\t\t>a\n\n\n\n"
                                            "2\t6\t5-9\t100(1)\t(R)NGT(K)\n\n\t\t>a\n\n\n");
}

void TestResultTable::annotationBlocks()
{
    QFETCH(Strains, strains);
    QFETCH(bool, detail);
    QFETCH(QByteArray, text);

    const std::optional<ResultTable> table =
        ResultTable::aggregate(hitSetOf(strains), detail ? TableKind::Detail : TableKind::Summary);
    QVERIFY(table);
    QCOMPARE(TableText::utf8(*table), text);
    verifySavedText(*table);
}

void TestResultTable::format_data()
{
    QTest::addColumn<QVector<QStringList>>("cells");
    QTest::addColumn<QStringList>("annotations");
    QTest::addColumn<QString>("text");

    QTest::newRow("no rows") << QVector<QStringList>{} << QStringList{} << "";
    QTest::newRow("empty annotation")
        << QVector<QStringList>{{"a", "b"}} << QStringList{""} << "a\tb\n\n\t\t\n\t\t\n";
    // A row without an annotation in the list has an empty one.
    QTest::newRow("missing annotation") << QVector<QStringList>{{"a"}, {"b"}} << QStringList{">x\n"}
                                        << "a\n\n\t\t>x\n\n\n\nb\n\n\t\t\n\t\t\n";
    QTest::newRow("no cells") << QVector<QStringList>{{}} << QStringList{"P\n"} << "\n\n\t\tP\n\t\t\n\t\t\n";
    QTest::newRow("tabs in a cell stay") << QVector<QStringList>{{"a\tb", "c"}} << QStringList{"x\ty\n"}
                                         << "a\tb\tc\n\n\t\tx\ty\n\t\t\n\t\t\n";
}

void TestResultTable::format()
{
    QFETCH(QVector<QStringList>, cells);
    QFETCH(QStringList, annotations);
    QFETCH(QString, text);

    QCOMPARE(SavedTextReference::format(cells, annotations), text);
    // The text of both tables: one line break between them.
    QCOMPARE(SavedTextReference::combine(text, QStringLiteral("S")), text + QStringLiteral("\nS"));
}

// Random files: the tables follow the rules spelled out the slow way; the same hits
// moved beyond any sequence's length (sorted without buckets) give the same rows.
void TestResultTable::matchesTheRules_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestResultTable::matchesTheRules()
{
    QFETCH(quint32, seed);
    const auto hits = hitSetOf(randomStrains(seed, 400));
    for (TableKind kind : {TableKind::Detail, TableKind::Summary}) {
        const std::optional<ResultTable> table = ResultTable::aggregate(hits, kind);
        QVERIFY(table);
        const Rows rows = rowsOf(*table);
        // Enough rows that order within a site and shared lists are exercised.
        QVERIFY2(rows.size() > (kind == TableKind::Detail ? 80 : 10),
                 qPrintable(QString::number(rows.size())));
        QCOMPARE(rows, referenceRows(*hits, kind));
        verifySavedText(*table);
    }
    verifySummaryOfDetail(hits);
}

void TestResultTable::sitesBeyondBuckets()
{
    const int shift = 1 << 24;
    const auto hits = hitSetOf(randomStrains(4, 300));
    const auto far = shiftedHits(*hits, shift);
    for (TableKind kind : {TableKind::Detail, TableKind::Summary}) {
        const std::optional<ResultTable> near = ResultTable::aggregate(hits, kind);
        const std::optional<ResultTable> moved = ResultTable::aggregate(far, kind);
        QVERIFY(near && moved);
        QCOMPARE(rowsOf(*moved), referenceRows(*far, kind));
        QCOMPARE(moved->rowCount(), near->rowCount());
        for (int r = 0; r < near->rowCount(); ++r) {
            QCOMPARE(moved->row(r).site, near->row(r).site + shift);
            QCOMPARE(TableText::annotation(*moved, r), TableText::annotation(*near, r));
        }
    }

    // One site beyond and one below: still by site.
    auto mixed = std::make_shared<HitSet>();
    mixed->addStrain(">a");
    mixed->addHit(shift + 5, shift + 4, shift + 9, "KNATSLKV");
    mixed->addStrain(">b");
    mixed->addHit(3, 2, 8, "RNATSLKV");
    mixed->addHit(shift + 5, shift + 1, shift + 9, "RAAKNATSLKV");
    const std::optional<ResultTable> summary = ResultTable::aggregate(mixed, TableKind::Summary);
    QVERIFY(summary);
    QCOMPARE(rowsOf(*summary), (Rows{
                                   {"1", "4", "50(1)", "RNATSLKV\n"},
                                   {"2", "16777222", "100(2)", "KNATSLKV\nRAAKNATSLKV\n"},
                               }));
    const std::optional<ResultTable> detail = ResultTable::aggregate(mixed, TableKind::Detail);
    QVERIFY(detail);
    QCOMPARE(rowsOf(ResultTable::summaryOf(*detail)), rowsOf(*summary));
    verifySummaryOfDetail(far);
    QCOMPARE(rowsOf(*detail), (Rows{
                                  {"1", "4", "3-9", "50(1)", "(R)NATSLK(V)", ">b\n"},
                                  {"2", "16777222", "16777218-16777226", "50(1)", "(R)AAKNATSLK(V)", ">b\n"},
                                  {"3", "16777222", "16777221-16777226", "50(1)", "(K)NATSLK(V)", ">a\n"},
                              }));
}

// write() hands the text on in blocks: a table larger than one block comes out
// whole, rows with short and with long entry lists alike.
void TestResultTable::savedTextInBlocks()
{
    auto hits = std::make_shared<HitSet>();
    for (int s = 0; s < 3000; ++s) {
        hits->addStrain(">strain" + QByteArray::number(s));
        const QByteArray middle = QByteArray::number(s * 7919 + 11, 36).toUpper().repeated(8);
        hits->addHit(3, 1, 40, "KANGT" + middle + "RL");
        hits->addHit(60, 41, 70, "RANST" + middle.left(10) + "KL");
    }
    for (TableKind kind : {TableKind::Detail, TableKind::Summary}) {
        const std::optional<ResultTable> table = ResultTable::aggregate(hits, kind);
        QVERIFY(table);
        const QByteArray utf8 = TableText::utf8(*table);
        QVERIFY2(utf8.size() > (1 << 17), qPrintable(QString::number(utf8.size())));
        bool ok = false;
        QCOMPARE(written(*table, &ok), utf8);
        QVERIFY(ok);
        QCOMPARE(utf8, formatted(*table).toUtf8());
    }
}

void TestResultTable::failingDeviceReported()
{
    const auto hits = hitSetOfFile(fixture(QStringLiteral("worked-example-three-strains.fa")));
    QVERIFY(hits);
    const std::optional<ResultTable> table = ResultTable::aggregate(hits, TableKind::Detail);
    QVERIFY(table);
    QBuffer readOnly;
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): ReadOnly device");
    QVERIFY(!TableText::write(*table, readOnly));
}

void TestResultTable::stop_data()
{
    QTest::addColumn<bool>("detail");
    QTest::addColumn<int>("allowed");

    QTest::newRow("detail, at once") << true << 0;
    QTest::newRow("detail, midway") << true << 1;
    QTest::newRow("summary, at once") << false << 0;
    QTest::newRow("summary, midway") << false << 1;
}

void TestResultTable::stop()
{
    QFETCH(bool, detail);
    QFETCH(int, allowed);
    const TableKind kind = detail ? TableKind::Detail : TableKind::Summary;

    // Far more hits than the loops handle between two looks at the stop flag.
    auto hits = std::make_shared<HitSet>();
    for (int s = 0; s < 2500; ++s) {
        hits->addStrain(">s" + QByteArray::number(s % 100));
        for (int k = 0; k < 40; ++k)
            hits->addHit(10 * k + 3, 10 * k + 2, 10 * k + 8, "KNATSLKV" + QByteArray::number(s % 3));
    }
    StopAfter stopping(allowed);
    QVERIFY(!ResultTable::aggregate(hits, kind, &stopping));
    QCOMPARE(stopping.asked(), allowed + 1);

    // The hits are as before: the next run gives the whole table.
    StopAfter never(INT_MAX);
    const std::optional<ResultTable> table = ResultTable::aggregate(hits, kind, &never);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), detail ? 120 : 40);
    QVERIFY(never.asked() > 1);
    QCOMPARE(never.reports.first(), qMakePair(qint64(0), qint64(100000)));
    QCOMPARE(never.reports.last(), qMakePair(qint64(100000), qint64(100000)));
    for (const auto &[done, total] : never.reports)
        QVERIFY(done >= 0 && done <= total);
}

void TestResultTable::textStops_data()
{
    QTest::addColumn<int>("allowed");
    QTest::newRow("at once") << 0;
    QTest::newRow("midway") << 6;
}

// The text of a large table is made a piece of rows at a time, each of its threads
// asking before each piece: a stop ends it with what came before, and no more.
void TestResultTable::textStops()
{
    QFETCH(int, allowed);
    // A row a strain: some pieces of 4096 rows.
    auto hits = std::make_shared<HitSet>();
    for (int s = 0; s < 20000; ++s) {
        hits->addStrain(">strain" + QByteArray::number(s));
        hits->addHit(3, 1, 20, "KANGT" + QByteArray::number(s, 36).toUpper() + "RL");
    }
    const std::optional<ResultTable> table = ResultTable::aggregate(hits, TableKind::Detail);
    QVERIFY(table);
    const QByteArray whole = TableText::utf8(*table);

    StopAfterChecks stopping(allowed);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(!TableText::write(*table, buffer, &stopping));
    QVERIFY(buffer.data().size() < whole.size());
    QVERIFY(whole.startsWith(buffer.data()));
    // The producer, the consumer and each worker stop at their first yes.
    QVERIFY(stopping.asked() <= allowed + workCores() + 2);

    StopAfterChecks never(INT_MAX);
    QBuffer all;
    QVERIFY(all.open(QIODevice::WriteOnly));
    QVERIFY(TableText::write(*table, all, &never));
    QCOMPARE(all.data(), whole);
}

void TestResultTable::noHits()
{
    for (const Strains &strains : {Strains{}, Strains{{">a", "MNATSE"}, {">b", "QQQQ"}}}) {
        const auto hits = hitSetOf(strains);
        for (TableKind kind : {TableKind::Detail, TableKind::Summary}) {
            const std::optional<ResultTable> table = ResultTable::aggregate(hits, kind);
            QVERIFY(table);
            QCOMPARE(table->rowCount(), 0);
            QCOMPARE(table->strainTotal(), int(strains.size()));
            QCOMPARE(TableText::utf8(*table), QByteArray());
            verifySavedText(*table);
        }
    }
}

// The hit set's lookups on a hand-made set with strains without hits and a name
// used twice.
void TestResultTable::hitSetLookups()
{
    auto set = std::make_shared<HitSet>();
    // An empty text first: the pools hold no block yet.
    set->addStrain("");
    set->addStrain(">a");
    QVERIFY(set->addHit(3, 2, 8, "RNATSLKV"));
    QVERIFY(set->addHit(10, 8, 14, "KANGTLRE"));
    set->addStrain(">b");
    set->addStrain(">c");
    set->addStrain(">a");
    // Positions count UTF-16 units: the N lies two letters, three bytes into the peptide.
    QVERIFY(set->addHit(3, 1, 6, "K\u00e9NATRL"));

    QCOMPARE(set->strainCount(), 5);
    QCOMPARE(set->hitCount(), qsizetype(3));
    QCOMPARE(set->names().size(), 4);
    QCOMPARE(set->nameId(1), set->nameId(4));
    QVERIFY(set->name(0).empty());
    QCOMPARE(QList<qsizetype>({set->firstHit(0), set->firstHit(1), set->firstHit(2), set->firstHit(3),
                               set->firstHit(4), set->firstHit(5)}),
             QList<qsizetype>({0, 0, 2, 2, 2, 3}));
    QCOMPARE(QList<int>({set->strainOfHit(0), set->strainOfHit(1), set->strainOfHit(2)}),
             QList<int>({1, 1, 4}));
    QCOMPARE(set->hitAt(1, 10), qsizetype(1));
    QCOMPARE(set->hitAt(1, 5), qsizetype(-1));
    QCOMPARE(set->hitAt(2, 3), qsizetype(-1));
    QCOMPARE(set->hitAt(4, 3), qsizetype(2));
    QByteArray scratch;
    QCOMPARE(set->tag(set->hit(0), &scratch).toByteArray(), QByteArray("NAT"));
    QCOMPARE(set->tag(set->hit(1), &scratch).toByteArray(), QByteArray("NGT"));
    QCOMPARE(set->tag(set->hit(2), &scratch).toByteArray(), QByteArray("NAT"));
    QVERIFY(!set->peptides().isAscii(set->hit(2).peptide));
    QCOMPARE(set->peptides().text(set->hit(2).peptide), QStringLiteral("K\u00e9NATRL"));

    const std::optional<ResultTable> detail = ResultTable::aggregate(set, TableKind::Detail);
    QVERIFY(detail);
    QCOMPARE(rowsOf(*detail), (Rows{
                                  {"1", "4", "2-7", "20(1)", "(K)\u00e9NATR(L)", ">a\n"},
                                  {"2", "4", "3-9", "20(1)", "(R)NATSLK(V)", ">a\n"},
                                  {"3", "11", "9-15", "20(1)", "(K)ANGTLR(E)", ">a\n"},
                              }));
}

// Texts are kept in blocks: short and long ones, across block ends, each once.
void TestResultTable::textPoolKeepsEveryText()
{
    TextPool pool;
    QList<QByteArray> texts;
    QCOMPARE(pool.idOf(QByteArrayView()), 0);
    QCOMPARE(pool.idOf(""), 0);
    texts << QByteArray();
    QCOMPARE(pool.idOf(QByteArray(300000, 'L')), 1);
    texts << QByteArray(300000, 'L');
    QCOMPARE(pool.idOf(""), 0);
    QRandomGenerator random(11);
    for (int i = 0; texts.size() < 40000; ++i) {
        QByteArray text = QByteArray::number(i) + QByteArray(int(random.bounded(80)), 'x');
        if (i % 1000 == 0)
            text = QByteArray(200000 + i, 'y');
        if (i % 7 == 0)
            text += "\xC3\xA9";
        QCOMPARE(pool.idOf(text), int(texts.size()));
        texts << text;
        // Texts met before keep their number.
        const int earlier = int(random.bounded(int(texts.size())));
        QCOMPARE(pool.idOf(texts.at(earlier)), earlier);
    }
    QCOMPARE(pool.size(), int(texts.size()));
    for (int id = 0; id < pool.size(); ++id) {
        const std::string_view bytes = pool.bytes(id);
        QCOMPARE(QByteArray(bytes.data(), qsizetype(bytes.size())), texts.at(id));
        QCOMPARE(pool.isAscii(id), !texts.at(id).contains('\xC3'));
    }
    QString appended = QStringLiteral("<");
    pool.appendTo(appended, 7);
    QCOMPARE(appended, QStringLiteral("<") + QString::fromUtf8(texts.at(7)));
    QCOMPARE(pool.text(7), QString::fromUtf8(texts.at(7)));

    // Without its lookup the pool still numbers every text as before, and new ones
    // after the last.
    pool.dropLookup();
    for (int id = 0; id < int(texts.size()); id += 97)
        QCOMPARE(pool.idOf(texts.at(id)), id);
    QCOMPARE(pool.idOf("new after the lookup was dropped"), int(texts.size()));
    QCOMPARE(pool.idOf(texts.constLast()), int(texts.size()) - 1);
}

QTEST_GUILESS_MAIN(TestResultTable)
#include "tst_resulttable.moc"
