/*
 * Checks SequonScanner against hand-worked table rows and against SequonReference, a slower
 * restatement of the same rules, over thousands of random sequences. Each scan runs on the decoded
 * QString and, when the text is ASCII, also on its Latin-1 bytes, and both results must agree.
 * Sequons and hits are turned into text ("letters@position" and the reference's Hit string), so
 * scanner and reference compare as plain string lists. The random run also counts hits, adjacent
 * sequon pairs and ASCII inputs, so that a weak alphabet cannot pass unnoticed.
 */
#include "SequonReference.h"
#include "SequonScanner.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// Random sequences over letters that make sequons, pairs, P and boundary residues
// frequent, plus lower case, a gap and a letter outside ASCII.
QString randomSequence(QRandomGenerator &random, int maxLength)
{
    // Repeated N, S and T raise the odds of sequons and overlapping pairs. The é makes a sequence
    // non-ASCII, so that sequence is scanned only as text.
    static const QString alphabet = QStringLiteral("NNNNNSSSTTTPPKKRRAGnkr-\u00e9");
    // bounded(maxLength + 1) gives lengths 0 through maxLength inclusive, so empty sequences occur
    // too.
    const int length = int(random.bounded(maxLength + 1));
    QString sequence;
    for (int i = 0; i < length; ++i)
        sequence += alphabet.at(random.bounded(int(alphabet.size())));
    return sequence;
}

bool isAscii(const QString &text)
{
    // True for an empty string. Any unit at or above 0x80, including a surrogate half, makes it
    // false.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// letters@position for every sequon.
QStringList matchTexts(const QString &sequence, const SequonScan &scan)
{
    QStringList texts;
    for (int p : scan.sequons)
        texts << QStringLiteral("%1@%2").arg(sequence.mid(p, 3)).arg(p);
    return texts;
}

// A hit as the hit table shows it: number, both cleavage residues, sequon, its
// position and the peptide.
QStringList hitTexts(const QString &sequence, const SequonScan &scan)
{
    QStringList texts;
    // Numbers are k + 1 over hits only, so a sequon without a hit takes no number (see the
    // "numbers count hits only" row).
    for (size_t k = 0; k < scan.hits.size(); ++k) {
        const ScanHit &hit = scan.hits[k];
        // As the rows show, the peptide runs one past the suffix residue when a letter follows it:
        // prefix 2 and suffix 8 in "MKRNATSLKV" give the 8 letters "RNATSLKV". At the end of the
        // sequence it stops at the suffix: prefix 1 and suffix 6 in "RKNASTK" give "KNASTK".
        const int length = SequonScanner::peptideLength(hit, sequence.size());
        texts << SequonReference::Hit{int(k) + 1,    hit.prefixPos,
                                      hit.suffixPos, sequence.mid(hit.tagPos, 3),
                                      hit.tagPos,    sequence.mid(hit.prefixPos, length)}
                     .toString();
    }
    return texts;
}

QStringList referenceMatchTexts(const QString &sequence)
{
    QStringList texts;
    for (const SequonReference::Match &match : SequonReference::matches(sequence))
        texts << QStringLiteral("%1@%2").arg(match.letters).arg(match.position);
    return texts;
}

QStringList referenceHitTexts(const QString &sequence, const QByteArray &cleavage)
{
    QStringList texts;
    // The reference takes its cleavage residues as a QString, so the bytes are widened through
    // Latin-1.
    for (const SequonReference::Hit &hit : SequonReference::hits(sequence, QString::fromLatin1(cleavage)))
        texts << hit.toString();
    return texts;
}

bool sameHits(const SequonScan &a, const SequonScan &b)
{
    // The four-iterator std::equal also fails on different lengths. Only positions are compared,
    // since an ASCII text and its bytes share the same indexes.
    return a.sequons == b.sequons && std::equal(a.hits.cbegin(), a.hits.cend(), b.hits.cbegin(),
                                                b.hits.cend(), [](const ScanHit &x, const ScanHit &y) {
                                                    return x.tagPos == y.tagPos &&
                                                           x.prefixPos == y.prefixPos &&
                                                           x.suffixPos == y.suffixPos;
                                                });
}

// Scans decoded text and, where it is ASCII, its bytes as well: both must find the
// same.
void scanBothWays(const SequonScanner &scanner, const QString &sequence, SequonScan *scan)
{
    scanner.scan(QStringView(sequence), scan);
    // Non-ASCII text is checked through the text path alone.
    if (!isAscii(sequence))
        return;
    SequonScan bytes;
    const QByteArray ascii = sequence.toLatin1();
    scanner.scan(QByteArrayView(ascii), &bytes);
    // QVERIFY2 returns only from this helper, so each caller must check QTest::currentTestFailed()
    // afterwards.
    QVERIFY2(sameHits(bytes, *scan), qPrintable(sequence));
}

ScanRules rulesOf(const QByteArray &cleavage)
{
    ScanRules rules;
    rules.cleavageResidues = cleavage;
    return rules;
}

} // namespace

