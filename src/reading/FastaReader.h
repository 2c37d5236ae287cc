#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

// One FASTA record as the reader hands it out. The views point into the reader's
// buffers and stay valid until its next call of next().
struct FastaRecord
{
    // The header up to the separator, with its ">", as UTF-8; "Item with no tag" for
    // text before the first header and for a header of ">" alone.
    QByteArrayView name;
    // The header after " /" (or after the first blank when there is no " /"), as
    // UTF-8; "Item with no Note" when the header has neither.
    QByteArrayView note;
    // The sequence lines joined unchanged, as UTF-8.
    QByteArrayView sequence;
    // Whether the sequence is plain ASCII, as residue letters are: positions then
    // count bytes. Otherwise they count UTF-16 units of the decoded text.
    bool asciiSequence = true;
    // Where the record begins in the file: the byte of its ">", or 0 for text
    // before the first header.
    qint64 offset = 0;
};

// Reads a FASTA file one record at a time from reused buffers.
//
// Every line that begins with ">" is a header and starts a record; all other lines
// are sequence lines of the current record, joined unchanged. Text before the first
// header is a record of its own when it is more than blanks; empty lines add
// nothing. Lines end at LF, CR LF or a lone CR. A byte order mark at the start of
// the file is skipped. Header text that is not valid UTF-8 is read as Latin-1;
// sequence lines that are not valid UTF-8 get U+FFFD for the bytes in error. The
// texts are handed out as UTF-8 in every case.
//
// A file holding a NUL byte is binary data: reading fails there. A failed reading
// means the records handed out so far must not be used either.
class FastaReader
{
public:
    enum class Status { Record, End, Failed };

    // Opens the file; a reader for a file that cannot be opened fails at once.
    // offset must be 0 or the offset of a record handed out by an earlier reader of
    // the same file. The file is read blockSize bytes at a time (more for longer
    // lines): a small block suits reading one record again.
    explicit FastaReader(const QString &fileName, qint64 offset = 0, qsizetype blockSize = 1 << 18);
    ~FastaReader();
    FastaReader(const FastaReader &) = delete;
    FastaReader &operator=(const FastaReader &) = delete;

    // The next record; End after the last one, Failed when the file cannot be read
    // or holds binary data (errorText() says which).
    Status next(FastaRecord *record);

    // Why the reading failed: the system's reason, or the binary data's place.
    QString errorText() const { return m_error; }
    qint64 fileSize() const { return m_fileSize; }
    // How far into the file the reading has come, in bytes.
    qint64 position() const { return m_offset; }

private:
    bool nextLine(QByteArrayView *line);
    bool fill();
    void startRecord(QByteArrayView header, qint64 offset);
    void appendSequenceLine(QByteArrayView line);
    void finishRecord(FastaRecord *record);

    QFile m_file;
    QString m_error;
    qint64 m_fileSize = 0;

    // The line reader's block: lines are views into it.
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    qsizetype m_scanned = 0; // the line feed search has covered the buffer up to here
    qsizetype m_feed = -1;   // the next line feed at or after m_begin, or m_end for none
    qsizetype m_crScanned = 0;
    qsizetype m_cr = -1; // the next carriage return at or after m_begin, or m_end for none
    qint64 m_offset = 0; // file offset of m_buffer[m_end]
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_firstLine = true;

    // The record being read and the one handed out last.
    QByteArray m_name;
    QByteArray m_note;
    QByteArray m_sequence;
    bool m_ascii = true;
    qint64 m_recordOffset = 0;
    bool m_open = false;        // a record has begun (a header, or leading text)
    bool m_headerSeen = false;  // since the reader's start
    bool m_leadingText = false; // text before the first header that is more than blanks
    // The header that ended the record handed out last: it begins the next one.
    QByteArray m_pendingHeader;
    qint64 m_pendingOffset = -1;
};
