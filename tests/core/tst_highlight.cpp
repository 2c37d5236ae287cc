#include "Gaps.h"
#include "SequonReference.h"
#include "SequonScanner.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

const QString spanOpen = QStringLiteral("<span style=\"color:#ff0000;\">");
const QString spanClose = QStringLiteral("</span>");

// Writes the red stretches of a display text as [ ].
QString marked(QString text)
{
    return text.replace(QLatin1Char('['), spanOpen).replace(QLatin1Char(']'), spanClose);
}

std::vector<int> sequonsOf(const QString &sequence)
{
    SequonScan scan;
    SequonScanner().scan(QStringView(sequence), &scan);
    return scan.sequons;
}

// The display of an aligned row as the window makes it: the residues scanned, their
// columns kept.
QString gappedDisplay(const QString &gapped)
{
    QString residues;
    std::vector<int> columns;
    removeGaps(QStringView(gapped), &residues, &columns);
    return highlightedGappedSequence(gapped, sequonsOf(residues), columns);
}

// The highlighting rule spelled out on the text itself, with the sequons of the
// slow restatement: spans are inserted from left to right, and the place of sequon
// k in the growing text is its position plus 36 characters for every span inserted
// before it.
QString highlightByOffsets(const QString &sequence)
{
    const QList<SequonReference::Match> sequons = SequonReference::matches(sequence);
    QString text = sequence;
    int spans = 0;
    for (qsizetype k = 0; k < sequons.size();) {
        const int position = sequons.at(k).position;
        const qsizetype place = position + 36 * spans;
        const bool partnerFollows = k + 1 < sequons.size() && sequons.at(k + 1).position == position + 1;
        if (sequons.at(k).letters.startsWith(QLatin1String("NN"))) {
            const QString window = text.mid(place, 4);
            if (window == QLatin1String("NNST") || window == QLatin1String("NNSS")) {
                text.replace(place, 4, spanOpen + window + spanClose);
                ++spans;
                k += partnerFollows ? 2 : 1;
                continue;
            }
            if ((window == QLatin1String("NNTS") || window == QLatin1String("NNTT")) && partnerFollows) {
                ++k;
                continue;
            }
        }
        text.replace(place, 3, spanOpen + sequons.at(k).letters + spanClose);
        ++spans;
        ++k;
    }
    return text;
}

} // namespace

class TestHighlight : public QObject
{
    Q_OBJECT

private slots:
    void highlight_data();
    void highlight();
    void spansFollowTheOffsetRule();
    void gappedHighlight_data();
    void gappedHighlight();
    void gappedSpansAreThoseOfTheResidues();
};

void TestHighlight::highlight_data()
{
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QString>("display"); // red stretches in [ ]

    // The worked examples.
    QTest::newRow("one sequon") << "MKRNATSLKV"
                                << "MKR[NAT]SLKV";
    QTest::newRow("sequons without hits") << "KNASNATR"
                                          << "K[NAS][NAT]R";
    QTest::newRow("NNST") << "GKNNSTAR"
                          << "GK[NNST]AR";
    QTest::newRow("NNST and a later sequon") << "KNNSTAKNATR"
                                             << "K[NNST]AK[NAT]R";
    QTest::newRow("NNTS leaves the first N black") << "AKNNTSGRA"
                                                   << "AKN[NTS]GRA";
    QTest::newRow("NNSS followed by P") << "RANNSSPGKNVTEKL"
                                        << "RA[NNSS]PGK[NVT]EKL";
    QTest::newRow("no sequon") << "MKNAT"
                               << "MKNAT";

    // Further cases.
    QTest::newRow("NNSS pair") << "KNNSSAR"
                               << "K[NNSS]AR";
    QTest::newRow("NNTT pair") << "KNNTTAR"
                               << "KN[NTT]AR";
    QTest::newRow("NNST followed by P") << "KNNSTPR"
                                        << "K[NNST]PR";
    // A P after NNTS or NNTT leaves the first sequon without a partner; it is
    // marked on its own rather than not at all.
    QTest::newRow("NNTS followed by P") << "ANNTSPK"
                                        << "A[NNT]SPK";
    QTest::newRow("NNTT followed by P, then a sequon") << "ANNTTPKNASK"
                                                       << "A[NNT]TPK[NAS]K";
    QTest::newRow("NNS without a pair") << "KNNSAK"
                                        << "K[NNS]AK";
    QTest::newRow("NNNST") << "KNNNSTAR"
                           << "KN[NNST]AR";
    QTest::newRow("sequon at the very end") << "KRNAST"
                                            << "KR[NAS]T";
    QTest::newRow("lower case") << "mknatsk"
                                << "mknatsk";
    // The display is rich text: the sequence's own markup characters are escaped,
    // also inside a sequon.
    QTest::newRow("markup characters are escaped") << "<NAT>&\""
                                                   << "&lt;[NAT]&gt;&amp;&quot;";
    QTest::newRow("markup character inside a sequon") << "KN<SA"
                                                      << "K[N&lt;S]A";
    QTest::newRow("markup without a sequon") << "<b>A&B"
                                             << "&lt;b&gt;A&amp;B";
    // Positions count UTF-16 units: letters beyond ASCII shift nothing.
    QTest::newRow("letters beyond ASCII") << QStringLiteral("\U0001D400K\u00e9NATSK\u00e9N\u00e9SA")
                                          << QStringLiteral("\U0001D400K\u00e9[NAT]SK\u00e9[N\u00e9S]A");
    QTest::newRow("empty") << ""
                           << "";
}

