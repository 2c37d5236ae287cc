// Digests the sequons of one sequence with every enzyme and 0 to 2 missed
// cleavages, and weighs the peptides.
//
// Input: the sequence, one residue a byte (bytes above 0x7f lose their top bit, as
// the digest takes ASCII residues).

#include "Enzyme.h"
#include "FuzzChecks.h"
#include "PeptideMass.h"
#include "SequonScanner.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

using FuzzChecks::expect;
using FuzzChecks::expectEqual;
using FuzzChecks::fail;
using FuzzChecks::shown;

namespace {

// The letters that weigh something: the twenty amino acids, U and O.
constexpr QByteArrayView weighed = "ACDEFGHIKLMNPQRSTVWYUO";

using Key = std::tuple<int, int, int, int>; // sequon, first, last, missed

Key keyOf(const SequonPeptide &p)
{
    return {p.sequon, p.first, p.last, p.missed};
}

QByteArray peptideText(const SequonPeptide &p, QByteArrayView residues)
{
    return "sequon " + QByteArray::number(p.sequon) + ", residues " + QByteArray::number(p.first) + " to " +
           QByteArray::number(p.last) + ", missed " + QByteArray::number(p.missed) + " in \"" +
           shown(residues) + '"';
}

// The mass of the letters in micro-daltons as the sum of their residues plus water;
// false when a letter has none.
bool summedMass(QByteArrayView letters, bool carbamidomethylC, qint64 *mass)
{
    *mass = PeptideMass::water;
    for (char c : letters) {
        const std::optional<qint64> residue = PeptideMass::residue(c);
        if (!residue)
            return false;
        *mass += *residue + (c == 'C' && carbamidomethylC ? PeptideMass::carbamidomethyl : 0);
    }
    return true;
}

void checkMass(QByteArrayView letters)
{
    for (bool carbamidomethylC : {true, false}) {
        qint64 expected = 0;
        const bool defined = summedMass(letters, carbamidomethylC, &expected);
        const std::optional<qint64> mass = PeptideMass::peptide(letters, carbamidomethylC);
        expect("a mass is defined exactly when every letter has one", mass.has_value() == defined,
               [&] { return "\"" + shown(letters) + '"'; });
        if (mass)
            expect("a mass is its residues plus water, exactly", *mass == expected, [&] {
                return "\"" + shown(letters) + "\": " + QByteArray::number(*mass) + " against " +
                       QByteArray::number(expected);
            });
    }
    expect("a detectable peptide has 5 to 40 letters that weigh something",
           PeptideMass::detectable(letters) ==
               (letters.size() >= 5 && letters.size() <= 40 && PeptideMass::peptide(letters).has_value()),
           [&] { return "\"" + shown(letters) + '"'; });
}

// How many bonds between residues from and to (the bond before residue i for i in
// (from, to]) the enzyme cuts.
int cutsBetween(QByteArrayView residues, const Enzyme &enzyme, int from, int to)
{
    int cuts = 0;
    for (int i = from + 1; i <= to; ++i)
        cuts += enzyme.cuts(residues[i - 1], residues[i]);
    return cuts;
}

// The peptides of one enzyme with each number of missed cleavages.
void checkDigest(QByteArrayView residues, const std::vector<int> &sequons, const SequonScan &scan,
                 size_t enzymeIndex)
{
    const Enzyme &enzyme = enzymes()[enzymeIndex];
    const int size = int(residues.size());
    std::set<Key> fewer;
    std::vector<SequonPeptide> peptides;
    for (int missed = 0; missed <= 2; ++missed) {
        peptides.clear();
        digestSequons(residues, sequons, enzyme, missed, &peptides);
        std::set<Key> keys;
        for (size_t i = 0; i < peptides.size(); ++i) {
            const SequonPeptide &p = peptides[i];
            const auto text = [&] { return enzyme.name.toUtf8() + ": " + peptideText(p, residues); };
            expect("a peptide belongs to a sequon", p.sequon >= 0 && size_t(p.sequon) < sequons.size(), text);
            const int n = sequons[size_t(p.sequon)];
            expect("a peptide holds its sequon's N and the two residues after it",
                   p.first >= 0 && p.first <= n && p.last >= n + 2 && p.last < size, text);
            expect("a peptide misses at most the cleavages asked for", p.missed >= 0 && p.missed <= missed,
                   text);
            expect("no peptide comes twice", keys.insert(keyOf(p)).second, text);
            if (i > 0) {
                const SequonPeptide &q = peptides[i - 1];
                expect("peptides go by sequon, missed cleavages and first residue",
                       std::tie(q.sequon, q.missed, q.first) < std::tie(p.sequon, p.missed, p.first), text);
            }
            if (!enzyme.asSpecified) {
                // The ends are cuts (or the sequence's ends, where they count); the
                // cuts inside, outside the sequon itself, are the missed ones.
                expect("a peptide starts after a cut",
                       p.first == 0 ? enzyme.endsCount
                                    : enzyme.cuts(residues[p.first - 1], residues[p.first]),
                       text);
                expect("a peptide ends at a cut",
                       p.last == size - 1 ? enzyme.endsCount
                                          : enzyme.cuts(residues[p.last], residues[p.last + 1]),
                       text);
                expectEqual("the missed cleavages are the cuts inside the peptide",
                            cutsBetween(residues, enzyme, p.first, n) +
                                cutsBetween(residues, enzyme, n + 2, p.last),
                            p.missed);
            }
            checkMass(residues.sliced(p.first, p.last - p.first + 1));
        }
        // More missed cleavages add peptides, each holding one with a cleavage less.
        for (const Key &key : fewer)
            expect("more missed cleavages keep the peptides of fewer", keys.count(key) == 1, [&] {
                return enzyme.name.toUtf8() + ", missed " + QByteArray::number(missed) + ": sequon " +
                       QByteArray::number(std::get<0>(key)) + ", residues " +
                       QByteArray::number(std::get<1>(key)) + " to " + QByteArray::number(std::get<2>(key)) +
                       " lost";
            });
        for (const SequonPeptide &p : peptides) {
            if (p.missed == 0)
                continue;
            const bool holdsOne =
                std::any_of(peptides.cbegin(), peptides.cend(), [&](const SequonPeptide &q) {
                    return q.sequon == p.sequon && q.missed == p.missed - 1 && q.first >= p.first &&
                           q.last <= p.last && (q.first != p.first || q.last != p.last);
                });
            expect("a peptide with a missed cleavage holds one with a cleavage less", holdsOne,
                   [&] { return enzyme.name.toUtf8() + ": " + peptideText(p, residues); });
            const auto none = std::find_if(peptides.cbegin(), peptides.cend(), [&](const SequonPeptide &q) {
                return q.sequon == p.sequon && q.missed == 0;
            });
            expect("every peptide of a sequon holds the one with no missed cleavage",
                   none == peptides.cend() || (none->first >= p.first && none->last <= p.last),
                   [&] { return enzyme.name.toUtf8() + ": " + peptideText(p, residues); });
        }
        fewer = keys;

        if (missed == 0 && enzyme.asSpecified) {
            // The default enzyme's peptides are the scanner's hits.
            expectEqual("one peptide per hit", qsizetype(scan.hits.size()), qsizetype(peptides.size()));
            for (size_t k = 0; k < peptides.size(); ++k) {
                const ScanHit &hit = scan.hits[k];
                const SequonPeptide &p = peptides[k];
                expect("a peptide is its hit's window",
                       sequons[size_t(p.sequon)] == hit.tagPos && p.first == hit.prefixPos + 1 &&
                           p.last == hit.suffixPos,
                       [&] { return FuzzChecks::hitText(hit) + "\n" + peptideText(p, residues); });
            }
        }
        if (missed == 0) {
            // The detectability mask reads the same peptides.
            std::vector<quint16> masks;
            detectableByEnzyme(residues, sequons, &masks);
            expectEqual("a mask per sequon", qsizetype(sequons.size()), qsizetype(masks.size()));
            for (size_t s = 0; s < sequons.size(); ++s) {
                const auto peptide =
                    std::find_if(peptides.cbegin(), peptides.cend(),
                                 [&](const SequonPeptide &p) { return size_t(p.sequon) == s; });
                const bool detectable =
                    peptide != peptides.cend() && PeptideMass::detectable(residues.sliced(
                                                      peptide->first, peptide->last - peptide->first + 1));
                expect("the mask tells whether the enzyme's peptide is detectable",
                       bool(masks[s] >> enzymeIndex & 1) == detectable, [&] {
                           return enzyme.name.toUtf8() + ": sequon " + QByteArray::number(s) + " of \"" +
                                  shown(residues) + '"';
                       });
            }
        }
    }
}

struct Startup
{
    Startup()
    {
        for (int c = 0; c < 256; ++c) {
            const bool weighs = c > 0 && c < 128 && weighed.contains(char(c));
            if (PeptideMass::residue(char(c)).has_value() != weighs)
                fail("a residue mass is defined for another set of letters", QByteArray::number(c));
        }
        expect("the enzymes fit a mask", enzymes().size() <= 16);
        for (int charge = 1; charge <= 4; ++charge) {
            const PeptideMass::Mz mz = PeptideMass::mz(1000, charge);
            expect("m/z is mass and protons over the charge",
                   mz.nano == 1000 * 1000 + charge * PeptideMass::proton && mz.charge == charge);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Startup startup;
    QByteArray residues(reinterpret_cast<const char *>(data), qsizetype(size));
    for (char &c : residues)
        c = char(c & 0x7f);
    const SequonScanner scanner;
    SequonScan scan;
    scanner.scan(QByteArrayView(residues), &scan);
    checkMass(residues);
    for (size_t e = 0; e < enzymes().size(); ++e)
        checkDigest(residues, scan.sequons, scan, e);
    return 0;
}
