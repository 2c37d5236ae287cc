/*
 * Looks up monoisotopic residue masses in micro-daltons from a 256-entry table indexed by byte
 * value, where zero marks a letter with no mass. residue and peptide return nullopt on such a
 * letter, detectable checks length and letters, and glycanForms builds its list once.
 */
#include "PeptideMass.h"

#include <array>

namespace PeptideMass {

namespace {

// Residue masses by letter, in micro-daltons; zero for a letter without one (no
// residue weighs zero).
constexpr std::array<qint64, 256> residueMasses = [] {
    // Value-initialised, so every letter not assigned below stays zero.
    std::array<qint64, 256> masses{};
    masses['G'] = 57'021464;
    masses['A'] = 71'037114;
    masses['S'] = 87'032028;
    masses['P'] = 97'052764;
    masses['V'] = 99'068414;
    masses['T'] = 101'047679;
    masses['C'] = 103'009185;
    masses['L'] = 113'084064;
    masses['I'] = 113'084064;
    masses['N'] = 114'042927;
    masses['D'] = 115'026943;
    masses['Q'] = 128'058578;
    masses['K'] = 128'094963;
    masses['E'] = 129'042593;
    masses['M'] = 131'040485;
    masses['H'] = 137'058912;
    masses['F'] = 147'068414;
    masses['R'] = 156'101111;
    masses['Y'] = 163'063329;
    masses['W'] = 186'079313;
    masses['U'] = 150'953636;
    masses['O'] = 237'147727;
    return masses;
}();

} // namespace

std::optional<qint64> residue(char letter)
{
    // The cast keeps bytes above 127 from becoming negative indexes.
    const qint64 mass = residueMasses[static_cast<unsigned char>(letter)];
    if (mass == 0)
        return std::nullopt;
    return mass;
}

std::optional<qint64> peptide(QByteArrayView residues, bool carbamidomethylC)
{
    // An empty sequence yields water alone.
    qint64 mass = water;
    for (char letter : residues) {
        const qint64 residueMass = residueMasses[static_cast<unsigned char>(letter)];
        if (residueMass == 0)
            return std::nullopt;
        mass += residueMass;
        // For example, "GC" gives 18'010565 + 57'021464 + 103'009185 + 57'021464 = 235'062678.
        if (letter == 'C' && carbamidomethylC)
            mass += carbamidomethyl;
    }
    return mass;
}

bool detectable(QByteArrayView residues)
{
    // Both bounds are inclusive, so 5 and 40 residues both pass.
    if (residues.size() < 5 || residues.size() > 40)
        return false;
    for (char letter : residues) {
        if (residueMasses[static_cast<unsigned char>(letter)] == 0)
            return false;
    }
    return true;
}

const std::vector<GlycanForm> &glycanForms()
{
    // A function-local static, so it is built once, on the first call.
    static const std::vector<GlycanForm> forms{
        {QStringLiteral("deamidated"), 984016}, // 0.984016
        {QStringLiteral("HexNAc"), hexNAc},
        {QStringLiteral("Man5"), 2 * hexNAc + 5 * hex},
        {QStringLiteral("Man9"), 2 * hexNAc + 9 * hex},
        {QStringLiteral("HexNAc4Hex5Fuc1"), 4 * hexNAc + 5 * hex + fucose},
        {QStringLiteral("HexNAc4Hex5NeuAc2"), 4 * hexNAc + 5 * hex + 2 * neuAc},
    };
    return forms;
}

} // namespace PeptideMass
