#include "SequonScanner.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// The position of the leftmost sequon in text at or after from, or -1.
qsizetype findSequon(const char *s, qsizetype size, qsizetype from)
{
    // The N needs three more characters after it.
    while (from + 3 < size) {
        const void *found = std::memchr(s + from, 'N', size_t(size - 3 - from));
        if (!found)
            return -1;
        const qsizetype n = static_cast<const char *>(found) - s;
        const char third = s[n + 2];
        if (s[n + 1] != 'P' && (third == 'S' || third == 'T') && s[n + 3] != 'P')
            return n;
        from = n + 1;
    }
    return -1;
}

qsizetype findSequon(const char16_t *s, qsizetype size, qsizetype from)
{
    for (qsizetype n = from; n + 3 < size; ++n) {
        if (s[n] != u'N')
            continue;
        const char16_t third = s[n + 2];
        if (s[n + 1] != u'P' && (third == u'S' || third == u'T') && s[n + 3] != u'P')
            return n;
    }
    return -1;
}

bool unclear(char c)
{
    return c == 'X' || c == 'B';
}
bool unclear(char16_t c)
{
    return c == u'X' || c == u'B';
}

// Whether any residue is X or B: without one, no sequon is undecided.
bool anyUnclear(const char *s, qsizetype size)
{
    return std::memchr(s, 'X', size_t(size)) || std::memchr(s, 'B', size_t(size));
}
bool anyUnclear(const char16_t *s, qsizetype size)
{
    return std::any_of(s, s + size, [](char16_t c) { return unclear(c); });
}

template <class Char> void findUndecided(const Char *s, qsizetype size, std::vector<int> *positions)
{
    positions->clear();
    if (size < 4 || !anyUnclear(s, size))
        return;
    for (qsizetype n = 0; n + 3 < size; ++n) {
        const Char first = s[n];
        const Char third = s[n + 2];
        if (first != Char('N') && !unclear(first))
            continue;
        const bool sOrT = third == Char('S') || third == Char('T');
        if (s[n + 1] == Char('P') || (!sOrT && third != Char('X')) || s[n + 3] == Char('P'))
            continue;
        if (first == Char('N') && sOrT)
            continue; // a sequon as read
        positions->push_back(int(n));
    }
}

} // namespace

SequonScanner::SequonScanner(const ScanRules &rules)
{
    for (char c : rules.cleavageResidues)
        m_cleaves[static_cast<unsigned char>(c)] = true;
}

void SequonScanner::scan(QByteArrayView ascii, SequonScan *result) const
{
    scanText(ascii.data(), ascii.size(), result);
}

void SequonScanner::scan(QStringView text, SequonScan *result) const
{
    scanText(reinterpret_cast<const char16_t *>(text.utf16()), text.size(), result);
}

template <class Char> void SequonScanner::scanText(const Char *s, qsizetype length, SequonScan *result) const
{
    std::vector<int> &positions = result->sequons;
    positions.clear();
    result->hits.clear();
    findUndecided(s, length, &result->undecided);
    // Every match, overlapping ones included: the search goes on one position after
    // each match.
    for (qsizetype p = findSequon(s, length, 0); p >= 0; p = findSequon(s, length, p + 1))
        positions.push_back(int(p));
    const qsizetype count = qsizetype(positions.size());

    // Two matches overlap only as an adjacent pair (positions one apart); an
    // adjacent partner is no neighbour, so each window reaches to the nearest
    // sequon at least two positions away on either side.
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype p = positions[size_t(k)];

        qsizetype before = k - 1;
        if (before >= 0 && p - positions[size_t(before)] < 2)
            --before;
        const qsizetype low = before >= 0 ? positions[size_t(before)] + 3 : 0;
        qsizetype i = p;
        while (i >= low && !cleaves(s[i]))
            --i;
        if (i < low)
            continue;

        qsizetype after = k + 1;
        if (after < count && positions[size_t(after)] - p < 2)
            ++after;
        const qsizetype high = after < count ? positions[size_t(after)] - 1 : length - 1;
        qsizetype j = p + 2;
        while (j <= high && !cleaves(s[j]))
            ++j;
        if (j > high)
            continue;
        result->hits.push_back(ScanHit{int(p), int(i), int(j)});
    }
}

