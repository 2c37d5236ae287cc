/*
 * Checks the enzyme table, name lookup and per-bond cut rules, then the digest of sequon peptides,
 * against hand-worked rows and against referenceDigest, a slow restatement of the rules run on
 * thousands of seeded random sequences. Helpers turn a sequence into sequon positions with
 * SequonScanner and render digestSequons output as position-of-N:peptide:missed strings, so data
 * rows read as text. The default enzyme's zero-missed digest is also held to the scanner's own
 * hits one for one. detectableByEnzyme's per-sequon masks are held to a rebuild from each enzyme's
 * digest and PeptideMass::detectable.
 */
#include "Enzyme.h"
#include "PeptideMass.h"
#include "SequonScanner.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <tuple>

namespace {

std::vector<int> sequonsOf(const QByteArray &sequence)
{
    // A fresh scan on each call, so no sequons from an earlier sequence carry over.
    SequonScan scan;
    SequonScanner().scan(QByteArrayView(sequence), &scan);
    // Only the sequon positions are kept, the positions of each N as peptideTexts prints them; the
    // hits the scan also fills are dropped.
    return scan.sequons;
}

const Enzyme &enzyme(const QString &name)
{
    // An unknown name stops the whole run with qFatal rather than failing one row, so every enzyme
    // named in the data rows must be in the table.
    const Enzyme *found = enzymeNamed(name);
    if (!found)
        qFatal("no enzyme %s", qPrintable(name));
    return *found;
}

// position-of-N:peptide:missed, in the digest's order.
QStringList peptideTexts(const QByteArray &sequence, const std::vector<int> &sequons,
                         const std::vector<SequonPeptide> &peptides)
{
    QStringList texts;
    for (const SequonPeptide &peptide : peptides) {
        // first and last are both inclusive, so the peptide has last - first + 1 residues;
        // peptide.sequon indexes the sequons vector, not the sequence.
        texts << QStringLiteral("%1:%2:%3")
                     .arg(sequons[size_t(peptide.sequon)])
                     .arg(QString::fromLatin1(sequence.mid(peptide.first, peptide.last - peptide.first + 1)))
                     .arg(peptide.missed);
    }
    return texts;
}

QStringList digestTexts(const QByteArray &sequence, const Enzyme &enzyme, int missed)
{
    const std::vector<int> sequons = sequonsOf(sequence);
    std::vector<SequonPeptide> peptides;
    // missed is an upper bound: peptides with 0 up to that many missed cleavages come back.
    digestSequons(QByteArrayView(sequence), sequons, enzyme, missed, &peptides);
    return peptideTexts(sequence, sequons, peptides);
}

QByteArray randomSequence(QRandomGenerator &random, const QByteArray &alphabet, int maxLength)
{
    // bounded(maxLength + 1) gives a length from 0 to maxLength inclusive, so empty sequences are
    // drawn too.
    const int length = int(random.bounded(maxLength + 1));
    QByteArray sequence(length, Qt::Uninitialized);
    for (char &letter : sequence)
        letter = alphabet.at(random.bounded(int(alphabet.size())));
    return sequence;
}

// Sequons, pairs, every enzyme's letters, P, letters without a mass.
const QByteArray denseLetters = "NNNNSSTTPPKRKRDEFWYAGCXk";
// Long stretches without a cut, so that peptides pass 40 residues.
const QByteArray sparseLetters = "AAAAAAAAGGGGLLLLVVVVIIQQHHMMCNNNNSSTTKRDEFWYPXb";

// The digest rules restated peptide by peptide: a peptide for a sequon is any pair of
// allowed left and right cuts, and its missed count is the allowed cuts it spans
// between them and the sequon.
std::vector<SequonPeptide> referenceDigest(const QByteArray &s, const std::vector<int> &sequons,
                                           const Enzyme &enzyme, int missed)
{
    const int n = int(s.size());
    std::vector<SequonPeptide> peptides;
    for (size_t k = 0; k < sequons.size(); ++k) {
        // p is the sequon's N; its S or T sits at p + 2, which every peptide must reach.
        const int p = sequons[k];
        // Only the specified rule keeps to the window between the neighbouring
        // sequons.
        int low = 0;
        int high = n - 1;
        for (int q : sequons) {
            // Sequons one residue apart, as in NNS, do not bound each other. A nearer one on the
            // left moves low to q + 3, just past its S or T; one on the right moves high to q - 1,
            // just before its N. In RNASTQKANGTLRE the sequon at 8 gets low 4 and the one at 1
            // gets high 7.
            if (enzyme.asSpecified && q <= p - 2)
                low = std::max(low, q + 3);
            if (enzyme.asSpecified && q >= p + 2)
                high = std::min(high, q - 1);
        }
        // For the specified rule a left cut is judged by the residue before it alone, through
        // cutsAfter, so K|P counts and the protein start never does, as c - 1 is then below low.
        // The other enzymes test the bond with cuts() and count the start only when endsCount is
        // set.
        const auto leftCut = [&](int c) { // the peptide begins at c
            if (enzyme.asSpecified)
                return c - 1 >= low && c - 1 <= p && enzyme.cutsAfter.contains(s[c - 1]);
            if (c == 0)
                return low == 0 && enzyme.endsCount;
            return c - 1 >= low && c <= p && enzyme.cuts(s[c - 1], s[c]);
        };
        // A peptide must end at p + 2 or later and not past high. The specified rule again looks
        // at the residue alone, so a K as the last residue ends a peptide; the others need
        // endsCount to end at the protein's last residue.
        const auto rightCut = [&](int j) { // the peptide ends at j
            if (j < p + 2 || j > high)
                return false;
            if (enzyme.asSpecified)
                return enzyme.cutsAfter.contains(s[j]);
            return j == n - 1 ? enzyme.endsCount : enzyme.cuts(s[j], s[j + 1]);
        };
        // Every pair of an allowed left and right cut around the sequon is tried; the counts below
        // then decide how many cuts it misses.
        for (int first = 0; first <= p + 1; ++first) {
            if (!leftCut(first))
                continue;
            for (int last = p + 2; last < n; ++last) {
                if (!rightCut(last))
                    continue;
                // spanned counts allowed cuts strictly inside the peptide: left cuts after first
                // up to p + 1, and right cuts from p + 2 up to just before last. In AKWNATGRLV
                // with trypsin, AKWNATGR spans the K|W cut and so has missed 1.
                int spanned = 0;
                for (int c = first + 1; c <= p + 1; ++c)
                    spanned += leftCut(c) ? 1 : 0;
                for (int j = p + 2; j < last; ++j)
                    spanned += rightCut(j) ? 1 : 0;
                if (spanned <= missed)
                    peptides.push_back(SequonPeptide{int(k), first, last, spanned});
            }
        }
    }
    // The order is by sequon, then missed, then first, then last, the order the digest rows expect
    // of digestSequons too; no two peptides share all four keys.
    std::stable_sort(peptides.begin(), peptides.end(), [](const SequonPeptide &a, const SequonPeptide &b) {
        return std::tie(a.sequon, a.missed, a.first, a.last) < std::tie(b.sequon, b.missed, b.first, b.last);
    });
    return peptides;
}

bool samePeptides(const std::vector<SequonPeptide> &a, const std::vector<SequonPeptide> &b)
{
    // The four-iterator std::equal also fails when the lengths differ, and every field of
    // SequonPeptide is compared.
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const SequonPeptide &x, const SequonPeptide &y) {
            return x.sequon == y.sequon && x.first == y.first && x.last == y.last && x.missed == y.missed;
        });
}

