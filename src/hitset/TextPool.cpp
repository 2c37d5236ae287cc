/*
 * Gives each distinct UTF-8 text a number. idOf() hands out consecutive ids in order of first
 * appearance, copying each new text once into block storage together with its hash and an ASCII
 * flag. It finds repeats through an open-addressed table of 64-bit slots. The table can be dropped
 * once reading is done; on the next idOf(), grow() rebuilds it from the hashes stored in the
 * spans.
 */
#include "TextPool.h"

#include "FastaText.h"

#include <QHashFunctions>

TextPool::Span TextPool::keep(std::string_view text, quint32 hash)
{
    const bool ascii = isAsciiText(QByteArrayView(text.data(), qsizetype(text.size())));
    const TextBlocks::Place place = m_text.keep(text);
    return Span{place.block, place.offset, quint32(text.size()), ascii ? 1u : 0u, hash};
}

int TextPool::idOf(QByteArrayView text)
{
    const std::string_view view(text.data(), size_t(text.size()));
    // Rows of one item follow each other: a name mostly equals the one before.
    if (m_last >= 0 && bytes(m_last) == view)
        return m_last;
    // Linear probing stays quick up to three quarters full.
    if (m_spans.size() * 4 >= qsizetype(m_slots.size()) * 3)
        grow();
    const quint32 hash = quint32(qHash(text));
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint64 entry = m_slots[slot];
        if (entry == 0) {
            // The slot stores the id plus 1, so that zero stays the mark of a free slot.
            const int added = size();
            m_spans.push_back(keep(view, hash));
            m_slots[slot] = quint64(hash) << 32 | quint32(added + 1);
            return m_last = added;
        }
        const int id = int(quint32(entry)) - 1;
        // The hash is compared first, so most other texts are passed over without reading their
        // bytes.
        if (quint32(entry >> 32) == hash && bytes(id) == view)
            return m_last = id;
    }
}

void TextPool::dropLookup()
{
    std::vector<quint64>().swap(m_slots);
}

void TextPool::grow()
{
    // Twice the slots, or after dropLookup() as many as the texts held need.
    size_t wanted = m_slots.empty() ? 1024 : m_slots.size() * 2;
    // Example: 1000 texts after dropLookup(): 1024 slots would hold only 767, since 4000 >= 3072,
    // so the table doubles to 2048.
    while (size_t(m_spans.size()) * 4 >= wanted * 3)
        wanted *= 2;
    std::vector<quint64> table(wanted, 0);
    const size_t mask = table.size() - 1;
    for (int id = 0; id < size(); ++id) {
        const quint32 hash = m_spans[id].hash;
        size_t slot = hash & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = quint64(hash) << 32 | quint32(id + 1);
    }
    m_slots.swap(table);
}

QString TextPool::text(int id) const
{
    const std::string_view utf8 = bytes(id);
    return fastaText(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

void TextPool::appendTo(QString &text, int id) const
{
    const std::string_view utf8 = bytes(id);
    // ASCII bytes are the same characters in Latin-1 and UTF-8, so they are appended without
    // decoding.
    if (isAscii(id))
        text += QLatin1StringView(utf8.data(), qsizetype(utf8.size()));
    else
        text += fastaText(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}
