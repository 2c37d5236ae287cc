// Scans one sequence and highlights it.
//
// Input: the first line is the item's name, the rest its sequence, both UTF-8; an
// input without a line feed is all sequence. An input that starts with a NUL byte
// gives a sequence of raw UTF-16 units instead (little-endian pairs after the NUL),
// so that lone surrogates reach the scan too.

#include "FuzzChecks.h"
#include "SequenceItem.h"

#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    QString name;
    QString sequence;
    if (input.startsWith('\0')) {
        name = QStringLiteral(">raw");
        sequence = FuzzChecks::utf16Units(input.sliced(1));
    } else {
        const qsizetype lineEnd = input.indexOf('\n');
        name = QString::fromUtf8(lineEnd >= 0 ? input.first(lineEnd) : QByteArrayView());
        sequence = QString::fromUtf8(lineEnd >= 0 ? input.sliced(lineEnd + 1) : input);
    }

    SequenceItem item(name, QStringLiteral("note"), sequence);
    FuzzChecks::expectEqual("the item keeps its sequence", sequence, item.sequence());
    FuzzChecks::checkHits(item, name, sequence);
    FuzzChecks::checkHighlight(item, sequence);
    return 0;
}
