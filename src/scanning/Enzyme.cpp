#include "Enzyme.h"

#include "PeptideMass.h"

#include <QtAlgorithms>

#include <algorithm>
#include <array>

bool Enzyme::cuts(char before, char after) const
{
    if (cutsBefore.contains(after))
        return true;
    return cutsAfter.contains(before) && !(notBeforeProline && after == 'P');
}

const std::vector<Enzyme> &enzymes()
{
    static const std::vector<Enzyme> table{
        {QStringLiteral("trypsin-as-specified"), "KR", "", false, false, true},
        {QStringLiteral("trypsin"), "KR", "", true, true},
        {QStringLiteral("trypsin/p"), "KR", "", false, true},
        {QStringLiteral("lys-c"), "K", "", false, true},
        {QStringLiteral("arg-c"), "R", "", true, true},
        {QStringLiteral("glu-c"), "E", "", true, true},
        {QStringLiteral("asp-n"), "", "D", false, true},
        {QStringLiteral("chymotrypsin"), "FWY", "", true, true},
        {QStringLiteral("trypsin+glu-c"), "KRE", "", true, true},
    };
    return table;
}

const Enzyme *enzymeNamed(QStringView name)
{
    for (const Enzyme &enzyme : enzymes()) {
        if (name.compare(enzyme.name, Qt::CaseInsensitive) == 0)
            return &enzyme;
    }
    return nullptr;
}

const Enzyme &defaultEnzyme()
{
    return enzymes().front();
}

namespace {

constexpr int maxMissedCleavages = 2;

// The stretch a trypsin-as-specified peptide may span, as SequonScanner bounds its
// search: from three past the previous sequon to one before the next, where an
// adjacent partner (as in NNST) is no neighbour. Other enzymes cut wherever their
// rule allows, so that a peptide may carry several sequons.
struct Window
{
    int low;
    int high;
};

Window windowOf(const std::vector<int> &sequons, size_t k, int length)
{
    const int p = sequons[k];
    Window window{0, length - 1};
    size_t before = k;
    if (before > 0 && p - sequons[before - 1] < 2)
        --before;
    if (before > 0)
        window.low = sequons[before - 1] + 3;
    size_t after = k + 1;
    if (after < sequons.size() && sequons[after] - p < 2)
        ++after;
    if (after < sequons.size())
        window.high = sequons[after] - 1;
    return window;
}

// Enzyme::cuts() as a table, looked up for every bond a digest walks over.
class BondRule
{
public:
    explicit BondRule(const Enzyme &enzyme) : m_notBeforeProline(enzyme.notBeforeProline)
    {
        for (char letter : enzyme.cutsAfter)
            m_letters[static_cast<unsigned char>(letter)] |= after;
        for (char letter : enzyme.cutsBefore)
            m_letters[static_cast<unsigned char>(letter)] |= before;
    }

    bool cutsAfter(char x) const { return m_letters[static_cast<unsigned char>(x)] & after; }
    bool cuts(char x, char y) const
    {
        return (m_letters[static_cast<unsigned char>(y)] & before) ||
               (cutsAfter(x) && !(m_notBeforeProline && y == 'P'));
    }

private:
    static constexpr quint8 after = 1;
    static constexpr quint8 before = 2;
    std::array<quint8, 256> m_letters{};
    bool m_notBeforeProline;
};

} // namespace

void digestSequons(QByteArrayView residues, const std::vector<int> &sequons, const Enzyme &enzyme, int missed,
                   std::vector<SequonPeptide> *peptides)
{
    Q_ASSERT(missed >= 0 && missed <= maxMissedCleavages);
    missed = std::clamp(missed, 0, maxMissedCleavages);
    const char *s = residues.data();
    const int length = int(residues.size());
    const BondRule rule(enzyme);
    // Where each peptide may begin and end, nearest the sequon first.
    std::array<int, maxMissedCleavages + 1> firsts;
    std::array<int, maxMissedCleavages + 1> lasts;

    for (size_t k = 0; k < sequons.size(); ++k) {
        const int p = sequons[k];
        const Window window = enzyme.asSpecified ? windowOf(sequons, k, length) : Window{0, length - 1};
        int leftCuts = 0;
        int rightCuts = 0;
        if (enzyme.asSpecified) {
            // The scanner's search: a cleavage residue from the N itself down to the
            // lower bound, and from two past the N up to the upper bound, the last
            // residue of the sequence included.
            for (int i = p; i >= window.low && leftCuts <= missed; --i) {
                if (rule.cutsAfter(s[i]))
                    firsts[size_t(leftCuts++)] = i + 1;
            }
            for (int j = p + 2; j <= window.high && rightCuts <= missed && leftCuts > 0; ++j) {
                if (rule.cutsAfter(s[j]))
                    lasts[size_t(rightCuts++)] = j;
            }
        } else {
            // A cut at c is the bond between residues c - 1 and c.
            for (int c = p; c > window.low && leftCuts <= missed; --c) {
                if (rule.cuts(s[c - 1], s[c]))
                    firsts[size_t(leftCuts++)] = c;
            }
            if (leftCuts <= missed && window.low == 0 && enzyme.endsCount)
                firsts[size_t(leftCuts++)] = 0;
            for (int j = p + 2; j <= window.high && rightCuts <= missed && leftCuts > 0; ++j) {
                const bool cut = j + 1 < length ? rule.cuts(s[j], s[j + 1]) : enzyme.endsCount;
                if (cut)
                    lasts[size_t(rightCuts++)] = j;
            }
        }

        // Each missed count from the outermost left cut inwards, so that first
        // residues ascend.
        for (int total = 0; total <= missed; ++total) {
            for (int a = std::min(total, leftCuts - 1); a >= 0; --a) {
                const int b = total - a;
                if (b < rightCuts)
                    peptides->push_back(SequonPeptide{int(k), firsts[size_t(a)], lasts[size_t(b)], total});
            }
        }
    }
}