QStringList enzymeNames(quint16 mask)
{
    QStringList names;
    // Bit i stands for enzymes()[i], so names come out in table order, the order the detectable
    // rows list them in.
    for (size_t i = 0; i < enzymes().size(); ++i) {
        if (mask & (1u << i))
            names << enzymes()[i].name;
    }
    return names;
}

} // namespace

class TestEnzymes : public QObject
{
    Q_OBJECT

private slots:
    void table();
    void names_data();
    void names();
    void cuts_data();
    void cuts();
    void digest_data();
    void digest();
    void digestFollowsTheRules();
    void defaultGivesTheScannersHits();
    void detectable_data();
    void detectable();
    void detectableAgreesWithTheDigest();
};

void TestEnzymes::table()
{
    QStringList names;
    for (const Enzyme &enzyme : enzymes())
        names << enzyme.name;
    // The masks and data rows below rely on this order, since bit i of a mask is the i-th enzyme.
    QCOMPARE(names, QStringList({"trypsin-as-specified", "trypsin", "trypsin/p", "lys-c", "arg-c", "glu-c",
                                 "asp-n", "chymotrypsin", "trypsin+glu-c"}));
    QCOMPARE(&defaultEnzyme(), &enzymes().front());
    // The default is the scanner's rule: it alone uses the specified rule, and protein ends are no
    // cuts for it.
    QVERIFY(defaultEnzyme().asSpecified);
    QVERIFY(!defaultEnzyme().endsCount);
    QCOMPARE(
        std::count_if(enzymes().cbegin(), enzymes().cend(), [](const Enzyme &e) { return e.asSpecified; }),
        1);
}

