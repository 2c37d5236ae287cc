#include "ReferenceAligner.h"

#include "Gaps.h"
#include "SiteNumbering.h"

#include <parasail.h>
#include <parasail/matrices/blosum62.h>

#include <array>

namespace {

constexpr int gapOpen = 11;
constexpr int gapExtend = 1;

// The matrix's letter for each byte: upper case, X outside the alphabet.
const std::array<char, 256> &letterTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> letters{};
        letters.fill('X');
        for (const char *c = parasail_blosum62.alphabet; *c; ++c) {
            letters[static_cast<unsigned char>(*c)] = *c;
            if (*c >= 'A' && *c <= 'Z')
                letters[static_cast<unsigned char>(*c - 'A' + 'a')] = *c;
        }
        return letters;
    }();
    return table;
}

} // namespace

ReferenceAligner::ReferenceAligner(QByteArrayView reference) : m_reference(reference.toByteArray())
{
    if (!m_reference.isEmpty())
        m_profile =
            parasail_profile_create_16(m_reference.constData(), int(m_reference.size()), &parasail_blosum62);
}

ReferenceAligner::~ReferenceAligner()
{
    if (m_profile)
        parasail_profile_free(m_profile);
    if (m_wideProfile)
        parasail_profile_free(m_wideProfile);
}

void ReferenceAligner::alignmentLetters(QByteArrayView residues, QByteArray *letters)
{
    const std::array<char, 256> &table = letterTable();
    letters->resize(residues.size());
    for (qsizetype i = 0; i < residues.size(); ++i)
        (*letters)[i] = table[static_cast<unsigned char>(residues[i])];
}

void ReferenceAligner::alignmentLetters(QStringView residues, QByteArray *letters)
{
    const std::array<char, 256> &table = letterTable();
    letters->resize(residues.size());
    for (qsizetype i = 0; i < residues.size(); ++i) {
        const char16_t c = residues[i].unicode();
        (*letters)[i] = c < 128 ? table[c] : 'X';
    }
}

int ReferenceAligner::align(QByteArrayView strain, std::vector<int> *sites) const
{
    sites->assign(size_t(strain.size()), 0);
    if (strain.isEmpty())
        return 0;
    if (!m_profile) {
        // Nothing to align to: every residue comes before the (absent) first one.
        for (qsizetype i = 0; i < strain.size(); ++i)
            (*sites)[size_t(i)] = SiteNumbering::referenceSite(-1, int(i) + 1);
        return 0;
    }
    // The prefix scan is the fastest of the vectorised methods on closely related
    // sequences, which strains of one protein are.
    parasail_result_t *result =
        parasail_sg_trace_scan_profile_16(m_profile, strain.data(), int(strain.size()), gapOpen, gapExtend);
    if (parasail_result_is_saturated(result)) {
        parasail_result_free(result);
        if (!m_wideProfile)
            m_wideProfile = parasail_profile_create_32(m_reference.constData(), int(m_reference.size()),
                                                       &parasail_blosum62);
        result = parasail_sg_trace_scan_profile_32(m_wideProfile, strain.data(), int(strain.size()), gapOpen,
                                                   gapExtend);
    }
    parasail_cigar_t *cigar =
        parasail_result_get_cigar(result, m_reference.constData(), int(m_reference.size()), strain.data(),
                                  int(strain.size()), &parasail_blosum62);
    // The reference is the query: I steps over a reference residue that the strain
    // lacks, D over a strain residue that the reference lacks.
    int reference = cigar->beg_query; // the next reference residue
    int residue = 0;                  // the next strain residue
    int place = 0;                    // in the insertion after reference residue - 1
    int identical = 0;
    const auto inserted = [&](int count) {
        for (int k = 0; k < count && residue < strain.size(); ++k)
            (*sites)[size_t(residue++)] = SiteNumbering::referenceSite(reference - 1, ++place);
    };
    inserted(cigar->beg_ref);
    for (int i = 0; i < cigar->len; ++i) {
        const int count = int(parasail_cigar_decode_len(cigar->seq[i]));
        switch (parasail_cigar_decode_op(cigar->seq[i])) {
        case 'I':
            reference += count;
            place = 0;
            break;
        case 'D':
            inserted(count);
            break;
        default: // '=', 'X', 'M': residue against residue
            for (int k = 0; k < count && residue < strain.size(); ++k) {
                const char letter = strain[residue];
                if (letter != 'X' && reference < m_reference.size() && letter == m_reference[reference])
                    ++identical;
                (*sites)[size_t(residue++)] = SiteNumbering::referenceSite(reference++, 0);
                place = 0;
            }
            break;
        }
    }
    // Whatever the alignment left over follows the last reference residue it reached.
    inserted(int(strain.size()) - residue);
    parasail_cigar_free(cigar);
    parasail_result_free(result);
    return identical;
}

std::vector<int> referenceColumnSites(QStringView referenceRow)
{
    std::vector<int> sites(size_t(referenceRow.size()));
    int residue = -1; // the last reference residue so far
    int place = 0;
    for (qsizetype column = 0; column < referenceRow.size(); ++column) {
        if (isGap(referenceRow[column].unicode())) {
            sites[size_t(column)] = SiteNumbering::referenceSite(residue, ++place);
        } else {
            sites[size_t(column)] = SiteNumbering::referenceSite(++residue, 0);
            place = 0;
        }
    }
    return sites;
}
