#include "DataProcess.h"

#include "ProgressReporter.h"
#include "SequenceItem.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const QString noTag = QStringLiteral("Item with no tag");
const QString noNote = QStringLiteral("Item with no Note");

// Header text is UTF-8. Each line is decoded on its own, as a text line would be;
// a byte order mark inside the text is kept. A header that is not valid UTF-8 was
// written in a single-byte encoding (Latin-1 names are common in older files): it
// is read as Latin-1, so that every byte shows as a letter and nothing is lost.
QString decodeLine(QByteArrayView line)
{
    bool ascii = true;
    for (char c : line) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(line);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(line);
    if (utf8.hasError())
        return QString::fromLatin1(line);
    return text;
}

// Splits a header line (with its ">") into name and note. " /" separates them
// where present; otherwise the first blank does (the usual style of the large
// sequence databases); a header without any blank is a name without a note.
// Both separators are ASCII, so the bytes can be split before decoding.
void splitHeader(QByteArrayView header, QString *name, QString *note)
{
    qsizetype cut = header.indexOf(" /");
    if (cut >= 0) {
        *name = decodeLine(header.first(cut));
        *note = decodeLine(header.sliced(cut + 2));
    } else if ((cut = header.indexOf(' ')) >= 0) {
        *name = decodeLine(header.first(cut));
        *note = decodeLine(header.sliced(cut + 1));
    } else {
        *name = header.size() > 1 ? decodeLine(header) : noTag;
        *note = noNote;
    }
}

bool isBlankLine(QByteArrayView line)
{
    for (char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f')
            return false;
    }
    return true;
}

// Splits a file into lines, reading it in blocks so that a large file never needs a
// second copy of itself in memory. A line ends at a line feed, a carriage return
// and line feed, or a carriage return alone (the line end of some older programs).
// A line stays valid until the next call of next(). Reading stops at the first NUL
// byte: such a file is binary data, not text.
class LineReader
{
public:
    explicit LineReader(QFile &file) : m_file(file) { m_buffer.resize(1 << 18); }

    // The next line without its line end; false at the end of the file, on a read
    // failure or at binary data.
    bool next(QByteArrayView *line)
    {
        for (;;) {
            const char *data = m_buffer.constData();
            // Where the next line feed is, searched once per block: a file without
            // line feeds must not be searched to its end for every line.
            if (m_feed < m_begin) {
                m_scanned = std::max(m_scanned, m_begin);
                const void *feed = std::memchr(data + m_scanned, '\n', size_t(m_end - m_scanned));
                m_feed = feed ? static_cast<const char *>(feed) - data : m_end;
                m_scanned = m_feed;
            }
            qsizetype end = m_feed < m_end ? m_feed : -1;
            // A carriage return before it ends the line there, unless it is the
            // carriage return of a CR LF pair.
            const qsizetype crLimit = end >= 0 ? end : m_end;
            const void *cr = std::memchr(data + m_begin, '\r', size_t(crLimit - m_begin));
            if (cr) {
                const qsizetype at = static_cast<const char *>(cr) - data;
                if (at + 1 < m_end || m_atEnd) {
                    *line = QByteArrayView(data + m_begin, at - m_begin);
                    m_begin = at + 1 == end ? end + 1 : at + 1;
                    return true;
                }
                // A carriage return at the end of the block: whether a line feed
                // follows is known only after the next read.
                end = -1;
            } else if (end < 0 && m_atEnd && m_begin < m_end) {
                end = m_end;
            }
            if (end >= 0) {
                *line = QByteArrayView(data + m_begin, end - m_begin);
                m_begin = std::min(end + 1, m_end);
                return true;
            }
            if (m_atEnd)
                return false;
            // Keep the unfinished line, at the front, and read on.
            const qsizetype kept = m_end - m_begin;
            if (m_begin > 0 && kept > 0)
                std::memmove(m_buffer.data(), data + m_begin, size_t(kept));
            m_scanned -= m_begin;
            m_feed = -1;
            m_begin = 0;
            m_end = kept;
            if (m_end == m_buffer.size())
                m_buffer.resize(m_buffer.size() * 2);
            const qint64 read = m_file.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (read < 0)
                m_failed = true;
            if (read > 0) {
                if (const void *nul = std::memchr(m_buffer.constData() + m_end, '\0', size_t(read))) {
                    m_binaryAt = m_offset + (static_cast<const char *>(nul) - (m_buffer.constData() + m_end));
                    m_atEnd = true;
                    return false;
                }
                m_offset += read;
                m_end += read;
            } else {
                m_atEnd = true;
            }
        }
    }
    bool failed() const { return m_failed; }
    // The file offset of the first NUL byte, or -1 when the file has none.
    qint64 binaryAt() const { return m_binaryAt; }

private:
    QFile &m_file;
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    qsizetype m_scanned = 0; // the line feed search has covered the buffer up to here
    qsizetype m_feed = -1;   // the next line feed at or after m_begin, or m_end for none
    qint64 m_offset = 0;     // file offset of m_buffer[m_end]
    qint64 m_binaryAt = -1;
    bool m_atEnd = false;
    bool m_failed = false;
};

} // namespace