void TestEnzymes::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found"); // empty for none

    QTest::newRow("as written") << "lys-c"
                                << "lys-c";
    QTest::newRow("upper case") << "ASP-N"
                                << "asp-n";
    QTest::newRow("mixed case, slash") << "Trypsin/P"
                                       << "trypsin/p";
    QTest::newRow("default") << "trypsin-as-specified"
                             << "trypsin-as-specified";
    QTest::newRow("unknown") << "pepsin"
                             << "";
    QTest::newRow("prefix only") << "tryp"
                                 << "";
    QTest::newRow("blank around") << " trypsin"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestEnzymes::names()
{
    QFETCH(QString, name);
    QFETCH(QString, found);
    const Enzyme *enzyme = enzymeNamed(name);
    // Lookup ignores case but is otherwise exact: no prefix match, no trimming, and an empty name
    // finds nothing; a null result becomes an empty string to compare with found.
    QCOMPARE(enzyme ? enzyme->name : QString(), found);
}

void TestEnzymes::cuts_data()
{
    QTest::addColumn<QString>("enzyme");
    QTest::addColumn<QByteArray>("bond"); // the residues on either side
    QTest::addColumn<bool>("cut");

    QTest::newRow("trypsin K|A") << "trypsin" << QByteArray("KA") << true;
    QTest::newRow("trypsin R|G") << "trypsin" << QByteArray("RG") << true;
    QTest::newRow("trypsin K|P") << "trypsin" << QByteArray("KP") << false;
    QTest::newRow("trypsin A|K") << "trypsin" << QByteArray("AK") << false;
    QTest::newRow("trypsin lower case k|A") << "trypsin" << QByteArray("kA") << false;
    QTest::newRow("trypsin/p K|P") << "trypsin/p" << QByteArray("KP") << true;
    QTest::newRow("lys-c K|P") << "lys-c" << QByteArray("KP") << true;
    QTest::newRow("lys-c R|A") << "lys-c" << QByteArray("RA") << false;
    QTest::newRow("arg-c R|A") << "arg-c" << QByteArray("RA") << true;
    QTest::newRow("arg-c R|P") << "arg-c" << QByteArray("RP") << false;
    QTest::newRow("arg-c K|A") << "arg-c" << QByteArray("KA") << false;
    QTest::newRow("glu-c E|A") << "glu-c" << QByteArray("EA") << true;
    QTest::newRow("glu-c E|P") << "glu-c" << QByteArray("EP") << false;
    QTest::newRow("glu-c D|A") << "glu-c" << QByteArray("DA") << false;
    QTest::newRow("asp-n A|D") << "asp-n" << QByteArray("AD") << true;
    QTest::newRow("asp-n P|D") << "asp-n" << QByteArray("PD") << true;
    QTest::newRow("asp-n D|A") << "asp-n" << QByteArray("DA") << false;
    QTest::newRow("chymotrypsin F|A") << "chymotrypsin" << QByteArray("FA") << true;
    QTest::newRow("chymotrypsin W|A") << "chymotrypsin" << QByteArray("WA") << true;
    QTest::newRow("chymotrypsin Y|A") << "chymotrypsin" << QByteArray("YA") << true;
    QTest::newRow("chymotrypsin Y|P") << "chymotrypsin" << QByteArray("YP") << false;
    QTest::newRow("chymotrypsin L|A") << "chymotrypsin" << QByteArray("LA") << false;
    QTest::newRow("trypsin+glu-c E|A") << "trypsin+glu-c" << QByteArray("EA") << true;
    QTest::newRow("trypsin+glu-c K|A") << "trypsin+glu-c" << QByteArray("KA") << true;
    QTest::newRow("trypsin+glu-c E|P") << "trypsin+glu-c" << QByteArray("EP") << false;
    QTest::newRow("trypsin-as-specified K|P") << "trypsin-as-specified" << QByteArray("KP") << true;
}

void TestEnzymes::cuts()
{
    QFETCH(QString, enzyme);
    QFETCH(QByteArray, bond);
    QFETCH(bool, cut);
    // bond[0] is the residue before the bond and bond[1] the one after; a lower-case k is not
    // taken as K.
    QCOMPARE(::enzyme(enzyme).cuts(bond[0], bond[1]), cut);
}

