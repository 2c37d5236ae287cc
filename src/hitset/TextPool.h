#pragma once

#include "ChunkedVector.h"
#include "TextBlocks.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <string_view>
#include <vector>

// Numbers distinct texts (UTF-8 bytes) in order of first appearance and keeps each
// once, packed into large blocks: a million names or peptides cost no allocation
// each, and the pool never copies what it holds to grow.
class TextPool
{
public:
    // The number of the text, giving it the next one when it is new.
    int idOf(QByteArrayView text);
    int size() const { return int(m_spans.size()); }
    // Frees the lookup that numbering needs, a quarter of what a million names
    // cost, once no text is to come; the next idOf() builds it again.
    void dropLookup();
    std::string_view bytes(int id) const
    {
        const Span &span = m_spans[id];
        return std::string_view(m_text.at({span.block, span.offset}), span.length);
    }
    // Asks the processor to fetch the text's place in the pool.
    void prefetch(int id) const { __builtin_prefetch(&m_spans[id]); }
    // And the text itself, once its place has arrived.
    void prefetchText(int id) const
    {
        const Span &span = m_spans[id];
        __builtin_prefetch(m_text.at({span.block, span.offset}));
    }

    // Whether the text is plain ASCII, as names and peptides nearly always are.
    bool isAscii(int id) const { return m_spans[id].ascii; }
    QString text(int id) const;
    // Appends the text to a QString; ASCII needs no decoding.
    void appendTo(QString &text, int id) const;

private:
    // Sixteen bytes a text.
    struct Span
    {
        quint32 block;
        quint32 offset;
        quint32 length : 31;
        quint32 ascii : 1;
        quint32 hash;
    };

    void grow();
    // Copies the text into a block and says where it lies.
    Span keep(std::string_view text, quint32 hash);

    // Blocks of 1 MiB.
    TextBlocks m_text{1 << 20};
    ChunkedVector<Span> m_spans;
    // Open addressing, a power of two slots: each holds a text's hash (high half) and
    // its id + 1 (low half; 0 for a free slot), so that a probe that meets another
    // text mostly needs no look at its span.
    std::vector<quint64> m_slots;
    int m_last = -1;
};