namespace {

// Which enzymes (bit i for enzymes()[i]) cut each bond: the digest rules as bit
// masks, so that one walk each way serves them all. Letters are told apart only as
// far as some enzyme tells them apart (the letters it cuts at, and P), so that a
// bond's enzymes are one look-up in a small table.
class CutMasks
{
public:
    CutMasks()
    {
        const std::vector<Enzyme> &table = enzymes();
        Q_ASSERT(table.size() <= 16);
        std::array<quint16, 256> after{};        // cuts after the letter
        std::array<quint16, 256> before{};       // cuts before the letter
        std::array<quint16, 256> scannerAfter{}; // asSpecified enzymes: a cleavage residue
        quint16 notBeforeProline = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const Enzyme &enzyme = table[i];
            const quint16 bit = quint16(1u << i);
            all |= bit;
            for (char letter : enzyme.cutsAfter)
                (enzyme.asSpecified ? scannerAfter : after)[static_cast<unsigned char>(letter)] |= bit;
            if (enzyme.asSpecified) {
                specified |= bit;
                continue;
            }
            for (char letter : enzyme.cutsBefore)
                before[static_cast<unsigned char>(letter)] |= bit;
            if (enzyme.notBeforeProline)
                notBeforeProline |= bit;
            if (enzyme.endsCount)
                ends |= bit;
        }

        // Code 0 stands for every letter that no enzyme tells apart.
        std::vector<int> letters{-1};
        for (int letter = 0; letter < 256; ++letter) {
            if (after[size_t(letter)] || before[size_t(letter)] || scannerAfter[size_t(letter)] ||
                letter == 'P') {
                m_code[size_t(letter)] = quint8(letters.size());
                letters.push_back(letter);
            } else if (letters.front() < 0) {
                letters.front() = letter;
            }
        }
        Q_ASSERT(letters.size() <= 256 && letters.front() >= 0);
        m_codes = letters.size();
        m_bonds.resize(m_codes * m_codes);
        m_scannerAfter.resize(m_codes);
        m_end.resize(m_codes);
        for (size_t x = 0; x < m_codes; ++x) {
            const auto bx = size_t(letters[x]);
            for (size_t y = 0; y < m_codes; ++y) {
                const auto by = size_t(letters[y]);
                const quint16 afterX = by == 'P' ? quint16(after[bx] & ~notBeforeProline) : after[bx];
                m_bonds[x * m_codes + y] = quint16(afterX | before[by] | scannerAfter[bx]);
            }
            m_scannerAfter[x] = scannerAfter[bx];
            m_end[x] = quint16(ends | scannerAfter[bx]);
        }

        for (int letter = 0; letter < 256; ++letter)
            m_withoutMass[size_t(letter)] = !PeptideMass::residue(char(letter));
    }

    quint8 code(char letter) const { return m_code[static_cast<unsigned char>(letter)]; }
    // The enzymes that cut between letters of codes x and y.
    quint16 bond(quint8 x, quint8 y) const { return m_bonds[x * m_codes + y]; }
    // The enzymes that cut after the last residue, of code x.
    quint16 end(quint8 x) const { return m_end[x]; }
    // The enzymes whose search for a cleavage residue may stop at the N, of code x.
    quint16 scannerAfter(quint8 x) const { return m_scannerAfter[x]; }
    bool withoutMass(char letter) const { return m_withoutMass[static_cast<unsigned char>(letter)]; }

    quint16 all = 0;
    quint16 ends = 0;      // the start and end of the sequence are cuts
    quint16 specified = 0; // the enzymes whose peptides stay inside the sequon's window

private:
    std::array<quint8, 256> m_code{};
    size_t m_codes = 0;
    std::vector<quint16> m_bonds;
    std::vector<quint16> m_scannerAfter;
    std::vector<quint16> m_end;
    std::array<bool, 256> m_withoutMass{};
};