class TestSequonScan : public QObject
{
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void scanFollowsTheRules_data();
    void scanFollowsTheRules();
    void defaultRulesCutAfterKAndR();
};

void TestSequonScan::scan_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QStringList>("matches"); // letters@position
    QTest::addColumn<QStringList>("hits");    // number,prefixPos,suffixPos,tag,tagPos,peptide
    QTest::addColumn<QByteArray>("cleavage");

    const QByteArray kr = "KR";
    // The worked examples.
    QTest::newRow("one sequon") << "MKRNATSLKV" << QStringList{"NAT@3"} << QStringList{"1,2,8,NAT,3,RNATSLKV"}
                                << kr;
    // R at 0 and K at 1 both precede the N; the prefix is the K at 1, nearest the sequon. The last
    // K is the suffix, and the peptide ends with the sequence.
    QTest::newRow("nearer K wins, cut by the end")
        << "RKNASTK" << QStringList{"NAS@2"} << QStringList{"1,1,6,NAS,2,KNASTK"} << kr;
    // The K at 6 is the suffix of the first hit and the prefix of the second.
    QTest::newRow("shared boundary") << "RNASTQKANGTLRE" << QStringList{"NAS@1", "NGT@8"}
                                     << QStringList{"1,0,6,NAS,1,RNASTQKA", "2,6,12,NGT,8,KANGTLRE"} << kr;
    // NNST holds two overlapping sequons, and both get the same boundaries.
    QTest::newRow("adjacent pair") << "KNNSTAKNATR" << QStringList{"NNS@1", "NST@2", "NAT@7"}
                                   << QStringList{"1,0,6,NNS,1,KNNSTAKN", "2,0,6,NST,2,KNNSTAKN",
                                                  "3,6,10,NAT,7,KNATR"}
                                   << kr;
    QTest::newRow("neighbours three apart")
        << "KNASNATR" << QStringList{"NAS@1", "NAT@4"} << QStringList{} << kr;
    QTest::newRow("no K or R before") << "MNATKE" << QStringList{"NAT@1"} << QStringList{} << kr;
    QTest::newRow("nothing before") << "NATK" << QStringList{"NAT@0"} << QStringList{} << kr;
    // NAT ends the sequence, so nothing follows the T and no sequon is found.
    QTest::newRow("no residue after") << "MKNAT" << QStringList{} << QStringList{} << kr;
    QTest::newRow("P after") << "KNATPR" << QStringList{} << QStringList{} << kr;
    // Lower-case n does not start a sequon.
    QTest::newRow("lower case") << "mknatk" << QStringList{} << QStringList{} << kr;

    // Further rules.
    QTest::newRow("empty") << "" << QStringList{} << QStringList{} << kr;
    QTest::newRow("P before the N counts not")
        << "KPNATK" << QStringList{"NAT@2"} << QStringList{"1,0,5,NAT,2,KPNATK"} << kr;
    QTest::newRow("P in the middle") << "KNPTAK" << QStringList{} << QStringList{} << kr;
    QTest::newRow("pair NNTT") << "KNNTTAR" << QStringList{"NNT@1", "NTT@2"}
                               << QStringList{"1,0,6,NNT,1,KNNTTAR", "2,0,6,NTT,2,KNNTTAR"} << kr;
    QTest::newRow("pair followed by P")
        << "KNNSTPR" << QStringList{"NNS@1"} << QStringList{"1,0,6,NNS,1,KNNSTPR"} << kr;
    QTest::newRow("boundary right after the sequon")
        << "RNATK" << QStringList{"NAT@1"} << QStringList{"1,0,4,NAT,1,RNATK"} << kr;
    QTest::newRow("numbers count hits only")
        << "MNATKANGTRE" << QStringList{"NAT@1", "NGT@6"} << QStringList{"1,4,9,NGT,6,KANGTRE"} << kr;
    // Under "KR" rules the lower-case k and r are skipped, so the boundaries fall on the outer R
    // and K. The "lower case residues" row uses the "kr" rules instead.
    QTest::newRow("lower-case k and r are no boundary")
        << "RkNATrK" << QStringList{"NAT@2"} << QStringList{"1,0,6,NAT,2,RkNATrK"} << kr;
    QTest::newRow("any middle but P")
        << "KNaSAR" << QStringList{"NaS@1"} << QStringList{"1,0,5,NaS,1,KNaSAR"} << kr;
    // Any letter but P fills the middle, a blank included; the gaps count as ordinary positions.
    QTest::newRow("gap and blank") << "K-N S-R" << QStringList{"N S@2"} << QStringList{"1,0,6,N S,2,K-N S-R"}
                                   << kr;
    QTest::newRow("sequon at the very start and end")
        << "NATKRNSTAK" << QStringList{"NAT@0", "NST@5"} << QStringList{"1,4,9,NST,5,RNSTAK"} << kr;
    QTest::newRow("three in a row, NNNST")
        << "KNNNSTAR" << QStringList{"NNS@2", "NST@3"}
        << QStringList{"1,0,7,NNS,2,KNNNSTAR", "2,0,7,NST,3,KNNNSTAR"} << kr;

    // Positions count UTF-16 units of text that is not ASCII.
    QTest::newRow("letter beyond ASCII before") << QStringLiteral("\u00e9KRNATSLKV") << QStringList{"NAT@3"}
                                                << QStringList{"1,2,8,NAT,3,RNATSLKV"} << kr;
    QTest::newRow("letter beyond ASCII as the middle")
        << QStringLiteral("K\u00e9N\u00e9SAR") << QStringList{QStringLiteral("N\u00e9S@2")}
        << QStringList{QStringLiteral("1,0,6,N\u00e9S,2,K\u00e9N\u00e9SAR")} << kr;
    // The astral letter takes two UTF-16 units, so NAT lands at 4 rather than 3.
    QTest::newRow("astral letter before is two positions")
        << QStringLiteral("\U0001D400KRNATSLKV\U0001D400") << QStringList{"NAT@4"}
        << QStringList{"1,3,9,NAT,4,RNATSLKV"} << kr;
    QTest::newRow("astral letter inside the peptide")
        << QStringLiteral("RNATS\U0001D400K") << QStringList{"NAT@1"}
        << QStringList{QStringLiteral("1,0,7,NAT,1,RNATS\U0001D400K")} << kr;
    // Its two units are no "any letter but P": there is no sequon.
    QTest::newRow("astral letter as the middle")
        << QStringLiteral("KN\U0001D400SAR") << QStringList{} << QStringList{} << kr;

    // Other cleavage residues.
    QTest::newRow("K only") << "MKRNATSLRKV" << QStringList{"NAT@3"} << QStringList{"1,1,9,NAT,3,KRNATSLRKV"}
                            << QByteArray("K");
    QTest::newRow("K only, no K before")
        << "MRNATSLKV" << QStringList{"NAT@2"} << QStringList{} << QByteArray("K");
    // The boundaries are D at 1 and E at 6, and the peptide DNATSEK runs one past the E.
    QTest::newRow("D and E") << "KDNATSEKW" << QStringList{"NAT@2"} << QStringList{"1,1,6,NAT,2,DNATSEK"}
                             << QByteArray("DE");
    QTest::newRow("lower case residues")
        << "RkNATrK" << QStringList{"NAT@2"} << QStringList{"1,1,5,NAT,2,kNATrK"} << QByteArray("kr");
    // The sequon's own N and its S or T are where the search begins on either side.
    QTest::newRow("N and S cut") << "ANASA" << QStringList{"NAS@1"} << QStringList{"1,1,3,NAS,1,NASA"}
                                 << QByteArray("NS");
    // With no cleavage residues, sequons are still found but no hit is formed.
    QTest::newRow("no cleavage residues")
        << "MKRNATSLKV" << QStringList{"NAT@3"} << QStringList{} << QByteArray();
}

