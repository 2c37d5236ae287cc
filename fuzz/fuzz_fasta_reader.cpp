// Reads the input as a FASTA file, then scans and highlights its first items.
//
// The input goes to one scratch file, in memory-backed storage where there is
// some, which every run rewrites. Line ends: LF, CR LF and a lone CR end a line; a
// file with a NUL byte is refused (see Behaviour).

#include "DataProcess.h"
#include "FuzzChecks.h"
#include "SequenceItem.h"

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

using FuzzChecks::expect;
using FuzzChecks::expectEqual;
using FuzzChecks::fail;
using FuzzChecks::shown;

namespace {

const QString noTag = QStringLiteral("Item with no tag");
const QString noNote = QStringLiteral("Item with no Note");

// Items scanned and highlighted per input, and the longest sequence that is.
constexpr int scannedItems = 3;
constexpr qsizetype longestScanned = 16 * 1024;

QString scratchTemplate()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString dir = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return dir + QStringLiteral("/quenmark-fuzz-XXXXXX.fa");
}

QTemporaryFile &scratchFile()
{
    static QTemporaryFile file(scratchTemplate());
    if (!file.isOpen() && !file.open())
        fail("cannot create the scratch file", file.errorString().toUtf8());
    return file;
}

void writeScratch(QByteArrayView bytes)
{
    QTemporaryFile &file = scratchFile();
    if (!file.resize(0) || !file.seek(0) || file.write(bytes.data(), bytes.size()) != bytes.size() ||
        !file.flush())
        fail("cannot write the scratch file", file.errorString().toUtf8());
}

struct ReadResult
{
    QString error;
    QStringList names;
    QStringList notes;
    QStringList sequences;

    bool operator==(const ReadResult &other) const
    {
        return error == other.error && names == other.names && notes == other.notes &&
               sequences == other.sequences;
    }
};

ReadResult resultOf(const DataProcess &data)
{
    ReadResult result;
    result.error = data.readError();
    for (int i = 0; i < data.itemCount(); ++i) {
        result.names.append(data.itemName(i));
        result.notes.append(data.itemNote(i));
        result.sequences.append(data.itemSequence(i));
    }
    return result;
}

ReadResult readScratch()
{
    return resultOf(DataProcess(scratchFile().fileName()));
}

// How the reader under test treats what its older and newer forms treat apart.
// How the reader treats the bytes that are not plain text: a lone CR ends a line,
// a file with a NUL byte is refused, and a byte order mark inside a header is kept.
// The start-up checks that the reader does so, then every input is held to it.
struct Behaviour
{
    bool loneCrEndsLines = true;
    bool nulRefused = true;
};

const Behaviour behaviour;

// One item as the line structure of the file gives it: its header line (none for
// the text before the first header) and its sequence lines.
struct ExpectedItem
{
    std::optional<QByteArrayView> header;
    QList<QByteArrayView> lines;
};

QList<QByteArrayView> splitLines(QByteArrayView input)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (input[i] == '\n') {
            QByteArrayView line = input.sliced(start, i - start);
            if (line.endsWith('\r'))
                line.chop(1);
            lines.append(line);
            start = i + 1;
        } else if (input[i] == '\r' && behaviour.loneCrEndsLines &&
                   (i + 1 == input.size() || input[i + 1] != '\n')) {
            lines.append(input.sliced(start, i - start));
            start = i + 1;
        }
    }
    if (start < input.size()) {
        QByteArrayView line = input.sliced(start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
    }
    if (!lines.isEmpty() && lines.first().startsWith("\xEF\xBB\xBF"))
        lines.first() = lines.first().sliced(3);
    return lines;
}

bool isBlank(QByteArrayView line)
{
    for (char c : line) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f')
            return false;
    }
    return true;
}

// Every line that begins with ">" starts an item; text before the first header that
// is more than blanks is an item of its own; empty lines add nothing.
QList<ExpectedItem> expectedItems(QByteArrayView input)
{
    QList<ExpectedItem> items;
    ExpectedItem leading;
    bool leadingText = false;
    for (QByteArrayView line : splitLines(input)) {
        if (line.startsWith('>')) {
            if (items.isEmpty() && leadingText)
                items.append(leading);
            items.append({line, {}});
        } else if (!line.isEmpty()) {
            if (!items.isEmpty()) {
                items.last().lines.append(line);
            } else {
                leading.lines.append(line);
                leadingText = leadingText || !isBlank(line);
            }
        }
    }
    if (items.isEmpty() && leadingText)
        items.append(leading);
    return items;
}