void TestEnzymes::digest_data()
{
    QTest::addColumn<QString>("enzyme");
    QTest::addColumn<int>("missed");
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<QStringList>("peptides"); // N's position:peptide:missed

    // Rows marked scanner's rule use the default enzyme, the rule the scanner's hits follow.
    const QString scannerRule = defaultEnzyme().name;

    // AKWNATGRLV: the N at 3; K at 1 and R at 7 cut, the start and end count.
    const QByteArray plain = "AKWNATGRLV";
    // Positions A0 K1 W2 N3 A4 T5 G6 R7 L8 V9, so WNATGR runs 2..7. AKWNATGR begins at the start
    // and spans K|W; WNATGRLV ends at the end and spans R|L.
    QTest::newRow("trypsin") << "trypsin" << 0 << plain << QStringList{"3:WNATGR:0"};
    QTest::newRow("trypsin, one missed")
        << "trypsin" << 1 << plain << QStringList{"3:WNATGR:0", "3:AKWNATGR:1", "3:WNATGRLV:1"};
    QTest::newRow("trypsin, two missed")
        << "trypsin" << 2 << plain
        << QStringList{"3:WNATGR:0", "3:AKWNATGR:1", "3:WNATGRLV:1", "3:AKWNATGRLV:2"};
    // The start and end are no cuts for it.
    QTest::newRow("scanner's rule, two missed") << scannerRule << 2 << plain << QStringList{"3:WNATGR:0"};

    // Three cuts each side: K|R, R|N and A|K before; K|R, R|K and K|A after.
    const QByteArray many = "KAKRNATKRKA";
    // K0 A1 K2 R3 N4 A5 T6 K7 R8 K9 A10: with three cuts on each side, two missed never reaches
    // either end, so trypsin and the scanner's rule agree.
    QTest::newRow("missed 0 of many") << "trypsin" << 0 << many << QStringList{"4:NATK:0"};
    QTest::newRow("missed 2 of many")
        << "trypsin" << 2 << many
        << QStringList{"4:NATK:0", "4:RNATK:1", "4:NATKR:1", "4:AKRNATK:2", "4:RNATKR:2", "4:NATKRK:2"};
    QTest::newRow("scanner's rule, missed 2 of many")
        << scannerRule << 2 << many
        << QStringList{"4:NATK:0", "4:RNATK:1", "4:NATKR:1", "4:AKRNATK:2", "4:RNATKR:2", "4:NATKRK:2"};

    // The proline rule: K|P and R|P are no cuts for trypsin.
    const QByteArray proline = "AKPNATRPGKV";
    // A0 K1 P2 N3 A4 T5 R6 P7 G8 K9 V10: with K|P and R|P uncut, trypsin's only cuts near the
    // sequon are the start and K9|V10; trypsin/p also cuts K1|P2 and R6|P7.
    QTest::newRow("trypsin, K and R before P") << "trypsin" << 0 << proline << QStringList{"3:AKPNATRPGK:0"};
    QTest::newRow("trypsin/p, K and R before P") << "trypsin/p" << 0 << proline << QStringList{"3:PNATR:0"};
    QTest::newRow("trypsin/p, one missed")
        << "trypsin/p" << 1 << proline << QStringList{"3:PNATR:0", "3:AKPNATR:1", "3:PNATRPGK:1"};
    QTest::newRow("scanner's rule, K and R before P")
        << scannerRule << 0 << proline << QStringList{"3:PNATR:0"};
    QTest::newRow("arg-c, R before P")
        << "arg-c" << 0 << QByteArray("ARPNATRPGRA") << QStringList{"3:ARPNATRPGR:0"};

    // Protein ends.
    QTest::newRow("trypsin, sequon at the start")
        << "trypsin" << 0 << QByteArray("NATKAR") << QStringList{"0:NATK:0"};
    // N at 0 leaves no residue before it for the specified rule's left cut, and the start does not
    // count, so there is no peptide.
    QTest::newRow("scanner's rule, sequon at the start")
        << scannerRule << 0 << QByteArray("NATKAR") << QStringList{};
    QTest::newRow("trypsin, nothing after but the end")
        << "trypsin" << 0 << QByteArray("MKNATSL") << QStringList{"2:NATSL:0"};
    // Nothing after the T cuts, and the end is no cut for the specified rule.
    QTest::newRow("scanner's rule, nothing after but the end")
        << scannerRule << 0 << QByteArray("MKNATSL") << QStringList{};
    // A K as the last residue is itself a right cut for the specified rule.
    QTest::newRow("scanner's rule, K as the last residue")
        << scannerRule << 0 << QByteArray("MKNATSK") << QStringList{"2:NATSK:0"};
    QTest::newRow("trypsin, K as the last residue")
        << "trypsin" << 1 << QByteArray("MKNATSK") << QStringList{"2:NATSK:0", "2:MKNATSK:1"};

    // lys-c and arg-c tell K from R.
    QTest::newRow("lys-c") << "lys-c" << 0 << QByteArray("RKANATRAKG") << QStringList{"3:ANATRAK:0"};
    // R0 K1 A2 N3 A4 T5 R6 A7 K8 G9: lys-c cuts only after K, giving 2..8; arg-c only after R,
    // giving 1..6.
    QTest::newRow("arg-c") << "arg-c" << 0 << QByteArray("RKANATRAKG") << QStringList{"3:KANATR:0"};

    // glu-c: E|P is no cut; with trypsin K|E cuts as well.
    const QByteArray glu = "KENASEPKEA";
    QTest::newRow("glu-c") << "glu-c" << 0 << glu << QStringList{"2:NASEPKE:0"};
    // K0 E1 N2 A3 S4 E5 P6 K7 E8 A9: glu-c cuts E1|N2 and E8|A9 but not E5|P6, giving 2..8; adding
    // trypsin's K7|E8 ends it at 7, and trypsin alone begins after K0.
    QTest::newRow("trypsin+glu-c") << "trypsin+glu-c" << 0 << glu << QStringList{"2:NASEPK:0"};
    QTest::newRow("trypsin on glu-c's sequence") << "trypsin" << 0 << glu << QStringList{"2:ENASEPK:0"};

    // asp-n cuts before D: the peptide begins with D, and ends before the next.
    const QByteArray asp = "GDKNATDAE";
    // G0 D1 K2 N3 A4 T5 D6 A7 E8: asp-n cuts before D, so G|D begins the peptide at 1 and T|D ends
    // it at 5.
    QTest::newRow("asp-n") << "asp-n" << 0 << asp << QStringList{"3:DKNAT:0"};
    QTest::newRow("asp-n, two missed")
        << "asp-n" << 2 << asp << QStringList{"3:DKNAT:0", "3:GDKNAT:1", "3:DKNATDAE:1", "3:GDKNATDAE:2"};

    // chymotrypsin after F, W and Y; the left cut may fall just before the N.
    const QByteArray chymo = "AFWNVTYPLWG";
    // A0 F1 W2 N3 V4 T5 Y6 P7 L8 W9 G10: W2|N3 is the left cut right before the N, and Y6|P7 is no
    // cut, so W9|G10 ends it.
    QTest::newRow("chymotrypsin") << "chymotrypsin" << 0 << chymo << QStringList{"3:NVTYPLW:0"};
    QTest::newRow("chymotrypsin, two missed")
        << "chymotrypsin" << 2 << chymo
        << QStringList{"3:NVTYPLW:0", "3:WNVTYPLW:1", "3:NVTYPLWG:1", "3:AFWNVTYPLW:2", "3:WNVTYPLWG:2"};

    // Neighbours at 1 and 8: a missed cleavage reaches over to the other sequon,
    // whose N the peptide then carries too. Only the specified rule keeps to the
    // window between them.
    const QByteArray neighbours = "RNASTQKANGTLRE";
    QTest::newRow("neighbours") << "trypsin" << 0 << neighbours << QStringList{"1:NASTQK:0", "8:ANGTLR:0"};
    QTest::newRow("neighbours, one missed")
        << "trypsin" << 1 << neighbours
        << QStringList{"1:NASTQK:0",       "1:RNASTQK:1", "1:NASTQKANGTLR:1",
                       "8:ANGTLR:0",       "8:NASTQKANGTLR:1", "8:ANGTLRE:1"};
    // The specified rule's windows keep sequon 1's peptides within 0..7 and sequon 8's from 4 on,
    // so no missed cleavage reaches across.
    QTest::newRow("neighbours, scanner's rule")
        << scannerRule << 1 << neighbours << QStringList{"1:NASTQK:0", "8:ANGTLR:0"};
    // asp-n: a D just past the previous sequon's S or T begins the next peptide.
    QTest::newRow("asp-n, D just past the previous sequon")
        << "asp-n" << 0 << QByteArray("KNATDGNASAR") << QStringList{"1:KNAT:0", "6:DGNASAR:0"};
    QTest::newRow("asp-n, D one past the lower bound")
        << "asp-n" << 0 << QByteArray("KNATGDNASAR") << QStringList{"1:KNATG:0", "6:DNASAR:0"};
    // A K at the lower bound cuts (the residue before the cut lies on the bound).
    QTest::newRow("trypsin, K at the lower bound")
        << "trypsin" << 0 << QByteArray("ANATKGNASAR") << QStringList{"1:ANATK:0", "6:GNASAR:0"};
    // An adjacent pair shares its window; the N beyond the pair bounds both.
    const QByteArray pair = "KNNSTAKNATR";
    QTest::newRow("adjacent pair") << "trypsin" << 1 << pair
                                   << QStringList{"1:NNSTAK:0", "1:KNNSTAK:1", "1:NNSTAKNATR:1",
                                                  "2:NNSTAK:0", "2:KNNSTAK:1", "2:NNSTAKNATR:1",
                                                  "7:NATR:0",   "7:NNSTAKNATR:1"};
    // Under the specified rule the N at 7 bounds both sequons of the pair at 6, and they bound the
    // one at 7 from 5 on, so the peptides are those trypsin gives with no missed cleavage.
    QTest::newRow("adjacent pair, scanner's rule")
        << scannerRule << 0 << pair << QStringList{"1:NNSTAK:0", "2:NNSTAK:0", "7:NATR:0"};
    // The partner is no neighbour on the left either: N at 8 looks back past N at 7
    // to the sequon at 1.
    const QByteArray pairAfter = "GNATGKANNSTR";
    QTest::newRow("pair after a sequon")
        << "trypsin" << 0 << pairAfter << QStringList{"1:GNATGK:0", "7:ANNSTR:0", "8:ANNSTR:0"};
    QTest::newRow("pair after a sequon, scanner's rule")
        << scannerRule << 0 << pairAfter << QStringList{"7:ANNSTR:0", "8:ANNSTR:0"};
    // Sequons three apart leave no room between them for a cut: they share their
    // peptides, which the specified rule does not give.
    const QByteArray threeApart = "KNASNATR";
    QTest::newRow("neighbours three apart")
        << "trypsin" << 2 << threeApart
        << QStringList{"1:NASNATR:0", "1:KNASNATR:1", "4:NASNATR:0", "4:KNASNATR:1"};
    // K0 N1 A2 S3 N4 A5 T6 R7: the specified rule gives sequon 1 high 3 and sequon 4 low 4, and
    // neither window holds a cut, so no peptide comes out.
    QTest::newRow("neighbours three apart, scanner's rule") << scannerRule << 2 << threeApart << QStringList{};

    // Influenza H3's sites 8 and 22 share a tryptic peptide, and a missed cleavage
    // joins site 38's: peptides with two and three sequons.
    const QByteArray h3 = "QKIPGNDNSTATLCLGHHAVPNGTIVKTITNDQIEVTNATELVQ";
    // The Ns sit at 7, 21 and 37, and trypsin's only cuts are K1|I2 and K26|T27, so two sites fall
    // in one peptide, 2..26, with no missed cleavage.
    const QString twoSites = "IPGNDNSTATLCLGHHAVPNGTIVK";
    const QString threeSites = "IPGNDNSTATLCLGHHAVPNGTIVKTITNDQIEVTNATELVQ";
    QTest::newRow("two sites, trypsin")
        << "trypsin" << 0 << h3
        << QStringList{"7:" + twoSites + ":0", "21:" + twoSites + ":0", "37:TITNDQIEVTNATELVQ:0"};
    QTest::newRow("two and three sites, trypsin, one missed")
        << "trypsin" << 1 << h3
        << QStringList{"7:" + twoSites + ":0",     "7:QK" + twoSites + ":1",  "7:" + threeSites + ":1",
                       "21:" + twoSites + ":0",    "21:QK" + twoSites + ":1", "21:" + threeSites + ":1",
                       "37:TITNDQIEVTNATELVQ:0",  "37:" + threeSites + ":1"};
    // mid(2) drops QK, shifting every position down by two, so lys-c's only inner cut is K24|T25
    // and the start and end do the rest.
    QTest::newRow("three sites, lys-c, two missed")
        << "lys-c" << 2 << h3.mid(2)
        << QStringList{"5:" + twoSites + ":0",  "5:" + threeSites + ":1",  "19:" + twoSites + ":0",
                       "19:" + threeSites + ":1", "35:TITNDQIEVTNATELVQ:0", "35:" + threeSites + ":1"};
    // glu-c cuts after E34 and E40, so the first two sequons share a peptide from the start to
    // E34, and the third gets VTNATE, 35..40.
    QTest::newRow("two sites, glu-c")
        << "glu-c" << 0 << h3
        << QStringList{"7:QKIPGNDNSTATLCLGHHAVPNGTIVKTITNDQIE:0", "21:QKIPGNDNSTATLCLGHHAVPNGTIVKTITNDQIE:0",
                       "37:VTNATE:0"};
    // Under the specified rule the ends do not count and the windows stop each peptide short of
    // the next sequon, which leaves none even with two missed.
    QTest::newRow("two sites, scanner's rule") << scannerRule << 2 << h3 << QStringList{};
    QTest::newRow("no sequon") << "trypsin" << 2 << QByteArray("MKRAVLK") << QStringList{};
    QTest::newRow("empty") << "trypsin" << 2 << QByteArray() << QStringList{};
}

