#pragma once

// What the fuzz targets hold the analysis to. A failed check prints what differed
// and aborts, so that libFuzzer keeps the input as a crash reproducer.

#include "SequonReference.h"
#include "SequonScanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace FuzzChecks {

// Shows a text with its control characters escaped, cut to a readable length.
inline QByteArray shown(QStringView text)
{
    QByteArray out;
    const qsizetype shownLength = std::min<qsizetype>(text.size(), 400);
    for (qsizetype i = 0; i < shownLength; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\n')
            out += "\\n";
        else if (c == u'\r')
            out += "\\r";
        else if (c == u'\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7f)
            out += "\\u" + QByteArray::number(int(c), 16).rightJustified(4, '0');
        else
            out += char(c);
    }
    if (shownLength < text.size())
        out += "... (" + QByteArray::number(text.size()) + " characters)";
    return out;
}

inline QByteArray shown(QByteArrayView bytes)
{
    return shown(QString::fromLatin1(bytes));
}

[[noreturn]] inline void fail(const char *what, const QByteArray &detail = QByteArray())
{
    std::fprintf(stderr, "\n*** check failed: %s\n", what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "%s\n", detail.constData());
    std::fflush(stderr);
    std::abort();
}

inline void expectEqual(const char *what, QStringView expected, QStringView actual)
{
    if (expected != actual)
        fail(what, "expected: \"" + shown(expected) + "\"\nactual:   \"" + shown(actual) + '"');
}

inline void expectEqual(const char *what, QByteArrayView expected, QByteArrayView actual)
{
    if (expected != actual)
        fail(what, "expected: \"" + shown(expected) + "\"\nactual:   \"" + shown(actual) + '"');
}

inline void expectEqual(const char *what, qsizetype expected, qsizetype actual)
{
    if (expected != actual)
        fail(what, "expected: " + QByteArray::number(expected) + "\nactual:   " + QByteArray::number(actual));
}

inline void expect(const char *what, bool condition)
{
    if (!condition)
        fail(what);
}

// detail() tells what differed; it runs only when the check fails.
template <typename Detail> void expect(const char *what, bool condition, Detail &&detail)
{
    if (!condition)
        fail(what, detail());
}

inline QByteArray listed(const std::vector<int> &numbers)
{
    QByteArray out;
    for (int n : numbers)
        out += (out.isEmpty() ? "" : ",") + QByteArray::number(n);
    return out;
}

// Raw little-endian UTF-16 units, lone surrogates included; an odd last byte is
// dropped.
inline QString utf16Units(QByteArrayView bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | uchar(bytes[2 * i + 1]) << 8));
    return text;
}

// Sequon starts by the plain rule, one UTF-16 unit at a time: an N, a letter that
// is not P, an S or a T, and one more letter that is not P. Upper case only.
inline std::vector<int> plainSequonPositions(QStringView sequence)
{
    std::vector<int> positions;
    for (qsizetype p = 0; p + 3 < sequence.size(); ++p) {
        if (sequence[p] == u'N' && sequence[p + 1] != u'P' &&
            (sequence[p + 2] == u'S' || sequence[p + 2] == u'T') && sequence[p + 3] != u'P')
            positions.push_back(int(p));
    }
    return positions;
}