void TestHighlight::highlight()
{
    QFETCH(QString, sequence);
    QFETCH(QString, display);

    const std::vector<int> sequons = sequonsOf(sequence);
    QCOMPARE(highlightedSequence(sequence, sequons), marked(display));
    // The bytes of ASCII text give the same positions.
    if (std::all_of(sequence.cbegin(), sequence.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        SequonScan bytes;
        const QByteArray ascii = sequence.toLatin1();
        SequonScanner().scan(QByteArrayView(ascii), &bytes);
        QCOMPARE(highlightedSequence(sequence, bytes.sequons), marked(display));
    }
}

void TestHighlight::spansFollowTheOffsetRule()
{
    static const QString alphabet = QStringLiteral("NNNNNSSSTTTPPKRAG");
    QRandomGenerator random(42);
    int pairs = 0;
    for (int round = 0; round < 3000; ++round) {
        QString sequence;
        const int length = int(random.bounded(50));
        for (int i = 0; i < length; ++i)
            sequence += alphabet.at(random.bounded(int(alphabet.size())));
        const QString expected = highlightByOffsets(sequence);
        const QString display = highlightedSequence(sequence, sequonsOf(sequence));
        QVERIFY2(display == expected, qPrintable(sequence));
        // Every span adds 36 characters, and removing the markup gives back the plain text.
        QCOMPARE((display.size() - sequence.size()) % 36, 0);
        QCOMPARE(QString(display).remove(spanOpen).remove(spanClose), sequence);
        pairs += display.count(QLatin1String("NNS")) + display.count(QLatin1String("NNT"));
    }
    // The alphabet is meant to make the pair windows common.
    QVERIFY(pairs > 300);
}

void TestHighlight::gappedHighlight_data()
{
    QTest::addColumn<QString>("gapped");
    QTest::addColumn<QString>("display"); // red stretches in [ ]

    QTest::newRow("no gaps") << "MKRNATSLKV"
                             << "MKR[NAT]SLKV";
    // Plain text holds no sequon here: the gap stands between N and A.
    QTest::newRow("gap inside the sequon") << "MKRAN-ATLKV"
                                           << "MKRA[N-AT]LKV";
    QTest::newRow("gaps around the sequon") << "--KN-AS--R"
                                            << "--K[N-AS]--R";
    QTest::newRow("dots as gaps") << "K.N.A.T.K"
                                  << "K.[N.A.T].K";
    QTest::newRow("gap before the fourth residue") << "KNAT--K"
                                                   << "K[NAT]--K";
    QTest::newRow("NNST split by a gap") << "KN-NST"
                                         << "K[N-NST]";
    QTest::newRow("NNTS split by a gap leaves the first N black") << "AKN-NTSGRA"
                                                                  << "AKN-[NTS]GRA";
    QTest::newRow("P behind a gap still spoils the sequon") << "KNA-SP"
                                                            << "KNA-SP";
    QTest::newRow("two sequons") << "RN-GSK--NATR"
                                 << "R[N-GS]K--[NAT]R";
    QTest::newRow("markup characters are escaped") << "<N-AT>&"
                                                   << "&lt;[N-AT]&gt;&amp;";
    QTest::newRow("gaps only") << "---"
                               << "---";
    QTest::newRow("empty") << ""
                           << "";
}

void TestHighlight::gappedHighlight()
{
    QFETCH(QString, gapped);
    QFETCH(QString, display);
    QCOMPARE(gappedDisplay(gapped), marked(display));
}

// Taking the gaps out of a row's display gives the display of its residues: the
// gaps change where a span lies, never which letters it marks.
void TestHighlight::gappedSpansAreThoseOfTheResidues()
{
    static const QString alphabet = QStringLiteral("NNNNNSSSTTTPPKRAG--.");
    QRandomGenerator random(7);
    int gapsInsideSpans = 0;
    for (int round = 0; round < 3000; ++round) {
        QString gapped;
        const int length = int(random.bounded(60));
        for (int i = 0; i < length; ++i)
            gapped += alphabet.at(random.bounded(int(alphabet.size())));
        QString residues = gapped;
        residues.remove(QLatin1Char('-')).remove(QLatin1Char('.'));

        const QString display = gappedDisplay(gapped);
        QVERIFY2(QString(display).remove(spanOpen).remove(spanClose) == gapped, qPrintable(gapped));
        QVERIFY2(QString(display).remove(QLatin1Char('-')).remove(QLatin1Char('.')) ==
                     highlightedSequence(residues, sequonsOf(residues)),
                 qPrintable(gapped));
        // A span opens and closes on a residue.
        QVERIFY2(!display.contains(spanOpen + QLatin1Char('-')) &&
                     !display.contains(spanOpen + QLatin1Char('.')) &&
                     !display.contains(QLatin1Char('-') + spanClose) &&
                     !display.contains(QLatin1Char('.') + spanClose),
                 qPrintable(gapped));
        const QStringList pieces = display.split(spanOpen);
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QString red = pieces.at(i).left(pieces.at(i).indexOf(spanClose));
            if (red.contains(QLatin1Char('-')) || red.contains(QLatin1Char('.')))
                ++gapsInsideSpans;
        }
    }
    // The alphabet is meant to put gaps inside sequons often.
    QVERIFY(gapsInsideSpans > 100);
}

QTEST_GUILESS_MAIN(TestHighlight)
#include "tst_highlight.moc"