void TestSequonScan::scan()
{
    QFETCH(QString, sequence);
    QFETCH(QStringList, matches);
    QFETCH(QStringList, hits);
    QFETCH(QByteArray, cleavage);

    // rulesOf sets only cleavageResidues; every other ScanRules field keeps its default.
    const SequonScanner scanner(rulesOf(cleavage));
    SequonScan scan;
    scanBothWays(scanner, sequence, &scan);
    // Stops here, because a failure inside scanBothWays does not end this function.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(matchTexts(sequence, scan), matches);
    QCOMPARE(hitTexts(sequence, scan), hits);
    // The slow restatement agrees on every row; where it has no say (an astral
    // letter, which its pattern takes as one letter) the row stands alone.
    if (std::none_of(sequence.cbegin(), sequence.cend(), [](QChar c) { return c.isSurrogate(); }))
        QCOMPARE(referenceHitTexts(sequence, cleavage), hits);
}

void TestSequonScan::scanFollowsTheRules_data()
{
    QTest::addColumn<QByteArray>("cleavage");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("K and R") << QByteArray("KR") << 7u;
    QTest::newRow("K only") << QByteArray("K") << 8u;
    QTest::newRow("N, S and lower-case k") << QByteArray("NSk") << 9u;
}

void TestSequonScan::scanFollowsTheRules()
{
    QFETCH(QByteArray, cleavage);
    QFETCH(quint32, seed);

    QRandomGenerator random(seed);
    // Fixed seeds make each row replay the same 4000 sequences.
    const SequonScanner scanner(rulesOf(cleavage));
    // One result reused for every scan, as the readers do: each scan starts afresh.
    SequonScan scan;
    // These counters prove the random input actually exercised hits, NNST-like pairs and the byte
    // path; the loop does not check them.
    int hitsSeen = 0;
    int pairsSeen = 0;
    int asciiSeen = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString sequence = randomSequence(random, 60);
        scanBothWays(scanner, sequence, &scan);
        if (QTest::currentTestFailed())
            return;

        // randomSequence has no astral letter, so the reference applies to every round, unlike the
        // table rows.
        QVERIFY2(matchTexts(sequence, scan) == referenceMatchTexts(sequence), qPrintable(sequence));
        QVERIFY2(hitTexts(sequence, scan) == referenceHitTexts(sequence, cleavage), qPrintable(sequence));

        hitsSeen += int(scan.hits.size());
        asciiSeen += isAscii(sequence) ? 1 : 0;
        // A pair is two sequons one position apart, e.g. NNS and NST in "NNST".
        for (size_t k = 1; k < scan.sequons.size(); ++k)
            pairsSeen += scan.sequons[k] == scan.sequons[k - 1] + 1 ? 1 : 0;
    }
    // The alphabet is meant to make hits, overlapping pairs and both paths common.
    QVERIFY(hitsSeen > 500);
    QVERIFY(pairsSeen > 100);
    QVERIFY(asciiSeen > 100);
}

void TestSequonScan::defaultRulesCutAfterKAndR()
{
    // Default rules cut at K and R, so this scan must match the "one sequon" row: prefix 2 and
    // suffix 8.
    QCOMPARE(ScanRules().cleavageResidues, QByteArray("KR"));
    SequonScan scan;
    // This view of the string literal holds its ten letters without the terminator.
    SequonScanner().scan(QByteArrayView("MKRNATSLKV"), &scan);
    QCOMPARE(scan.hits.size(), size_t(1));
    QCOMPARE(scan.hits.front().prefixPos, 2);
    QCOMPARE(scan.hits.front().suffixPos, 8);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestSequonScan)
#include "tst_sequonscan.moc"