void TestEnzymes::digest()
{
    QFETCH(QString, enzyme);
    QFETCH(int, missed);
    QFETCH(QByteArray, sequence);
    QFETCH(QStringList, peptides);

    QCOMPARE(digestTexts(sequence, ::enzyme(enzyme), missed), peptides);
}

void TestEnzymes::digestFollowsTheRules()
{
    // A fixed seed keeps the 3000 rounds identical on every run, so a failure printed below can be
    // replayed.
    QRandomGenerator random(20240613);
    // Sequon -1 is no real index, so it marks the element placed before the call.
    const std::vector<SequonPeptide> sentinel{{-1, -1, -1, -1}};
    int peptidesSeen = 0;
    int missedSeen[3] = {};
    for (int round = 0; round < 3000; ++round) {
        // Odd rounds draw from the dense letters, even rounds from the sparse ones, each up to 90
        // residues.
        const QByteArray sequence = randomSequence(random, round % 2 ? denseLetters : sparseLetters, 90);
        const std::vector<int> sequons = sequonsOf(sequence);
        for (const Enzyme &enzyme : enzymes()) {
            for (int missed = 0; missed <= 2; ++missed) {
                // Appends, leaving what is there.
                std::vector<SequonPeptide> peptides = sentinel;
                digestSequons(QByteArrayView(sequence), sequons, enzyme, missed, &peptides);
                QCOMPARE(peptides.front().sequon, -1);
                peptides.erase(peptides.begin());
                const std::vector<SequonPeptide> expected =
                    referenceDigest(sequence, sequons, enzyme, missed);
                // On a mismatch the message gives the enzyme, the missed count, the sequence and
                // both peptide lists in peptideTexts form.
                QVERIFY2(samePeptides(peptides, expected),
                         qPrintable(QStringLiteral("%1, missed %2: %3\n%4\nnot\n%5")
                                        .arg(enzyme.name)
                                        .arg(missed)
                                        .arg(QString::fromLatin1(sequence))
                                        .arg(peptideTexts(sequence, sequons, peptides).join(u' '))
                                        .arg(peptideTexts(sequence, sequons, expected).join(u' '))));
                peptidesSeen += int(peptides.size());
                for (const SequonPeptide &peptide : peptides)
                    ++missedSeen[peptide.missed];
            }
        }
    }
    // The floors show that the random sequences really produce peptides, two-missed ones included,
    // instead of passing on empty lists.
    QVERIFY(peptidesSeen > 10000);
    QVERIFY(missedSeen[2] > 1000);
}

