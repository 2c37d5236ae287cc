#include "SequenceItem.h"

#include "SequonHit.h"
#include "SequonPatterns.h"

#include <array>
#include <vector>

namespace {

bool isBoundary(QChar c)
{
    return c == u'K' || c == u'R';
}

// The three letters of the sequon at the start of letters. Sequons of upper-case
// letters share one string per tag, so that a file's hundreds of thousands of
// sequons do not each allocate their own three letters.
QString sequonTag(QStringView letters)
{
    static const std::array<QString, 52> shared = [] {
        std::array<QString, 52> tags;
        for (int middle = 0; middle < 26; ++middle) {
            const char16_t serine[] = {u'N', char16_t(u'A' + middle), u'S'};
            const char16_t threonine[] = {u'N', char16_t(u'A' + middle), u'T'};
            tags[middle * 2] = QStringView(serine, 3).toString();
            tags[middle * 2 + 1] = QStringView(threonine, 3).toString();
        }
        return tags;
    }();
    const char16_t middle = letters[1].unicode();
    if (middle >= u'A' && middle <= u'Z')
        return shared[(middle - u'A') * 2 + (letters[2] == u'T' ? 1 : 0)];
    return letters.first(3).toString();
}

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

} // namespace

SequenceItem::SequenceItem(const QString &name, const QString &note, const QString &sequence)
    : m_name(name), m_note(note), m_sequence(sequence)
{
    scanSequons();
}

SequenceItem::~SequenceItem() = default;

void SequenceItem::scanSequons()
{
    m_sequons.clear();
    m_sequonPositions.clear();

    const QStringView text(m_sequence);
    const QChar *s = text.data();
    const qsizetype length = text.size();

    // Every match, overlapping ones included: the search goes on one position
    // after each match. The lists are filled once their sizes are known, so that
    // each takes a single allocation.
    thread_local std::vector<int> positions;
    positions.clear();
    for (qsizetype p = findSequon(text, 0); p >= 0; p = findSequon(text, p + 1))
        positions.push_back(int(p));
    const qsizetype count = qsizetype(positions.size());
    if (count == 0)
        return;
    m_sequonPositions = QList<int>(positions.begin(), positions.end());
    m_sequons.reserve(count);
    for (int p : positions)
        m_sequons.append(sequonTag(text.sliced(p, 3)));

    // Two matches overlap only as an adjacent pair (positions one apart); an
    // adjacent partner is no neighbour, so each window reaches to the nearest
    // sequon at least two positions away on either side.
    struct Found
    {
        qsizetype match;
        qsizetype left;
        qsizetype right;
    };
    thread_local std::vector<Found> found;
    found.clear();
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype p = positions[size_t(k)];

        qsizetype before = k - 1;
        if (before >= 0 && p - positions[size_t(before)] < 2)
            --before;
        const qsizetype low = before >= 0 ? positions[size_t(before)] + 3 : 0;
        qsizetype i = p;
        while (i >= low && !isBoundary(s[i]))
            --i;
        if (i < low)
            continue;

        qsizetype after = k + 1;
        if (after < count && positions[size_t(after)] - p < 2)
            ++after;
        const qsizetype high = after < count ? positions[size_t(after)] - 1 : length - 1;
        qsizetype j = p + 2;
        while (j <= high && !isBoundary(s[j]))
            ++j;
        if (j > high)
            continue;
        found.push_back({k, i, j});
    }

    m_hitStore.reserve(found.size());
    m_hits.reserve(qsizetype(found.size()));
    int hitCount = 0;
    for (const Found &hit : found) {
        // The partners of an adjacent pair find the same boundary residues and
        // share one truncation text.
        const SequonHit *previous = m_hits.isEmpty() ? nullptr : m_hits.constLast();
        const QString truncation =
            previous && previous->prefixPos() == hit.left && previous->suffixPos() == hit.right
                ? previous->truncation()
                : QString(s + hit.left, qMin(hit.right - hit.left + 2, length - hit.left));
        m_hitStore.emplace_back(m_name, ++hitCount, int(hit.left), int(hit.right), m_sequons.at(hit.match),
                                int(positions[size_t(hit.match)]), truncation);
        m_hits.append(&m_hitStore.back());
    }
}

QString SequenceItem::highlightedSequence()
{
    if (m_highlighted)
        return m_sequence;
    m_highlighted = true;
    const qsizetype count = m_sequons.size();

    // Spans are placed from left to right and never overlap, so the display text is
    // built in one pass: each span adds its 36 characters of markup around letters
    // of the plain text.
    const QStringView plain(m_sequence);
    QString display;
    display.reserve(plain.size() + count * (spanOpen.size() + spanClose.size()));
    qsizetype copied = 0;
    auto wrap = [&](qsizetype position, qsizetype letters) {
        appendEscaped(display, plain.sliced(copied, position - copied));
        display.append(spanOpen);
        appendEscaped(display, plain.sliced(position, letters));
        display.append(spanClose);
        copied = position + letters;
    };

    for (qsizetype k = 0; k < count;) {
        const qsizetype p = m_sequonPositions.at(k);
        const bool partnerFollows = k + 1 < count && m_sequonPositions.at(k + 1) == p + 1;
        if (pairStartRegExp.match(m_sequons.at(k)).hasMatch()) {
            // The sequon is NNS or NNT: its four-letter window decides.
            const QStringView window = plain.sliced(p, 4);
            if (pairRegExp.match(window).hasMatch()) {
                if (window == u"NNST" || window == u"NNSS") {
                    // One span over both letters of the pair.
                    wrap(p, 4);
                    k += partnerFollows ? 2 : 1;
                    continue;
                }
                // NNTS and NNTT: the partner one position later is marked on its
                // own, leaving the first N black. Without a partner (a P follows
                // the window) this sequon is marked itself below.
                if (partnerFollows) {
                    ++k;
                    continue;
                }
            }
        }
        wrap(p, 3);
        ++k;
    }
    appendEscaped(display, plain.sliced(copied));
    m_sequence = display;
    return m_sequence;
}
