#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// Monoisotopic masses of peptides and glycopeptides, exactly. Every constant has six
// decimals (the proton nine), so a mass is a whole number of micro-daltons and an m/z
// a whole number of nano-daltons over the charge: no floating sum decides which way
// a mass that ends in ...50 is rounded to four decimals.
// The constants' digit separator stands where the decimal point would.
namespace PeptideMass {

// In micro-daltons (10^-6 Da).
constexpr qint64 water = 18'010565;
constexpr qint64 carbamidomethyl = 57'021464; // on each C, after reduction and alkylation

constexpr qint64 hexNAc = 203'079373;
constexpr qint64 hex = 162'052824;
constexpr qint64 fucose = 146'057909;
constexpr qint64 neuAc = 291'095417;

// In nano-daltons (10^-9 Da).
constexpr qint64 proton = 1'007276467;

// An m/z, exactly: nano / charge, in nano-daltons.
struct Mz
{
    qint64 nano; // mass + charge x proton
    int charge;
};

// The residue mass of an upper-case amino-acid letter (the twenty, U and O), in
// micro-daltons, or nullopt for a letter without a defined mass (X, B, Z, J, *,
// lower case, others).
std::optional<qint64> residue(char letter);

// The mass of the bare peptide in micro-daltons: its residues plus water, each C
// carbamidomethylated unless told otherwise; nullopt when a letter has no defined
// mass.
std::optional<qint64> peptide(QByteArrayView residues, bool carbamidomethylC = true);

// (mass + charge x proton) / charge, of a mass in micro-daltons.
constexpr Mz mz(qint64 mass, int charge)
{
    return Mz{mass * 1000 + charge * proton, charge};
}

// Whether a peptide is one a mass spectrometer is set up to find: 5 to 40 residues
// with a defined mass.
bool detectable(QByteArrayView residues);

// A form the peptide's sequon N may carry, and the mass it adds.
struct GlycanForm
{
    QString name; // "deamidated", "HexNAc", "Man5", "Man9", "HexNAc4Hex5Fuc1", "HexNAc4Hex5NeuAc2"
    qint64 added; // micro-daltons
};
// The documented forms, in that order: deamidated after PNGase F (+0.984016), a
// single HexNAc after Endo H, Man5 (HexNAc2Hex5), Man9 (HexNAc2Hex9),
// HexNAc4Hex5Fuc1 and HexNAc4Hex5NeuAc2.
const std::vector<GlycanForm> &glycanForms();

} // namespace PeptideMass