void TestEnzymes::defaultGivesTheScannersHits()
{
    QRandomGenerator random(77);
    const SequonScanner scanner;
    SequonScan scan;
    int hitsSeen = 0;
    for (int round = 0; round < 5000; ++round) {
        const QByteArray sequence = randomSequence(random, denseLetters, 70);
        // One SequonScan serves every round, so the size comparison below counts on scan()
        // replacing its hits and sequons each time.
        scanner.scan(QByteArrayView(sequence), &scan);
        std::vector<SequonPeptide> peptides;
        digestSequons(QByteArrayView(sequence), scan.sequons, defaultEnzyme(), 0, &peptides);
        QVERIFY2(peptides.size() == scan.hits.size(), sequence.constData());
        for (size_t k = 0; k < peptides.size(); ++k) {
            const ScanHit &hit = scan.hits[k];
            const SequonPeptide &peptide = peptides[k];
            QVERIFY2(scan.sequons[size_t(peptide.sequon)] == hit.tagPos, sequence.constData());
            // prefixPos is the residue before the left cut, so the peptide begins one after it;
            // suffixPos is its last residue.
            QVERIFY2(peptide.first == hit.prefixPos + 1, sequence.constData());
            QVERIFY2(peptide.last == hit.suffixPos, sequence.constData());
            QCOMPARE(peptide.missed, 0);
        }
        hitsSeen += int(scan.hits.size());
    }
    QVERIFY(hitsSeen > 1000);
}

