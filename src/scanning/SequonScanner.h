#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <vector>

// What the scanner looks for besides the sequon itself.
struct ScanRules
{
    // The residues after which the protease cuts: trypsin's K and R.
    QByteArray cleavageResidues = QByteArrayLiteral("KR");
};

// A sequon with a cleavage residue on both sides. Positions are 0-based offsets
// into the scanned text (bytes of ASCII text, UTF-16 units otherwise).
struct ScanHit
{
    int tagPos;    // the sequon's N
    int prefixPos; // the nearest cleavage residue before it
    int suffixPos; // the nearest cleavage residue after its S or T
};

// Everything one scan finds: every sequon (overlapping ones included), the hits,
// and where an unclear residue leaves a sequon undecided.
struct SequonScan
{
    std::vector<int> sequons;
    std::vector<ScanHit> hits;
    // The first position of every four residues that form no sequon as read but
    // would for some reading of X (any residue) and B (D or N): the first is N, X
    // or B, the second not P, the third S, T or X and the fourth not P. Ascending.
    std::vector<int> undecided;
};

// Finds the sequons of a sequence: an N, any character but P, an S or a T, then any
// character but P, upper case only. For each one it looks for the nearest cleavage
// residue on each side, no farther than the neighbouring sequons: the peptide from
// one to the other carries this sequon alone (an overlapping partner, as in NNST,
// shares it).
class SequonScanner
{
public:
    explicit SequonScanner(const ScanRules &rules = ScanRules());

    // Scans text whose every byte is one residue (ASCII).
    void scan(QByteArrayView ascii, SequonScan *result) const;
    // Scans decoded text; positions count UTF-16 units.
    void scan(QStringView text, SequonScan *result) const;

    // How long the peptide of a hit is in a text of `length`: from the cleavage
    // residue before the sequon to the residue after the one behind it, or to the
    // end of the text.
    static int peptideLength(const ScanHit &hit, qsizetype length)
    {
        return int(qMin<qsizetype>(hit.suffixPos - hit.prefixPos + 2, length - hit.prefixPos));
    }

private:
    template <class Char> void scanText(const Char *text, qsizetype length, SequonScan *result) const;
    template <class Char> bool cleaves(Char c) const
    {
        const auto code = static_cast<std::make_unsigned_t<Char>>(c);
        return code < 256 && m_cleaves[code];
    }

    std::array<bool, 256> m_cleaves{};
};

// The sequence as rich text: every sequon (positions as a scan gives them) in a red
// span, and "<", ">", "&" and '"' written as entities so that they show as written.
// Of two overlapping sequons NNST and NNSS get one span over all four letters;
// NNTS and NNTT mark the second sequon only.
QString highlightedSequence(QStringView sequence, const std::vector<int> &sequons);

// The same for an aligned row as written, gaps and all: sequons holds the positions
// of a scan of its residues (gaps removed) and columns the column of each residue.
// A sequon's span reaches from its N to its S or T, gaps between them included.
QString highlightedGappedSequence(QStringView gapped, const std::vector<int> &sequons,
                                  const std::vector<int> &columns);
