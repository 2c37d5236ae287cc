#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

// A growing array kept in blocks of equal size. Unlike std::vector it never copies
// what it holds to grow, so a column of millions of hits never needs twice its
// memory for a moment, and it holds no more than one block of spare room.
template <class T, int BlockBits = 16> class ChunkedVector
{
public:
    static constexpr qsizetype blockSize = qsizetype(1) << BlockBits;

    void push_back(const T &value)
    {
        // A new block is left uninitialised: each element is written before it is
        // read, and the pages of its spare room cost nothing until then.
        if (m_size == qsizetype(m_blocks.size()) * blockSize)
            m_blocks.push_back(std::unique_ptr<T[]>(new T[size_t(blockSize)]));
        (*this)[m_size++] = value;
    }
    qsizetype size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T &operator[](qsizetype i) { return m_blocks[size_t(i >> BlockBits)][size_t(i & (blockSize - 1))]; }
    const T &operator[](qsizetype i) const
    {
        return m_blocks[size_t(i >> BlockBits)][size_t(i & (blockSize - 1))];
    }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    qsizetype m_size = 0;
};