// The text of valid UTF-8 bytes, a byte order mark at the start kept; nothing for
// bytes that are not valid UTF-8.
std::optional<QString> utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The item's name and note are its header, split at the first " /", else at the
// first blank; a header without a blank is all name. Checked where the header is
// valid UTF-8, where no decoding choice can tell the two apart.
void checkHeader(QByteArrayView headerBytes, const QString &name, const QString &note)
{
    const std::optional<QString> decoded = utf8Text(headerBytes);
    if (!decoded)
        return;
    const QString &header = *decoded;
    const auto detail = [&] {
        return "header: \"" + shown(header) + "\"\nname:   \"" + shown(name) + "\"\nnote:   \"" +
               shown(note) + '"';
    };
    qsizetype cut = header.indexOf(QLatin1String(" /"));
    qsizetype separator = 2;
    if (cut < 0) {
        cut = header.indexOf(u' ');
        separator = 1;
    }
    if (cut < 0) {
        expect("a header without a blank is all name",
               note == noNote && name == (header.size() > 1 ? header : noTag), detail);
        return;
    }
    QString expectedNote = header.sliced(cut + separator);
    expect("a header is cut at its first \" /\", else at its first blank",
           name == header.first(cut) && note == expectedNote, detail);
}

void checkRead(QByteArrayView input, const ReadResult &read)
{
    const qsizetype count = read.names.size();
    const bool refused = behaviour.nulRefused && input.contains('\0');
    if (refused)
        expect("a file with a NUL byte is refused", !read.error.isEmpty());
    else
        expectEqual("no read error", QString(), read.error);
    if (!read.error.isEmpty()) {
        expectEqual("a read error leaves no items", 0, count);
        return;
    }

    const QList<ExpectedItem> expected = expectedItems(input);
    expectEqual("one item per header, and one for text before the first", expected.size(), count);

    // A lone CR stays inside a line only for a reader that does not end lines there.
    bool loneCr = false;
    for (qsizetype i = 0; i < input.size() && !loneCr; ++i)
        loneCr = input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n');
    const bool crFree = behaviour.loneCrEndsLines || !loneCr;

    for (qsizetype i = 0; i < count; ++i) {
        const QString &name = read.names.at(i);
        const QString &note = read.notes.at(i);
        const QString &sequence = read.sequences.at(i);
        const auto detail = [&] { return "item " + QByteArray::number(i) + ", name \"" + shown(name) + '"'; };
        expect("no line feed in a name, note or sequence",
               !name.contains(u'\n') && !note.contains(u'\n') && !sequence.contains(u'\n'), detail);
        if (crFree)
            expect("no carriage return in a name, note or sequence",
                   !name.contains(u'\r') && !note.contains(u'\r') && !sequence.contains(u'\r'), detail);

        const ExpectedItem &item = expected.at(i);
        if (item.header) {
            expect("a name keeps the \">\" of its header", name.startsWith(u'>') || name == noTag, detail);
            checkHeader(*item.header, name, note);
        } else {
            expect("text before the first header has no name or note", name == noTag && note == noNote,
                   detail);
        }

        // Sequence lines are joined unchanged; a UTF-8 byte gives at most one UTF-16 unit.
        QString joined;
        qsizetype bytes = 0;
        bool valid = true;
        for (QByteArrayView line : item.lines) {
            bytes += line.size();
            const std::optional<QString> text = utf8Text(line);
            valid = valid && text;
            if (valid)
                joined += *text;
        }
        if (valid)
            expectEqual("the sequence is its lines joined", joined, sequence);
        else
            expect("the sequence is no longer than its bytes", sequence.size() <= bytes, detail);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    writeScratch(">a\nA\rC\n");
    const ReadResult crFile = readScratch();
    writeScratch(QByteArrayView(">a\nA\0C\n", 7));
    const ReadResult nulFile = readScratch();
    writeScratch(">a /\xEF\xBB\xBFx\n");
    const ReadResult bomFile = readScratch();
    if (crFile.sequences != QStringList{QStringLiteral("AC")})
        fail("a lone CR ends a line", "sequences: " + shown(crFile.sequences.join(u'|')));
    if (nulFile.error.isEmpty() || !nulFile.names.isEmpty())
        fail("a file with a NUL byte is refused", "items: " + QByteArray::number(nulFile.names.size()));
    if (bomFile.notes != QStringList{QStringLiteral("\uFEFFx")})
        fail("a byte order mark at the start of a note is kept", "notes: " + shown(bomFile.notes.join(u'|')));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    writeScratch(input);
    DataProcess process(scratchFile().fileName());
    const ReadResult read = resultOf(process);
    checkRead(input, read);
    if (!(readScratch() == read))
        fail("reading the same bytes twice gives another result");

    for (int i = 0; i < qMin(process.itemCount(), scannedItems); ++i) {
        const QString sequence = process.itemSequence(i);
        if (sequence.size() > longestScanned)
            continue;
        SequenceItem *item = process.createItem(i);
        FuzzChecks::checkHits(*item, process.itemName(i), sequence);
        FuzzChecks::checkHighlight(*item, sequence);
        process.releaseItem(item);
    }
    return 0;
}