void TestEnzymes::detectable_data()
{
    QTest::addColumn<QByteArray>("sequence");
    QTest::addColumn<QStringList>("enzymes"); // whose peptide of the first sequon is detectable

    // WNATR for the trypsins and AKWNATR for arg-c; the others reach the X.
    QTest::newRow("X after the cut") << QByteArray("AKWNATRXV")
                                     << QStringList{"trypsin-as-specified", "trypsin", "trypsin/p", "arg-c",
                                                    "trypsin+glu-c"};
    // NATK has four residues; KNATK, from end to end, five.
    QTest::newRow("four and five residues")
        << QByteArray("KNATK") << QStringList{"arg-c", "glu-c", "asp-n", "chymotrypsin"};
    // 18 A, NAT and 19 A make forty residues with no cut at all, so enzymes whose ends count take
    // the whole protein, and the specified rule gives nothing.
    const QByteArray forty = QByteArray(18, 'A') + "NAT" + QByteArray(19, 'A');
    const QStringList ends{"trypsin", "trypsin/p", "lys-c",        "arg-c",
                           "glu-c",   "asp-n",     "chymotrypsin", "trypsin+glu-c"};
    QTest::newRow("forty residues") << forty << ends;
    // A G in front makes forty-one residues, which no enzyme's peptide passes as detectable.
    QTest::newRow("forty-one residues") << "G" + forty << QStringList{};
    QTest::newRow("forty-one, the end cut off by a K") << "G" + forty + "K" << QStringList{};
    // asp-n alone can end a peptide right after the S or T: first residue 37 before
    // the N, forty residues in all.
    const QByteArray backwards = QByteArray(36, 'A') + "NATDA";
    QTest::newRow("asp-n, forty residues") << "GD" + backwards << QStringList{"asp-n"};
    QTest::newRow("asp-n, forty-one residues") << "GDA" + backwards << QStringList{};
    QTest::newRow("lower case") << QByteArray("AKWNATRaV")
                                << QStringList{"trypsin-as-specified", "trypsin", "trypsin/p", "arg-c",
                                               "trypsin+glu-c"};
    // Nothing cuts between the sequon and the next one: the specified rule gives no
    // peptide, the others cut at the end, past the next sequon.
    QTest::newRow("no right cut before the next sequon")
        << "KGNAT" + QByteArray(8, 'G') + "NASA"
        << QStringList{"trypsin", "trypsin/p", "lys-c", "arg-c", "glu-c", "asp-n", "chymotrypsin", "trypsin+glu-c"};
}

