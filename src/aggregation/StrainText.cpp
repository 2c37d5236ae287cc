#include "StrainText.h"

#include "FastaReader.h"
#include "FastaText.h"
#include "HitSet.h"
#include "SiteListing.h"
#include "WorkControl.h"

#include <algorithm>

QByteArray StrainText::fold(QByteArrayView utf8)
{
    if (isAsciiText(utf8)) {
        QByteArray folded = utf8.toByteArray();
        foldAsciiCase(folded);
        return folded;
    }
    return fastaText(utf8).toCaseFolded().toUtf8();
}

QByteArray StrainText::foldQuery(const QString &query)
{
    QString text = query;
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text.toCaseFolded().toUtf8();
}

std::optional<StrainText> StrainText::read(const QString &fileName, const HitSet &hits, WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    StrainText result;
    const int strains = hits.strainCount();
    result.start.reserve(size_t(strains) + 1);
    FastaReader reader(fileName);
    FastaRecord record;
    bool reading = true;
    for (int strain = 0; strain < strains; ++strain) {
        if ((strain & 0xfff) == 0) {
            if (control->stopRequested())
                return std::nullopt;
            control->progress(strain, strains);
        }
        const std::string_view name = hits.name(strain);
        const QByteArrayView nameBytes(name.data(), qsizetype(name.size()));
        // A file changed since its hits were read shows in a record of another name:
        // its notes are no longer those of the strains.
        reading = reading && reader.next(&record) == FastaReader::Status::Record && record.name == nameBytes;
        result.start.push_back(result.text.size());
        result.text += fold(nameBytes);
        result.text += '\n';
        // The reader's stand-in for a missing note is no note of the file's, and
        // would match every such item.
        if (reading && record.note != FastaRecord::noNote)
            result.text += fold(record.note);
        result.text += '\n';
    }
    result.start.push_back(result.text.size());
    result.notesRead = reading;
    control->progress(strains, strains);
    return result;
}

std::optional<StrainText::Match> StrainText::find(QByteArrayView query, int from, WorkControl *control) const
{
    NoWorkControl none;
    if (!control)
        control = &none;
    Match match;
    const int strains = strainCount();
    if (query.isEmpty() || strains <= 0)
        return match;
    // The strains are searched a block at a time, to check for a stop between.
    constexpr int block = 1 << 14;
    int first = -1;
    for (int begin = 0; begin < strains; begin += block) {
        if (control->stopRequested())
            return std::nullopt;
        const int end = std::min(strains, begin + block);
        const QByteArrayView slice(text.constData() + start[size_t(begin)],
                                   start[size_t(end)] - start[size_t(begin)]);
        qsizetype at = 0;
        for (;;) {
            const qsizetype found = slice.indexOf(query, at);
            if (found < 0)
                break;
            // No query holds a line break: a match lies within one strain's text.
            const auto strainStart = std::upper_bound(start.begin() + begin, start.begin() + end + 1,
                                                      start[size_t(begin)] + found);
            const int strain = int(strainStart - start.begin()) - 1;
            ++match.count;
            if (first < 0)
                first = strain;
            if (match.strain < 0 && strain >= from) {
                match.strain = strain;
                match.rank = match.count;
            }
            at = start[size_t(strain) + 1] - start[size_t(begin)];
        }
    }
    if (match.strain < 0 && first >= 0) {
        match.strain = first;
        match.rank = 1;
    }
    return match;
}
