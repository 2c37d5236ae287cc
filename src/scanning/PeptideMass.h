#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// Monoisotopic masses of peptides and glycopeptides, in daltons.
namespace PeptideMass {

constexpr double water = 18.010565;
constexpr double proton = 1.007276467;
constexpr double carbamidomethyl = 57.021464; // on each C, after reduction and alkylation

constexpr double hexNAc = 203.079373;
constexpr double hex = 162.052824;
constexpr double fucose = 146.057909;
constexpr double neuAc = 291.095417;

// The residue mass of an upper-case amino-acid letter (the twenty, U and O), or
// nullopt for a letter without a defined mass (X, B, Z, J, *, lower case, others).
std::optional<double> residue(char letter);

// The mass of the bare peptide: its residues plus water, each C carbamidomethylated
// unless told otherwise; nullopt when a letter has no defined mass.
std::optional<double> peptide(QByteArrayView residues, bool carbamidomethylC = true);

// (mass + charge x proton) / charge.
double mz(double mass, int charge);

// Whether a peptide is one a mass spectrometer is set up to find: 5 to 40 residues
// with a defined mass.
bool detectable(QByteArrayView residues);

// A form the peptide's sequon N may carry, and the mass it adds.
struct GlycanForm
{
    QString name; // "deamidated", "HexNAc", "Man5", "Man9", "HexNAc4Hex5Fuc1", "HexNAc4Hex5NeuAc2"
    double added;
};
// The documented forms, in that order: deamidated after PNGase F (+0.984016), a
// single HexNAc after Endo H, Man5 (HexNAc2Hex5), Man9 (HexNAc2Hex9),
// HexNAc4Hex5Fuc1 and HexNAc4Hex5NeuAc2.
const std::vector<GlycanForm> &glycanForms();

} // namespace PeptideMass
