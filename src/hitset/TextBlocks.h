#pragma once

#include <QtGlobal>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// Copies of texts packed into large blocks that never move: a million small texts
// cost no allocation each, and what is kept stays where it was put. A text longer
// than a quarter of a block gets a block of its own.
class TextBlocks
{
public:
    explicit TextBlocks(qsizetype blockSize) : m_blockSize(blockSize) {}

    // Where a text was put: its block and its offset there.
    struct Place
    {
        quint32 block;
        quint32 offset;
    };

    Place keep(std::string_view text)
    {
        const qsizetype length = qsizetype(text.size());
        if (length > m_blockSize / 4) {
            m_blocks.push_back(std::unique_ptr<char[]>(new char[size_t(length)]));
            std::memcpy(m_blocks.back().get(), text.data(), size_t(length));
            return Place{quint32(m_blocks.size() - 1), 0};
        }
        // Blocks are left uninitialised, as every byte is written before it is
        // read. An empty text, too, needs a block to point into.
        if (m_blockFree == 0 || length > m_blockFree) {
            m_blocks.push_back(std::unique_ptr<char[]>(new char[size_t(m_blockSize)]));
            m_fillBlock = m_blocks.size() - 1;
            m_blockFree = m_blockSize;
        }
        const Place place{quint32(m_fillBlock), quint32(m_blockSize - m_blockFree)};
        // An empty text may have no data at all, which memcpy must not be given.
        if (length > 0)
            std::memcpy(m_blocks[m_fillBlock].get() + place.offset, text.data(), size_t(length));
        m_blockFree -= length;
        return place;
    }
    const char *at(Place place) const { return m_blocks[place.block].get() + place.offset; }

private:
    qsizetype m_blockSize;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_fillBlock = 0;    // the block that small texts go into
    qsizetype m_blockFree = 0; // room left in it
};
