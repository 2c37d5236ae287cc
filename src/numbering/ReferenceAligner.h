#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <vector>

class SiteNumbering;
struct parasail_profile;

// Aligns strains to a reference, pairwise: semi-global (gaps at either end of
// either sequence are free, so a partial sequence aligns where it belongs),
// BLOSUM62, gap open 11, gap extend 1. One aligner serves one thread at a time.
class ReferenceAligner
{
public:
    // reference: its residues, no gaps (see alignmentLetters()).
    explicit ReferenceAligner(QByteArrayView reference);
    ~ReferenceAligner();
    ReferenceAligner(const ReferenceAligner &) = delete;
    ReferenceAligner &operator=(const ReferenceAligner &) = delete;

    // The site (SiteNumbering::referenceSite) of every residue of strain: the
    // reference residue it aligns to, or its place in an insertion after the last
    // reference residue before it. strain is given as alignmentLetters(). Returns
    // how many of its residues are identical to the reference residue they align
    // to (X, an unknown residue, is identical to none).
    int align(QByteArrayView strain, std::vector<int> *sites) const;

    // Whether a strain aligns poorly: less than half of its residues are identical
    // to the reference residues they align to.
    static bool alignsPoorly(qsizetype residues, int identical)
    {
        return 2 * qsizetype(identical) < residues;
    }

    // Residue letters as the matrix knows them: upper case, and X for every letter
    // outside its alphabet.
    static void alignmentLetters(QByteArrayView residues, QByteArray *letters);
    static void alignmentLetters(QStringView residues, QByteArray *letters);

private:
    QByteArray m_reference;
    // Scores of 16 bits hold any protein pair but the longest; 32 bits take over
    // when they overflow.
    parasail_profile *m_profile = nullptr;
    mutable parasail_profile *m_wideProfile = nullptr;
};

// The site of each column of an aligned file numbered on one of its rows: the
// reference residue in the column, or the place of the column in the run of gaps
// after the last reference residue before it.
std::vector<int> referenceColumnSites(QStringView referenceRow);