namespace {

const QString spanOpen = QStringLiteral("<span style=\"color:#ff0000;\">");
const QString spanClose = QStringLiteral("</span>");

// Appends letters to rich text so that "<", ">", "&" and '"' show as written. A
// sequence of residue letters holds none of them and is appended unchanged.
void appendEscaped(QString &display, QStringView letters)
{
    for (QChar c : letters) {
        if (c == u'<' || c == u'>' || c == u'&' || c == u'"') {
            display.append(letters.toString().toHtmlEscaped());
            return;
        }
    }
    display.append(letters);
}

bool isSerineOrThreonine(QChar c)
{
    return c == u'S' || c == u'T';
}

// The red spans of a sequence's sequons, from left to right, as (first residue,
// residues) pairs; residue(i) is the sequence's letter i. Spans never overlap.
template <class Residue, class Span>
void forEachSpan(Residue residue, const std::vector<int> &sequons, Span span)
{
    const qsizetype count = qsizetype(sequons.size());
    for (qsizetype k = 0; k < count;) {
        const qsizetype p = sequons[size_t(k)];
        const bool partnerFollows = k + 1 < count && sequons[size_t(k + 1)] == p + 1;
        // A sequon NNS or NNT: its four-letter window decides.
        if (residue(p + 1) == u'N' && isSerineOrThreonine(residue(p + 3))) {
            if (residue(p + 2) == u'S') {
                // NNSS and NNST: one span over both letters of the pair.
                span(p, 4);
                k += partnerFollows ? 2 : 1;
                continue;
            }
            // NNTS and NNTT: the partner one position later is marked on its own,
            // leaving the first N black. Without a partner (a P follows the
            // window) this sequon is marked itself below.
            if (partnerFollows) {
                ++k;
                continue;
            }
        }
        span(p, 3);
        ++k;
    }
}

// The display text of text with the given stretches (first character, characters;
// left to right, apart) in red spans.
template <class Stretches> QString withSpans(QStringView text, qsizetype spans, Stretches stretches)
{
    QString display;
    display.reserve(text.size() + spans * (spanOpen.size() + spanClose.size()));
    qsizetype copied = 0;
    stretches([&](qsizetype position, qsizetype characters) {
        appendEscaped(display, text.sliced(copied, position - copied));
        display.append(spanOpen);
        appendEscaped(display, text.sliced(position, characters));
        display.append(spanClose);
        copied = position + characters;
    });
    appendEscaped(display, text.sliced(copied));
    return display;
}

} // namespace

QString highlightedSequence(QStringView plain, const std::vector<int> &sequons)
{
    // Spans are placed from left to right and never overlap, so the display text is
    // built in one pass: each span adds its markup around letters of the plain text.
    return withSpans(plain, qsizetype(sequons.size()), [&](auto wrap) {
        forEachSpan([plain](qsizetype i) { return plain[i]; }, sequons, wrap);
    });
}

QString highlightedGappedSequence(QStringView gapped, const std::vector<int> &sequons,
                                  const std::vector<int> &columns)
{
    // The rule reads the residues; a span then reaches from the column of its first
    // residue to that of its last, over the gaps between.
    return withSpans(gapped, qsizetype(sequons.size()), [&](auto wrap) {
        forEachSpan([&](qsizetype i) { return gapped[columns[size_t(i)]]; }, sequons,
                    [&](qsizetype first, qsizetype residues) {
                        const qsizetype from = columns[size_t(first)];
                        wrap(from, columns[size_t(first + residues - 1)] - from + 1);
                    });
    });
}
