#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// A protease as a rule for which peptide bonds it cuts. The rules are data: one
// table, enzymes(), holds every enzyme the program knows.
struct Enzyme
{
    QString name;          // as the user names it: "trypsin", "asp-n"
    QByteArray cutsAfter;  // residues after which it cuts
    QByteArray cutsBefore; // residues before which it cuts
    bool notBeforeProline; // no cut where a P follows the cut
    bool endsCount;        // the sequence's start and end are cuts
    // The rule the tables were first built on: the left search for a cut may stop
    // at the N itself, and the peptide is the one the hit tables show. Such an
    // enzyme cuts after each residue of cutsAfter whatever follows (the scanner's
    // cleavage residues, the last residue of the sequence included); cutsBefore,
    // notBeforeProline and endsCount do not apply.
    bool asSpecified = false;

    // Whether the bond between residues `before` and `after` (letters) is cut.
    bool cuts(char before, char after) const;
};

// The enzymes, the default ("trypsin-as-specified") first.
const std::vector<Enzyme> &enzymes();
// The enzyme of that name (as enzymes() writes it, in any case), or null.
const Enzyme *enzymeNamed(QStringView name);
// The default enzyme: trypsin-as-specified.
const Enzyme &defaultEnzyme();

// One peptide of a sequon: residues first to last of the sequence (inclusive), and
// how many cuts it reaches past the nearest ones on both sides together.
struct SequonPeptide
{
    int sequon; // index into the sequons given
    int first;
    int last;
    int missed;
};

// The peptides an enzyme gives each sequon of a sequence (ASCII residues; sequons
// as SequonScanner finds them, ascending), with up to `missed` missed cleavages
// (0 to 2). A peptide runs from just after a cut on its left to a cut on its right:
// the left cut comes at or before the N, the right cut after the residue two past
// the N; the start and end of the sequence are cuts when the enzyme counts ends.
// Such a peptide may carry other sequons, and is then given for each of them.
// trypsin-as-specified keeps its peptides inside the sequon's window instead:
// - the residue just before the left cut lies at or after the window's lower bound
//   (three past the previous sequon that is not the N's adjacent partner; 0
//   without one);
// - the residue just before the right cut lies at or before the window's upper
//   bound (one before the next sequon that is not the adjacent partner; the last
//   residue without one).
// Left cuts are ranked from the N outwards (a = 0, 1, ...), right cuts likewise
// (b); each pair with a + b <= missed gives one peptide, missed = a + b. For
// trypsin-as-specified with missed 0 the peptides are exactly the hits of
// SequonScanner: first is the hit's prefixPos + 1, last its suffixPos.
// Appends to *peptides in sequon order, then by missed, then by first residue.
void digestSequons(QByteArrayView residues, const std::vector<int> &sequons, const Enzyme &enzyme, int missed,
                   std::vector<SequonPeptide> *peptides);

// For each sequon, a bit per enzyme (bit i for enzymes()[i]) set when the enzyme's
// peptide with no missed cleavage is detectable: 5 to 40 residues, every one with a
// defined mass (peptideMass()). Fast enough to run on every strain while reading:
// one walk each way per sequon serves every enzyme.
void detectableByEnzyme(QByteArrayView residues, const std::vector<int> &sequons,
                        std::vector<quint16> *masks);
