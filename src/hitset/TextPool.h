#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <QString>

#include <string_view>
#include <vector>

// Numbers distinct texts (UTF-8 bytes) in order of first appearance and keeps each
// once, in one block of memory: hundreds of thousands of names and peptides cost
// no allocation each.
class TextPool
{
public:
    // The number of the text, giving it the next one when it is new.
    int idOf(QByteArrayView text);
    int size() const { return int(m_spans.size()); }
    std::string_view bytes(int id) const
    {
        const Span &span = m_spans[size_t(id)];
        return std::string_view(m_chars.data() + span.offset, span.length);
    }
    // Whether the text is plain ASCII, as names and peptides nearly always are.
    bool isAscii(int id) const { return m_spans[size_t(id)].ascii; }
    QString text(int id) const;
    // Appends the text to a QString; ASCII needs no decoding.
    void appendTo(QString &text, int id) const;

private:
    // Sixteen bytes a text: a million strain names cost 16 MB here.
    struct Span
    {
        quint64 offset;
        quint32 length : 31;
        quint32 ascii : 1;
        quint32 hash;
    };

    void grow();

    std::vector<char> m_chars;
    std::vector<Span> m_spans;
    std::vector<int> m_slots; // open addressing: ids, -1 for a free slot; size a power of two
    int m_last = -1;
};
