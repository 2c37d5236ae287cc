#include "SequenceItem.h"
#include "SequonHit.h"
#include "SequonPatterns.h"
#include "SequonReference.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Random sequences over letters that make sequons, pairs, P and boundary residues
// frequent, plus lower case, a gap and a letter outside ASCII.
QString randomSequence(QRandomGenerator &random, int maxLength)
{
    static const QString alphabet = QStringLiteral("NNNNNSSSTTTPPKKRRAGnkr-\u00e9");
    const int length = int(random.bounded(maxLength + 1));
    QString sequence;
    for (int i = 0; i < length; ++i)
        sequence += alphabet.at(random.bounded(int(alphabet.size())));
    return sequence;
}

QStringList hitTexts(const QList<SequonHit *> &hits)
{
    QStringList texts;
    for (const SequonHit *hit : hits) {
        texts << SequonReference::Hit{hit->indexNo(), hit->prefixPos(), hit->suffixPos(),
                                      hit->tag(),     hit->tagPos(),    hit->truncation()}
                     .toString();
    }
    return texts;
}

QStringList referenceHitTexts(const QString &sequence)
{
    QStringList texts;
    for (const SequonReference::Hit &hit : SequonReference::hits(sequence))
        texts << hit.toString();
    return texts;
}

QStringList matchTexts(const SequenceItem &item)
{
    QStringList texts;
    for (qsizetype k = 0; k < item.sequons().size(); ++k)
        texts << QStringLiteral("%1@%2").arg(item.sequons().at(k)).arg(item.sequonPositions().at(k));
    return texts;
}

} // namespace

class TestSequonScan : public QObject
{
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void matcherFindsWhatThePatternFinds();
    void scanFollowsTheRules();
};

void TestSequonScan::scan_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QStringList>("matches"); // letters@position
    QTest::addColumn<QStringList>("hits");    // indexNo,prefixPos,suffixPos,tag,tagPos,truncation

    // The worked examples.
    QTest::newRow("one sequon") << "MKRNATSLKV" << QStringList{"NAT@3"}
                                << QStringList{"1,2,8,NAT,3,RNATSLKV"};
    QTest::newRow("nearer K wins, cut by the end")
        << "RKNASTK" << QStringList{"NAS@2"} << QStringList{"1,1,6,NAS,2,KNASTK"};
    QTest::newRow("shared boundary") << "RNASTQKANGTLRE" << QStringList{"NAS@1", "NGT@8"}
                                     << QStringList{"1,0,6,NAS,1,RNASTQKA", "2,6,12,NGT,8,KANGTLRE"};
    QTest::newRow("adjacent pair") << "KNNSTAKNATR" << QStringList{"NNS@1", "NST@2", "NAT@7"}
                                   << QStringList{"1,0,6,NNS,1,KNNSTAKN", "2,0,6,NST,2,KNNSTAKN",
                                                  "3,6,10,NAT,7,KNATR"};
    QTest::newRow("neighbours three apart") << "KNASNATR" << QStringList{"NAS@1", "NAT@4"} << QStringList{};
    QTest::newRow("no K or R before") << "MNATKE" << QStringList{"NAT@1"} << QStringList{};
    QTest::newRow("nothing before") << "NATK" << QStringList{"NAT@0"} << QStringList{};
    QTest::newRow("no residue after") << "MKNAT" << QStringList{} << QStringList{};
    QTest::newRow("P after") << "KNATPR" << QStringList{} << QStringList{};
    QTest::newRow("lower case") << "mknatk" << QStringList{} << QStringList{};

    // Further rules.
    QTest::newRow("empty") << "" << QStringList{} << QStringList{};
    QTest::newRow("P before the N counts not")
        << "KPNATK" << QStringList{"NAT@2"} << QStringList{"1,0,5,NAT,2,KPNATK"};
    QTest::newRow("P in the middle") << "KNPTAK" << QStringList{} << QStringList{};
    QTest::newRow("pair NNTT") << "KNNTTAR" << QStringList{"NNT@1", "NTT@2"}
                               << QStringList{"1,0,6,NNT,1,KNNTTAR", "2,0,6,NTT,2,KNNTTAR"};
    QTest::newRow("pair followed by P")
        << "KNNSTPR" << QStringList{"NNS@1"} << QStringList{"1,0,6,NNS,1,KNNSTPR"};
    QTest::newRow("boundary right after the sequon")
        << "RNATK" << QStringList{"NAT@1"} << QStringList{"1,0,4,NAT,1,RNATK"};
    QTest::newRow("numbers count hits only")
        << "MNATKANGTRE" << QStringList{"NAT@1", "NGT@6"} << QStringList{"1,4,9,NGT,6,KANGTRE"};
    QTest::newRow("lower-case k and r are no boundary")
        << "RkNATrK" << QStringList{"NAT@2"} << QStringList{"1,0,6,NAT,2,RkNATrK"};
    QTest::newRow("any middle but P")
        << "KNaSAR" << QStringList{"NaS@1"} << QStringList{"1,0,5,NaS,1,KNaSAR"};
    QTest::newRow("gap and blank") << "K-N S-R" << QStringList{"N S@2"} << QStringList{"1,0,6,N S,2,K-N S-R"};
    QTest::newRow("sequon at the very start and end")
        << "NATKRNSTAK" << QStringList{"NAT@0", "NST@5"} << QStringList{"1,4,9,NST,5,RNSTAK"};
}