DataProcess::DataProcess(const QString &fileName, QObject *parent) : QObject(parent), fileName(fileName)
{
    readFile();
}

DataProcess::~DataProcess()
{
    // An item may be both in the stored list and among the built ones; each is
    // deleted once.
    std::vector<SequenceItem *> owned(m_builtItems.cbegin(), m_builtItems.cend());
    if (items)
        owned.insert(owned.end(), items->cbegin(), items->cend());
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    for (SequenceItem *item : owned)
        delete item;
    delete items;
    delete m_silent;
}

int DataProcess::itemCount() const
{
    return int(itemNames.size());
}

QString DataProcess::itemName(int index) const
{
    return itemNames.at(index);
}

QString DataProcess::itemNote(int index) const
{
    return itemNotes.at(index);
}

QString DataProcess::itemSequence(int index) const
{
    return itemSequences.at(index);
}

SequenceItem *DataProcess::createItem(int index)
{
    currentItem = new SequenceItem(itemNames.at(index), itemNotes.at(index), itemSequences.at(index));
    m_builtItems.append(currentItem);
    return currentItem;
}

void DataProcess::releaseItem(SequenceItem *item)
{
    if (!item || !m_builtItems.removeOne(item))
        return;
    if (currentItem == item)
        currentItem = nullptr;
    if (!items || !items->contains(item))
        delete item;
}

// Reads the file line by line. Every line that begins with ">" is a header and
// starts an item; all other lines are sequence lines of the current item, joined
// unchanged. Text before the first header is an item of its own; empty lines add
// nothing.
void DataProcess::readFile()
{
    QFile file(fileName);
    if (QFileInfo(file).isDir()) {
        m_readError = tr("Is a directory");
        return;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_readError = file.errorString();
        return;
    }

    // Sequence lines are decoded straight into sequenceBuffer, which becomes the
    // item's sequence when the item ends; the next buffer is sized like the last
    // sequence, as the strains of one file are mostly alike in length.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    bool headerSeen = false;
    bool leadingText = false; // text before the first header that is more than blanks
    const auto endSequence = [this] {
        const qsizetype length = sequenceBuffer.size();
        sequenceBuffer.squeeze();
        itemSequences.append(std::move(sequenceBuffer));
        sequenceBuffer = QString();
        sequenceBuffer.reserve(length + length / 16 + 16);
    };

    LineReader lines(file);
    QByteArrayView line;
    bool firstLine = true;
    while (lines.next(&line)) {
        if (firstLine && line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
        firstLine = false;

        if (line.startsWith('>')) {
            if (headerSeen || leadingText) {
                if (!headerSeen) {
                    itemNames.append(noTag);
                    itemNotes.append(noNote);
                }
                endSequence();
            } else {
                sequenceBuffer.clear();
            }
            headerSeen = true;
            QString name;
            QString note;
            splitHeader(line, &name, &note);
            itemNames.append(name);
            itemNotes.append(note);
        } else if (!line.isEmpty()) {
            if (!headerSeen && !leadingText)
                leadingText = !isBlankLine(line);
            // A UTF-8 byte never gives more than one UTF-16 unit.
            const qsizetype length = sequenceBuffer.size();
            sequenceBuffer.resize(length + line.size());
            QChar *end = decoder.appendToBuffer(sequenceBuffer.data() + length, line);
            sequenceBuffer.truncate(end - sequenceBuffer.constData());
        }
    }

    if (lines.binaryAt() >= 0 || lines.failed()) {
        m_readError = lines.binaryAt() >= 0
                          ? tr("The file holds binary data (a NUL byte at byte %1), not FASTA text.")
                                .arg(lines.binaryAt() + 1)
                          : file.errorString();
        itemNames.clear();
        itemNotes.clear();
        itemSequences.clear();
    } else if (headerSeen || leadingText) {
        if (!headerSeen) {
            itemNames.append(noTag);
            itemNotes.append(noNote);
        }
        endSequence();
    }
    sequenceBuffer = QString();
}