// Walks that reach farther cannot give a detectable peptide: the peptide reaches at
// least two past the N, and at most 40 residues.
constexpr int longestDetectable = 40;
constexpr int shortestDetectable = 5;

// Records position for each enzyme in found that has none yet.
inline void record(quint16 found, int position, quint16 *pending, std::array<int, 16> *positions)
{
    found &= *pending;
    *pending &= quint16(~found);
    while (found) {
        const int bit = qCountTrailingZeroBits(found);
        (*positions)[size_t(bit)] = position;
        found &= quint16(found - 1);
    }
}

} // namespace

void detectableByEnzyme(QByteArrayView residues, const std::vector<int> &sequons, std::vector<quint16> *masks)
{
    static const CutMasks cutMasks;
    masks->assign(sequons.size(), 0);
    if (sequons.empty())
        return;
    const char *s = residues.data();
    const int length = int(residues.size());

    // Letters without a mass before each position: a peptide has a mass when the
    // count does not change over it. Most sequences have none, and need no count.
    bool someWithoutMass = false;
    for (int i = 0; i < length; ++i)
        someWithoutMass |= cutMasks.withoutMass(s[i]);
    thread_local std::vector<int> withoutMassBefore;
    if (someWithoutMass) {
        withoutMassBefore.resize(size_t(length) + 1);
        int count = 0;
        for (int i = 0; i < length; ++i) {
            withoutMassBefore[size_t(i)] = count;
            count += cutMasks.withoutMass(s[i]);
        }
        withoutMassBefore[size_t(length)] = count;
    }

    std::array<int, 16> firsts;
    std::array<int, 16> lasts;
    for (size_t k = 0; k < sequons.size(); ++k) {
        const int p = sequons[k];
        const Window window = windowOf(sequons, k, length);

        // Left, from the N down: a first residue before farthestFirst is too far
        // from the sequon's S or T. Only the specified enzymes stop at the window.
        const int farthestFirst = p + 3 - longestDetectable;
        quint16 pending = cutMasks.all;
        // Enzymes that stopped at the window without a cut: neither pending nor found.
        quint16 stopped = 0;
        const auto giveUp = [&pending, &stopped](quint16 enzymes) {
            stopped |= quint16(pending & enzymes);
            pending &= quint16(~enzymes);
        };
        quint8 right = cutMasks.code(s[p]);
        // The scanner's search begins at the N itself (first residue one past it).
        if (p >= window.low)
            record(cutMasks.scannerAfter(right), p + 1, &pending, &firsts);
        for (int c = p, stop = std::max(1, farthestFirst); c >= stop && pending; --c) {
            if (c <= window.low)
                giveUp(cutMasks.specified);
            const quint8 left = cutMasks.code(s[c - 1]);
            record(cutMasks.bond(left, right), c, &pending, &firsts);
            right = left;
        }
        if (farthestFirst <= 0)
            record(cutMasks.ends, 0, &pending, &firsts);
        const quint16 withFirst = quint16(cutMasks.all & ~pending & ~stopped);
        if (!withFirst)
            continue;

        // Right, for the enzymes with a left cut, up to where the one that begins
        // nearest the N could still end.
        pending = withFirst;
        stopped = 0;
        int nearestFirst = 0;
        for (quint16 rest = withFirst; rest; rest &= quint16(rest - 1))
            nearestFirst = std::max(nearestFirst, firsts[size_t(qCountTrailingZeroBits(rest))]);
        const int farthestLast = std::min(length - 1, nearestFirst + longestDetectable - 1);
        quint8 left = cutMasks.code(s[p + 2]);
        for (int j = p + 2, stop = std::min(farthestLast, length - 2); j <= stop && pending; ++j) {
            if (j > window.high)
                giveUp(cutMasks.specified);
            const quint8 next = cutMasks.code(s[j + 1]);
            record(cutMasks.bond(left, next), j, &pending, &lasts);
            left = next;
        }
        if (window.high < length - 1)
            giveUp(cutMasks.specified);
        if (pending && farthestLast == length - 1)
            record(cutMasks.end(cutMasks.code(s[length - 1])), length - 1, &pending, &lasts);

        quint16 detectable = 0;
        for (quint16 rest = quint16(withFirst & ~pending & ~stopped); rest; rest &= quint16(rest - 1)) {
            const int bit = qCountTrailingZeroBits(rest);
            const int first = firsts[size_t(bit)];
            const int last = lasts[size_t(bit)];
            const int residueCount = last - first + 1;
            if (residueCount >= shortestDetectable && residueCount <= longestDetectable &&
                (!someWithoutMass || withoutMassBefore[size_t(last) + 1] == withoutMassBefore[size_t(first)]))
                detectable |= quint16(1u << bit);
        }
        (*masks)[k] = detectable;
    }
}