void TestEnzymes::detectable()
{
    QFETCH(QByteArray, sequence);
    QFETCH(QStringList, enzymes);

    const std::vector<int> sequons = sequonsOf(sequence);
    QVERIFY(!sequons.empty());
    // Three stale entries go in first; the size check below shows the masks come back resized to
    // one per sequon, not appended to.
    std::vector<quint16> masks{7, 7, 7};
    detectableByEnzyme(QByteArrayView(sequence), sequons, &masks);
    QCOMPARE(masks.size(), sequons.size());
    // Only the first sequon's mask is checked, bit i standing for enzymes()[i].
    QCOMPARE(enzymeNames(masks.front()), enzymes);
}

void TestEnzymes::detectableAgreesWithTheDigest()
{
    QRandomGenerator random(4242);
    std::vector<quint16> masks;
    std::vector<SequonPeptide> peptides;
    int bitsSeen = 0;
    int undetectableSeen = 0;
    QList<QByteArray> sequences{"", "NAT", "KNATK", "AKWNATRXV", "KNNSTAKNATR", "GNATGKANNSTR"};
    // Two rounds in three use the sparse letters, and lengths up to 200 leave room for peptides
    // past forty residues; the hand-picked sequences ahead include the empty one.
    for (int round = 0; round < 6000; ++round)
        sequences << randomSequence(random, round % 3 ? sparseLetters : denseLetters, 200);
    for (const QByteArray &sequence : std::as_const(sequences)) {
        const std::vector<int> sequons = sequonsOf(sequence);
        // masks is reused across sequences, so the size check also proves it is reset to one entry
        // per sequon each time.
        detectableByEnzyme(QByteArrayView(sequence), sequons, &masks);
        QCOMPARE(masks.size(), sequons.size());
        std::vector<quint16> expected(sequons.size(), 0);
        for (size_t i = 0; i < enzymes().size(); ++i) {
            peptides.clear();
            // Only zero-missed peptides feed the expected masks: a sequon's bit for enzyme i is
            // set when any of that enzyme's peptides over it is detectable.
            digestSequons(QByteArrayView(sequence), sequons, enzymes()[i], 0, &peptides);
            for (const SequonPeptide &peptide : peptides) {
                const QByteArrayView residues =
                    QByteArrayView(sequence).sliced(peptide.first, peptide.last - peptide.first + 1);
                if (PeptideMass::detectable(residues))
                    expected[size_t(peptide.sequon)] |= quint16(1u << i);
                else
                    ++undetectableSeen;
            }
        }
        QVERIFY2(masks == expected, sequence.constData());
        for (quint16 mask : masks)
            bitsSeen += qPopulationCount(mask);
    }
    // Both floors must be passed so that detectable and undetectable peptides are each exercised
    // in numbers.
    QVERIFY(bitsSeen > 10000);
    QVERIFY(undetectableSeen > 10000);
}

QTEST_GUILESS_MAIN(TestEnzymes)
#include "tst_enzymes.moc"
