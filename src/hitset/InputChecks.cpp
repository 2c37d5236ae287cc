/*
 * Byte-level checks on a record's sequence: whether it holds lower case, whether upper-casing it
 * adds sequons, whether headerless text looks like something other than residues, and whether it
 * holds no letter at all.
 */
#include "InputChecks.h"

#include "FastaText.h"

bool hasLowerCase(QByteArrayView sequence)
{
    // Branch-free, so that the compiler can take many bytes at a time.
    unsigned found = 0;
    for (char c : sequence)
        found |= unsigned(static_cast<unsigned char>(c) - unsigned('a') < 26u);
    return found != 0;
}

bool lowerCaseHidesSequons(QByteArrayView sequence, bool asciiSequence, const SequonScanner &scanner,
                           SequonScan *scratch)
{
    if (!hasLowerCase(sequence))
        return false;
    if (asciiSequence) {
        scanner.scan(sequence, scratch);
        // The count is saved before the second scan reuses scratch.
        const size_t asWritten = scratch->sequons.size();
        scanner.scan(QByteArrayView(sequence.toByteArray().toUpper()), scratch);
        return scratch->sequons.size() > asWritten;
    }
    // Non-ASCII text is decoded first, so that it is scanned and upper-cased as characters rather
    // than as bytes.
    const QString text = fastaText(sequence);
    scanner.scan(QStringView(text), scratch);
    const size_t asWritten = scratch->sequons.size();
    scanner.scan(QStringView(text.toUpper()), scratch);
    return scratch->sequons.size() > asWritten;
}

bool looksLikeOtherText(QByteArrayView sequence)
{
    qsizetype other = 0;
    for (char c : sequence) {
        if (c == '\t' || c == ',')
            return true;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && c != '*' && c != '-' && c != '.')
            ++other;
    }
    // The limit is above 5 %: with 100 characters, 6 others give 120 > 100, while 5 give 100,
    // which does not pass. An empty sequence gives false.
    return other * 20 > sequence.size();
}

bool holdsNoResidues(QByteArrayView sequence)
{
    for (char c : sequence) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return false;
    }
    return true;
}
