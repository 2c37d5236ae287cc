#pragma once

// What the fuzz targets hold the core to. A failed check prints what differed and
// aborts, so that libFuzzer keeps the input as a crash reproducer.

#include "SequenceItem.h"
#include "SequonHit.h"
#include "SequonReference.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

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

inline QByteArray listed(const QList<int> &numbers)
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
inline QList<int> plainSequonPositions(QStringView sequence)
{
    QList<int> positions;
    for (qsizetype p = 0; p + 3 < sequence.size(); ++p) {
        if (sequence[p] == u'N' && sequence[p + 1] != u'P' &&
            (sequence[p + 2] == u'S' || sequence[p + 2] == u'T') && sequence[p + 3] != u'P')
            positions.append(int(p));
    }
    return positions;
}

inline bool hasSurrogate(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

// The matches and hits of an item just built from name and sequence.
inline void checkHits(const SequenceItem &item, const QString &name, const QString &sequence)
{
    const QList<int> &positions = item.sequonPositions();
    const QList<int> expectedPositions = plainSequonPositions(sequence);
    if (positions != expectedPositions)
        fail("sequon positions differ from the plain rule", "sequence: \"" + shown(sequence) +
                                                                "\"\nexpected: " + listed(expectedPositions) +
                                                                "\nactual:   " + listed(positions));
    expectEqual("one sequon text per position", positions.size(), item.sequons().size());
    for (qsizetype k = 0; k < positions.size(); ++k)
        expectEqual("sequon text is the three letters at its position", sequence.mid(positions.at(k), 3),
                    item.sequons().at(k));

    const QList<SequonHit *> &hits = item.hits();
    int lastTagPos = -1;
    for (qsizetype k = 0; k < hits.size(); ++k) {
        const SequonHit &hit = *hits.at(k);
        expectEqual("hits are numbered 1, 2, 3 ...", k + 1, hit.indexNo());
        expectEqual("a hit carries its item's name", name, hit.upperItemName());
        expect("hits follow each other along the sequence", hit.tagPos() > lastTagPos);
        lastTagPos = hit.tagPos();
        expect("a hit's sequon is one of the item's matches",
               std::binary_search(positions.cbegin(), positions.cend(), hit.tagPos()),
               [&] { return "tagPos " + QByteArray::number(hit.tagPos()); });
        expectEqual("a hit's tag is the text at its position", sequence.mid(hit.tagPos(), 3), hit.tag());
        expect("the window reaches around the sequon",
               hit.prefixPos() >= 0 && hit.prefixPos() <= hit.tagPos() &&
                   hit.suffixPos() >= hit.tagPos() + 2 && hit.suffixPos() < sequence.size(),
               [&] {
                   return "prefixPos " + QByteArray::number(hit.prefixPos()) + ", tagPos " +
                          QByteArray::number(hit.tagPos()) + ", suffixPos " +
                          QByteArray::number(hit.suffixPos());
               });
        const QChar before = sequence.at(hit.prefixPos());
        const QChar after = sequence.at(hit.suffixPos());
        expect("the window ends are K or R",
               (before == u'K' || before == u'R') && (after == u'K' || after == u'R'));
        expectEqual("a hit's truncation is the text between its ends and one letter more",
                    sequence.mid(hit.prefixPos(), hit.suffixPos() - hit.prefixPos() + 2), hit.truncation());
    }

    // The tests' slow restatement, where it applies: its regular expression takes a
    // character outside the Basic Multilingual Plane as one letter, and it walks all
    // matches for every match.
    if (hasSurrogate(sequence) || positions.size() > 300)
        return;
    const QList<SequonReference::Hit> expected = SequonReference::hits(sequence);
    expectEqual("hit count of the reference", expected.size(), hits.size());
    for (qsizetype k = 0; k < hits.size(); ++k) {
        const SequonHit &hit = *hits.at(k);
        const SequonReference::Hit actual{hit.indexNo(), hit.prefixPos(), hit.suffixPos(),
                                          hit.tag(),     hit.tagPos(),    hit.truncation()};
        if (!(actual == expected.at(k)))
            fail("hit differs from the reference", "sequence: \"" + shown(sequence) +
                                                       "\"\nexpected: " + expected.at(k).toString().toUtf8() +
                                                       "\nactual:   " + actual.toString().toUtf8());
    }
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

// Checks highlightedSequence() of an item whose sequence is still plain. Rewrites
// the item's sequence into its display form, so it goes last.
inline void checkHighlight(SequenceItem &item, const QString &sequence)
{
    const QString display = item.highlightedSequence();
    expectEqual("a second highlighting returns the same display text", display, item.highlightedSequence());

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
    const QList<int> &positions = item.sequonPositions();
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
    expect("no more spans than sequons", spans <= positions.size());
    expect("a sequence with sequons has a span", positions.isEmpty() || spans > 0);
}

} // namespace FuzzChecks
