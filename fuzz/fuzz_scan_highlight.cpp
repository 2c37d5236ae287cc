// Scans one sequence and highlights it.
//
// Input: the first line chooses the cleavage residues of a second scan (its ASCII
// bytes; an empty line or none: no second scan), the rest is the sequence, UTF-8;
// an input without a line feed is all sequence. An input that starts with a NUL
// byte gives a sequence of raw UTF-16 units instead (little-endian pairs after the
// NUL), so that lone surrogates reach the scan too.

#include "FuzzChecks.h"
#include "SequonScanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    QByteArray cleavage;
    QString sequence;
    if (input.startsWith('\0')) {
        sequence = FuzzChecks::utf16Units(input.sliced(1));
    } else {
        const qsizetype lineEnd = input.indexOf('\n');
        if (lineEnd >= 0) {
            for (char c : input.first(lineEnd)) {
                if (static_cast<unsigned char>(c) < 0x80 && !cleavage.contains(c))
                    cleavage += c;
            }
        }
        sequence = QString::fromUtf8(lineEnd >= 0 ? input.sliced(lineEnd + 1) : input);
    }

    const SequonScan scan = FuzzChecks::checkedScan(sequence);
    FuzzChecks::checkHighlight(sequence, scan.sequons);
    if (!cleavage.isEmpty()) {
        const SequonScan other = FuzzChecks::checkedScan(sequence, cleavage);
        FuzzChecks::expect("the cleavage residues change the hits only", other.sequons == scan.sequons);
    }
    return 0;
}
