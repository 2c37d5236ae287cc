#include "DataProcess.h"

#include "ProgressReporter.h"
#include "SequenceItem.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <cstring>
#include <vector>

namespace {

const QString noTag = QStringLiteral("Item with no tag");
const QString noNote = QStringLiteral("Item with no Note");

// Splits a header line (with its ">") into name and note. " /" separates them
// where present; otherwise the first blank does (the usual style of the large
// sequence databases); a header without any blank is a name without a note.
void splitHeader(const QString &header, QString *name, QString *note)
{
    qsizetype cut = header.indexOf(u" /");
    if (cut >= 0) {
        *name = header.left(cut);
        *note = header.mid(cut + 2);
    } else if ((cut = header.indexOf(u' ')) >= 0) {
        *name = header.left(cut);
        *note = header.mid(cut + 1);
    } else {
        *name = header.size() > 1 ? header : noTag;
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

// The sequence lines of one entry, joined without separator and decoded from UTF-8
// with every character kept.
class SequenceJoiner
{
public:
    void add(QByteArrayView line)
    {
        m_lines.push_back(line);
        m_bytes += line.size();
    }
    bool isEmpty() const { return m_lines.empty(); }
    bool hasText() const
    {
        for (QByteArrayView line : m_lines) {
            if (!isBlankLine(line))
                return true;
        }
        return false;
    }

    QString take()
    {
        // A UTF-8 byte never gives more than one UTF-16 unit, so the byte count is
        // room enough. Each line is decoded on its own, as it would be when read as
        // a text line: a byte sequence cut by the line end becomes a replacement
        // character, and a byte order mark inside the text is kept.
        QString sequence(m_bytes, Qt::Uninitialized);
        QChar *out = sequence.data();
        for (QByteArrayView line : m_lines) {
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
            out = decoder.appendToBuffer(out, line);
        }
        sequence.truncate(out - sequence.constData());
        m_lines.clear();
        m_bytes = 0;
        return sequence;
    }

private:
    std::vector<QByteArrayView> m_lines;
    qsizetype m_bytes = 0;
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
    QSet<SequenceItem *> deleted;
    if (items) {
        for (SequenceItem *item : std::as_const(*items)) {
            if (!deleted.contains(item)) {
                deleted.insert(item);
                delete item;
            }
        }
        delete items;
    }
    for (SequenceItem *item : std::as_const(m_builtItems)) {
        if (!deleted.contains(item)) {
            deleted.insert(item);
            delete item;
        }
    }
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

// Reads the whole file at once and splits it into lines (line feed, or carriage
// return and line feed). Every line that begins with ">" is a header and starts an
// item; all other lines are sequence lines of the current item, joined unchanged.
// Text before the first header is an item of its own; empty lines add nothing.
void DataProcess::readFile()
{
    QFile file(fileName);
    if (QFileInfo(file).isDir()) {
        m_readError = tr("Is a directory");
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_readError = file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_readError = file.errorString();
        return;
    }
    file.close();

    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);

    SequenceJoiner joiner;
    bool headerSeen = false;
    const char *const begin = text.data();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        const char *found = static_cast<const char *>(std::memchr(begin + pos, '\n', size_t(size - pos)));
        const qsizetype end = found ? found - begin : size;
        QByteArrayView line(begin + pos, end - pos);
        pos = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);

        if (line.startsWith('>')) {
            if (headerSeen) {
                itemSequences.append(joiner.take());
            } else if (joiner.hasText()) {
                itemNames.append(noTag);
                itemNotes.append(noNote);
                itemSequences.append(joiner.take());
            } else {
                joiner.take();
            }
            headerSeen = true;
            QString name;
            QString note;
            splitHeader(QString::fromUtf8(line), &name, &note);
            itemNames.append(name);
            itemNotes.append(note);
        } else if (!line.isEmpty()) {
            joiner.add(line);
        }
    }

    if (headerSeen) {
        itemSequences.append(joiner.take());
    } else if (joiner.hasText()) {
        itemNames.append(noTag);
        itemNotes.append(noNote);
        itemSequences.append(joiner.take());
    }
}
