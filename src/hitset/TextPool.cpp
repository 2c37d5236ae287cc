#include "TextPool.h"

#include "FastaText.h"

#include <QHashFunctions>

#include <cstring>

namespace {

// Texts are packed into blocks of this size; a longer text gets a block of its own.
constexpr qsizetype blockSize = 1 << 20;

} // namespace

TextPool::Span TextPool::keep(std::string_view text, quint32 hash)
{
    const qsizetype length = qsizetype(text.size());
    const bool ascii = isAsciiText(QByteArrayView(text.data(), length));
    Span span{0, 0, quint32(length), ascii ? 1u : 0u, hash};
    if (length > blockSize / 4) {
        // A long text gets a block of its own; the block being filled stays so.
        m_blocks.push_back(std::unique_ptr<char[]>(new char[size_t(length)]));
        span.block = quint32(m_blocks.size() - 1);
        std::memcpy(m_blocks.back().get(), text.data(), size_t(length));
        return span;
    }
    // Blocks are left uninitialised, as every byte is written before it is read. An
    // empty text, too, needs a block to point into.
    if (m_blockFree == 0 || length > m_blockFree) {
        m_blocks.push_back(std::unique_ptr<char[]>(new char[size_t(blockSize)]));
        m_fillBlock = m_blocks.size() - 1;
        m_blockFree = blockSize;
    }
    span.block = quint32(m_fillBlock);
    span.offset = quint32(blockSize - m_blockFree);
    // An empty text may have no data at all, which memcpy must not be given.
    if (length > 0)
        std::memcpy(m_blocks[m_fillBlock].get() + span.offset, text.data(), size_t(length));
    m_blockFree -= length;
    return span;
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
            const int added = size();
            m_spans.push_back(keep(view, hash));
            m_slots[slot] = quint64(hash) << 32 | quint32(added + 1);
            return m_last = added;
        }
        const int id = int(quint32(entry)) - 1;
        if (quint32(entry >> 32) == hash && bytes(id) == view)
            return m_last = id;
    }
}

void TextPool::grow()
{
    std::vector<quint64> table(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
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
    if (isAscii(id))
        text += QLatin1StringView(utf8.data(), qsizetype(utf8.size()));
    else
        text += fastaText(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}
