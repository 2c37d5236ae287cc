#include "TextPool.h"

#include "FastaText.h"

#include <QHashFunctions>

int TextPool::idOf(QByteArrayView text)
{
    const std::string_view view(text.data(), size_t(text.size()));
    // Rows of one item follow each other: a name mostly equals the one before.
    if (m_last >= 0 && bytes(m_last) == view)
        return m_last;
    if (m_spans.size() * 2 >= m_slots.size())
        grow();
    const quint32 hash = quint32(qHash(text));
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const int id = m_slots[slot];
        if (id < 0) {
            const int added = int(m_spans.size());
            bool ascii = true;
            for (char c : view)
                ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            m_spans.push_back(Span{m_chars.size(), quint32(view.size()), ascii ? 1u : 0u, hash});
            m_chars.insert(m_chars.end(), view.begin(), view.end());
            m_slots[slot] = added;
            return m_last = added;
        }
        if (m_spans[size_t(id)].hash == hash && bytes(id) == view)
            return m_last = id;
    }
}

void TextPool::grow()
{
    std::vector<int> table(m_slots.empty() ? 1024 : m_slots.size() * 2, -1);
    const size_t mask = table.size() - 1;
    for (size_t id = 0; id < m_spans.size(); ++id) {
        size_t slot = m_spans[id].hash & mask;
        while (table[slot] >= 0)
            slot = (slot + 1) & mask;
        table[slot] = int(id);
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