inline bool hasSurrogate(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

inline bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

inline QByteArray hitText(const ScanHit &hit)
{
    return "tagPos " + QByteArray::number(hit.tagPos) + ", prefixPos " + QByteArray::number(hit.prefixPos) +
           ", suffixPos " + QByteArray::number(hit.suffixPos);
}

inline bool sameScan(const SequonScan &a, const SequonScan &b)
{
    return a.sequons == b.sequons && std::equal(a.hits.cbegin(), a.hits.cend(), b.hits.cbegin(),
                                                b.hits.cend(), [](const ScanHit &x, const ScanHit &y) {
                                                    return x.tagPos == y.tagPos &&
                                                           x.prefixPos == y.prefixPos &&
                                                           x.suffixPos == y.suffixPos;
                                                });
}

// The sequons and hits of a scan of sequence with the given cleavage residues.
inline void checkHits(const SequonScan &scan, QStringView sequence, const QByteArray &cleavage)
{
    const std::vector<int> &positions = scan.sequons;
    const std::vector<int> expectedPositions = plainSequonPositions(sequence);
    if (positions != expectedPositions)
        fail("sequon positions differ from the plain rule", "sequence: \"" + shown(sequence) +
                                                                "\"\nexpected: " + listed(expectedPositions) +
                                                                "\nactual:   " + listed(positions));
    const auto cleaves = [&cleavage](QChar c) {
        return c.unicode() < 0x80 && cleavage.contains(char(c.unicode()));
    };

    int lastTagPos = -1;
    for (const ScanHit &hit : scan.hits) {
        expect("hits follow each other along the sequence", hit.tagPos > lastTagPos);
        lastTagPos = hit.tagPos;
        expect("a hit's sequon is one of the matches",
               std::binary_search(positions.cbegin(), positions.cend(), hit.tagPos),
               [&] { return hitText(hit); });
        expect("the window reaches around the sequon",
               hit.prefixPos >= 0 && hit.prefixPos <= hit.tagPos && hit.suffixPos >= hit.tagPos + 2 &&
                   hit.suffixPos < sequence.size(),
               [&] { return hitText(hit); });
        expect("the window ends are cleavage residues",
               cleaves(sequence[hit.prefixPos]) && cleaves(sequence[hit.suffixPos]),
               [&] { return hitText(hit) + "\nsequence: \"" + shown(sequence) + '"'; });
        const int length = SequonScanner::peptideLength(hit, sequence.size());
        expectEqual("the peptide reaches one letter past the window, or to the end",
                    qMin<qsizetype>(hit.suffixPos - hit.prefixPos + 2, sequence.size() - hit.prefixPos),
                    length);
    }

    // The tests' slow restatement, where it applies: its regular expression takes a
    // character outside the Basic Multilingual Plane as one letter, and it walks all
    // matches for every match.
    if (hasSurrogate(sequence) || positions.size() > 300)
        return;
    const QString text = sequence.toString();
    const QList<SequonReference::Hit> expected = SequonReference::hits(text, QString::fromLatin1(cleavage));
    expectEqual("hit count of the reference", expected.size(), qsizetype(scan.hits.size()));
    for (qsizetype k = 0; k < expected.size(); ++k) {
        const ScanHit &hit = scan.hits[size_t(k)];
        const SequonReference::Hit actual{
            int(k) + 1,    hit.prefixPos,
            hit.suffixPos, text.mid(hit.tagPos, 3),
            hit.tagPos,    text.mid(hit.prefixPos, SequonScanner::peptideLength(hit, text.size()))};
        if (!(actual == expected.at(k)))
            fail("hit differs from the reference", "sequence: \"" + shown(sequence) +
                                                       "\"\nexpected: " + expected.at(k).toString().toUtf8() +
                                                       "\nactual:   " + actual.toString().toUtf8());
    }
}

// Scans decoded text; text that is ASCII is scanned as bytes too, which must find
// the same. Returns the scan after checking it.
inline SequonScan checkedScan(QStringView sequence, const QByteArray &cleavage = QByteArrayLiteral("KR"))
{
    ScanRules rules;
    rules.cleavageResidues = cleavage;
    const SequonScanner scanner(rules);
    SequonScan scan;
    scanner.scan(sequence, &scan);
    checkHits(scan, sequence, cleavage);
    if (isAscii(sequence)) {
        const QByteArray bytes = sequence.toLatin1();
        SequonScan byBytes;
        scanner.scan(QByteArrayView(bytes), &byBytes);
        expect("the scan of the bytes finds what the scan of the text finds", sameScan(scan, byBytes),
               [&] { return "sequence: \"" + shown(sequence) + '"'; });
    }
    return scan;
}

const QString spanOpen = QStringLiteral("<span style=\"color:#ff0000;\">");
const QString spanClose = QStringLiteral("</span>");

// How the letters stand in a display text: as they are, all written as HTML
// (&lt; &gt; &amp; &quot;), or written as HTML only inside the spans.
enum class Letters { Plain, Escaped, EscapedInSpans };

// The way letter i of text stands in a display text written as HTML.
inline QStringView htmlLetter(QStringView text, qsizetype i)
{
    switch (text[i].unicode()) {
    case u'<':
        return u"&lt;";
    case u'>':
        return u"&gt;";
    case u'&':
        return u"&amp;";
    case u'"':
        return u"&quot;";
    default:
        return text.sliced(i, 1);
    }
}

// Reads a display text back against its plain sequence: which letters stand inside
// a span, or nothing when the display is not the plain text with non-empty,
// unnested spans around some of its letters.
inline std::optional<QList<bool>> readDisplay(QStringView display, QStringView plain, Letters letters,
                                              int *spans)
{
    QList<bool> marked(plain.size(), false);
    qsizetype d = 0;
    bool inSpan = false;
    qsizetype spanLetters = 0;
    *spans = 0;
    const auto readMarkup = [&] {
        for (;;) {
            if (!inSpan && display.sliced(d).startsWith(spanOpen)) {
                inSpan = true;
                spanLetters = 0;
                ++*spans;
                d += spanOpen.size();
            } else if (inSpan && spanLetters > 0 && display.sliced(d).startsWith(spanClose)) {
                inSpan = false;
                d += spanClose.size();
            } else {
                return;
            }
        }
    };
    for (qsizetype i = 0; i < plain.size(); ++i) {
        readMarkup();
        const bool escaped = letters == Letters::Escaped || (letters == Letters::EscapedInSpans && inSpan);
        const QStringView letter = escaped ? htmlLetter(plain, i) : plain.sliced(i, 1);
        if (!display.sliced(d).startsWith(letter))
            return std::nullopt;
        d += letter.size();
        marked[i] = inSpan;
        ++spanLetters;
    }
    readMarkup();
    if (inSpan || d != display.size())
        return std::nullopt;
    return marked;
}

// Checks highlightedSequence() of a sequence with the sequons of its scan.
inline void checkHighlight(QStringView sequence, const std::vector<int> &positions)
{
    const QString display = highlightedSequence(sequence, positions);

    // A sequence that itself holds span markup cannot be told apart from the spans
    // when its letters stand as they are.
    if (sequence.contains(spanOpen) || sequence.contains(spanClose))
        return;
    int spans = 0;
    std::optional<QList<bool>> read;
    for (Letters letters : {Letters::Plain, Letters::Escaped, Letters::EscapedInSpans}) {
        read = readDisplay(display, sequence, letters, &spans);
        if (read)
            break;
    }
    if (!read)
        fail("the display text is not the sequence with spans around letters",
             "sequence: \"" + shown(sequence) + "\"\ndisplay:  \"" + shown(display) + '"');
    const QList<bool> &marked = *read;

    // Each sequon shows its middle and last letter in red; red letters belong to a
    // sequon or to the pair window starting at one (NNST, NNSS).
    QList<bool> covered(sequence.size(), false);
    for (int p : positions) {
        expect("a sequon's letters are red", marked.at(p + 1) && marked.at(p + 2), [&] {
            return "sequon at " + QByteArray::number(p) + " in \"" + shown(sequence) + "\"\ndisplay: \"" +
                   shown(display) + '"';
        });
        for (int i = p; i <= p + 3; ++i)
            covered[i] = true;
    }
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        expect("only sequon letters are red", !marked.at(i) || covered.at(i), [&] {
            return "letter " + QByteArray::number(i) + " of \"" + shown(sequence) + "\"\ndisplay: \"" +
                   shown(display) + '"';
        });
    }
    expect("no more spans than sequons", spans <= qsizetype(positions.size()));
    expect("a sequence with sequons has a span", positions.empty() || spans > 0);
}

} // namespace FuzzChecks