void TestSequonScan::scan()
{
    QFETCH(QString, sequence);
    QFETCH(QStringList, matches);
    QFETCH(QStringList, hits);

    const SequenceItem item(QStringLiteral(">x"), QStringLiteral("note"), sequence);
    QCOMPARE(matchTexts(item), matches);
    QCOMPARE(hitTexts(item.hits()), hits);
    for (const SequonHit *hit : item.hits())
        QCOMPARE(hit->upperItemName(), QStringLiteral(">x"));
    QCOMPARE(item.name(), QStringLiteral(">x"));
    QCOMPARE(item.note(), QStringLiteral("note"));
    QCOMPARE(item.sequence(), sequence);
}

void TestSequonScan::matcherFindsWhatThePatternFinds()
{
    QRandomGenerator random(20240611);
    for (int round = 0; round < 5000; ++round) {
        const QString text = randomSequence(random, 30);
        QList<qsizetype> byPattern;
        for (qsizetype start = 0;;) {
            const QRegularExpressionMatch match = sequonRegExp.match(text, start);
            if (!match.hasMatch())
                break;
            QCOMPARE(match.capturedLength(1), 3);
            byPattern << match.capturedStart(1);
            start = match.capturedStart(1) + 1;
        }
        QList<qsizetype> byMatcher;
        for (qsizetype p = findSequon(text, 0); p >= 0; p = findSequon(text, p + 1))
            byMatcher << p;
        QVERIFY2(byMatcher == byPattern, qPrintable(text));
    }
}

void TestSequonScan::scanFollowsTheRules()
{
    QRandomGenerator random(7);
    int hitsSeen = 0;
    int pairsSeen = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString sequence = randomSequence(random, 60);
        const SequenceItem item(QStringLiteral(">r"), QString(), sequence);

        QStringList expectedMatches;
        for (const SequonReference::Match &match : SequonReference::matches(sequence))
            expectedMatches << QStringLiteral("%1@%2").arg(match.letters).arg(match.position);
        QVERIFY2(matchTexts(item) == expectedMatches, qPrintable(sequence));
        QVERIFY2(hitTexts(item.hits()) == referenceHitTexts(sequence), qPrintable(sequence));

        hitsSeen += int(item.hits().size());
        for (qsizetype k = 1; k < item.sequonPositions().size(); ++k)
            pairsSeen += item.sequonPositions().at(k) == item.sequonPositions().at(k - 1) + 1 ? 1 : 0;
    }
    // The alphabet is meant to make hits and overlapping pairs common.
    QVERIFY(hitsSeen > 1000);
    QVERIFY(pairsSeen > 100);
}

QTEST_GUILESS_MAIN(TestSequonScan)
#include "tst_sequonscan.moc"
