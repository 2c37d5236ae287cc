/*
 * Tests FastaReader and FileScan by writing byte contents into numbered files in a temporary
 * directory and reading them back. A helper pulls records until a status other than Record and
 * checks rules that hold for every record: UTF-8 texts and a truthful ASCII flag. Expected names,
 * notes and sequences are compared as decoded strings. Each record is then read again from its own
 * offset to prove random access. Data rows cover header splitting, line ends, byte order marks,
 * encodings, byte offsets, block boundaries and binary data. The FileScan tests match the scan's
 * strains, offsets and errors against the reader, and check progress and stopping through a
 * WorkControl.
 */
#include "CopiedRecord.h"
#include "FastaReader.h"
#include "FastaText.h"
#include "FileScan.h"
#include "WorkControl.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Decoded name the rows expect for a header that is a lone ">" with nothing after it, or for the
// record made from text before the first header.
const QString noTag = QStringLiteral("Item with no tag");
// Decoded note the rows expect for a header with no blank in it, or for a headerless record. A
// header ending in " /" gives an empty note instead.
const QString noNote = QStringLiteral("Item with no Note");

using Record = CopiedRecord;

// Everything one pass of the read helper collects: the copied records, the status that ended the
// pass and the reader's error text at that point.
struct Reading
{
    QList<Record> records;
    // Overwritten by every call to next, so after a pass cut short by a limit it holds Record, not
    // End.
    FastaReader::Status status = FastaReader::Status::End;
    QString error;

    // These helpers decode through fastaText, so rows compare decoded strings rather than raw
    // bytes.
    QStringList names() const { return texts(&Record::name); }
    QStringList notes() const { return texts(&Record::note); }
    QStringList sequences() const { return texts(&Record::sequence); }
    // Raw byte offsets, one per record, in file order.
    QList<qint64> offsets() const
    {
        QList<qint64> list;
        for (const Record &record : records)
            list << record.offset;
        return list;
    }

private:
    // Takes a pointer to one QByteArray member of Record and decodes that member of each record,
    // so names, notes and sequences share one loop.
    QStringList texts(QByteArray Record::*field) const
    {
        QStringList list;
        for (const Record &record : records)
            list << fastaText(record.*field);
        return list;
    }
};

// True when every byte is below 0x80; an empty view counts as ASCII.
bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The stateless decoder keeps no partial character between calls, so a multibyte sequence cut off
// at the end of the view also counts as an error. The decoded text itself is unused.
bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// Reads records from offset on, at most limit of them (-1: to the end). Every record
// is checked against what the reader promises of any record: UTF-8 texts and an
// ASCII flag that tells the truth.
void read(const QString &path, Reading *reading, qint64 offset = 0, int limit = -1)
{
    // Starts at the given byte offset; reading from a record's offset must yield that record
    // first.
    FastaReader reader(path, offset);
    FastaRecord record;
    for (;;) {
        // Checked before next, so a limit of n asks the reader for exactly n records and no more.
        if (limit >= 0 && reading->records.size() == limit)
            return;
        reading->status = reader.next(&record);
        // Any status other than Record, such as End or Failed, ends the pass.
        if (reading->status != FastaReader::Status::Record)
            break;
        // Record texts must be UTF-8 whatever the file held, including Latin-1 headers and invalid
        // bytes. A failing check returns from this helper only, so callers test currentTestFailed.
        QVERIFY(isUtf8(record.name) && isUtf8(record.note) && isUtf8(record.sequence));
        QCOMPARE(record.asciiSequence, isAscii(record.sequence));
        // The same FastaRecord is handed to the next call, so a copy is what gets kept.
        reading->records << copied(record);
    }
    // Taken after the loop, so it holds the text that came with a Failed status.
    reading->error = reader.errorText();
    // Both ends are final.
    QCOMPARE(reader.next(&record), reading->status);
    // After End the reader must have consumed every byte, including trailing empty lines.
    if (reading->status == FastaReader::Status::End)
        QCOMPARE(reader.position(), reader.fileSize());
}

// Reading again at each record's offset gives the very same record, and reading on
// from there the records that follow it (at most `following` of them).
void verifyRandomAccess(const QString &path, const QList<Record> &records, int following = -1)
{
    // For each record i, compare it against a fresh read that starts at its offset.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const qsizetype rest = records.size() - i;
        // count includes the record itself. With 5 records and following 1, i = 1 gives rest 4 and
        // count 2. i = 3 gives rest 2 and count 2, so the last pair is read to the end.
        const qsizetype count = following < 0 ? rest : qMin(rest, qsizetype(following) + 1);
        Reading again;
        // A count that reaches the end reads without a limit, so the End status is seen; otherwise
        // the limit stops after count records.
        read(path, &again, records.at(i).offset, count == rest ? -1 : int(count));
        // A failed check inside read only leaves read, so stop here rather than compare partial
        // results.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(again.records.size(), count);
        for (qsizetype k = 0; k < count; ++k) {
            const Record &expected = records.at(i + k);
            const Record &actual = again.records.at(k);
            QCOMPARE(actual.name, expected.name);
            QCOMPARE(actual.note, expected.note);
            QCOMPARE(actual.sequence, expected.sequence);
            QCOMPARE(actual.ascii, expected.ascii);
            QCOMPARE(actual.offset, expected.offset);
        }
        // Only a read that ran to the end has a final status to check; a limited read stops at
        // Record.
        if (count == rest)
            QCOMPARE(again.status, FastaReader::Status::End);
    }
}

// A WorkControl that logs every progress call as a (done, total) pair and answers stopRequested
// from a flag the test sets before a scan starts.
class StopAtOnce : public WorkControl
{
public:
    void progress(qint64 done, qint64 total) override { reports << qMakePair(done, total); }
    bool stopRequested() const override { return stop; }

    bool stop = false;
    QList<QPair<qint64, qint64>> reports;
};

} // namespace

// Data-driven Qt test slots. Every file is written under a fresh name in the temporary directory,
// so no two rows share a file.
class TestFastaReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workedExample_data();
    void workedExample();
    void read_data();
    void read();
    void offsets_data();
    void offsets();
    void largeFile_data();
    void largeFile();
    void viewsOutliveReadingTheNextHeader_data();
    void viewsOutliveReadingTheNextHeader();
    void unreadableFile_data();
    void unreadableFile();
    void binaryDataFoundFromAnOffset();
    void fileScanReadsEveryRecord();
    void fileScanFailsAsTheReaderDoes();
    void fileScanStops();

private:
    QString writeFile(const QByteArray &content);
    void compareRecords(const QString &path, const QStringList &names, const QStringList &notes,
                        const QStringList &sequences);

    // Holds every written file and is removed with its contents when the test object goes away.
    QTemporaryDir m_dir;
    // Counter that gives each written file a distinct name: file1.fa, file2.fa and so on.
    int m_files = 0;
};

void TestFastaReader::initTestCase()
{
    // Every later writeFile call depends on this directory.
    QVERIFY(m_dir.isValid());
}

QString TestFastaReader::writeFile(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("file%1.fa").arg(++m_files));
    QFile file(path);
    // A failed open or a short write yields an empty path, which compareRecords rejects.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void TestFastaReader::compareRecords(const QString &path, const QStringList &names, const QStringList &notes,
                                     const QStringList &sequences)
{
    // An empty path means writeFile failed.
    QVERIFY(!path.isEmpty());
    Reading reading;
    ::read(path, &reading);
    if (QTest::currentTestFailed())
        return;
    // Well-formed inputs must read to End with no error text.
    QCOMPARE(reading.status, FastaReader::Status::End);
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.names(), names);
    QCOMPARE(reading.notes(), notes);
    QCOMPARE(reading.sequences(), sequences);
    // Every record must also be reachable again from its own offset.
    verifyRandomAccess(path, reading.records);
}

// The six-line example, read one line further in each row, and a seventh line
// with a blank but no " /", which no longer ends reading.
void TestFastaReader::workedExample_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("sequences");

    // With one line the header is ">A/strain1 /HA". The name stops before " /", the note follows
    // it, and there is no sequence line yet.
    QTest::newRow("named header") << 1 << QStringList{">A/strain1"} << QStringList{"HA"} << QStringList{""};
    QTest::newRow("sequence") << 2 << QStringList{">A/strain1"} << QStringList{"HA"} << QStringList{"MKNAT"};
    // Sequence lines are joined with no separator: MKNAT and SLKV give MKNATSLKV.
    QTest::newRow("sequence joined") << 3 << QStringList{">A/strain1"} << QStringList{"HA"}
                                     << QStringList{"MKNATSLKV"};
    // ">P2" has no blank, so the whole header is the name and the note is noNote.
    QTest::newRow("header without blank")
        << 4 << QStringList{">A/strain1", ">P2"} << QStringList{"HA", noNote} << QStringList{"MKNATSLKV", ""};
    QTest::newRow("its sequence") << 5 << QStringList{">A/strain1", ">P2"} << QStringList{"HA", noNote}
                                  << QStringList{"MKNATSLKV", "RNAS"};
    QTest::newRow("header on the last line")
        << 6 << QStringList{">A/strain1", ">P2", ">B/strain3"} << QStringList{"HA", noNote, "NA"}
        << QStringList{"MKNATSLKV", "RNAS", ""};
    // ">C x" has no " /", so it splits at its first blank: name ">C", note "x".
    QTest::newRow("blank but no slash")
        << 7 << QStringList{">A/strain1", ">P2", ">B/strain3", ">C"} << QStringList{"HA", noNote, "NA", "x"}
        << QStringList{"MKNATSLKV", "RNAS", "", ""};
}

void TestFastaReader::workedExample()
{
    QFETCH(int, lines);
    QFETCH(QStringList, names);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, sequences);

    const QByteArrayList file{">A/strain1 /HA", "MKNAT", "SLKV", ">P2", "RNAS", ">B/strain3 /NA", ">C x"};
    compareRecords(writeFile(file.mid(0, lines).join('\n') + '\n'), names, notes, sequences);
}

void TestFastaReader::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("sequences");

    // Used for rows that yield no records at all.
    const QStringList none;
    QTest::newRow("empty file") << QByteArray() << none << none << none;
    QTest::newRow("only empty and blank lines") << QByteArray("\n\r\n  \n\t\n") << none << none << none;
    // A byte order mark alone is skipped and leaves no record.
    QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF") << none << none << none;
    // The last header still makes a record without a line end, with an empty sequence.
    QTest::newRow("header on the last line, no line end")
        << QByteArray(">a /x\nMK\n>b /y") << QStringList{">a", ">b"} << QStringList{"x", "y"}
        << QStringList{"MK", ""};
    QTest::newRow("two headers in a row") << QByteArray(">a /x\n>b /y\nNAT\n") << QStringList{">a", ">b"}
                                          << QStringList{"x", "y"} << QStringList{"", "NAT"};
    // A header ending in " /" has an empty note, which differs from noNote.
    QTest::newRow("header ending in slash")
        << QByteArray(">a /\nMK\n") << QStringList{">a"} << QStringList{""} << QStringList{"MK"};
    QTest::newRow("no name before slash")
        << QByteArray("> /HA\nMK\n") << QStringList{">"} << QStringList{"HA"} << QStringList{"MK"};
    // The name ends at the first " /". In ">A/x 1  /HA  " that is the second of the two blanks, so
    // one blank stays in the name and the trailing blanks stay in the note.
    QTest::newRow("blanks before slash stay in the name")
        << QByteArray(">A/x 1  /HA  \nMK\n") << QStringList{">A/x 1 "} << QStringList{"HA  "}
        << QStringList{"MK"};
    QTest::newRow("further slashes stay in the note")
        << QByteArray(">a /b /c\nMK\n>d\nNA\n") << QStringList{">a", ">d"} << QStringList{"b /c", noNote}
        << QStringList{"MK", "NA"};
    // A slash with no blank before it does not split the header.
    QTest::newRow("slash before the first blank")
        << QByteArray(">a/b c /d\nMK\n") << QStringList{">a/b c"} << QStringList{"d"} << QStringList{"MK"};
    // Without " /" the split is at the first blank, so everything after the accession is the note.
    QTest::newRow("database style headers")
        << QByteArray(">CY121680.1 Influenza A virus (A/Boston/DOA2107/2012(H3N2)) HA\nMKT\n"
                      ">XFH20517.1 |hemagglutinin [Influenza A virus]|USA|2024-04-29\nNAS\n")
        << QStringList{">CY121680.1", ">XFH20517.1"}
        << QStringList{"Influenza A virus (A/Boston/DOA2107/2012(H3N2)) HA",
                       "|hemagglutinin [Influenza A virus]|USA|2024-04-29"}
        << QStringList{"MKT", "NAS"};
    QTest::newRow("header without blank is the name")
        << QByteArray(">A/Brisbane/10/2007|EPI_ISL_1\nMKNATS\n>NSTA\nKR\n")
        << QStringList{">A/Brisbane/10/2007|EPI_ISL_1", ">NSTA"} << QStringList{noNote, noNote}
        << QStringList{"MKNATS", "KR"};
    // A lone ">" gives noTag and noNote. Two of them give two records, the last with an empty
    // sequence.
    QTest::newRow("bare header") << QByteArray(">\nMK\n>\n") << QStringList{noTag, noTag}
                                 << QStringList{noNote, noNote} << QStringList{"MK", ""};
    // A blank after ">" makes the name ">" and the note empty, unlike a lone ">".
    QTest::newRow("bare header with a blank")
        << QByteArray("> \nMK\n") << QStringList{">"} << QStringList{""} << QStringList{"MK"};
    // The empty CR LF line between MKNA and >b adds nothing to the sequence.
    QTest::newRow("CR LF line ends") << QByteArray(">a /x\r\nMK\r\nNA\r\n\r\n>b\r\nST\r\n")
                                     << QStringList{">a", ">b"} << QStringList{"x", noNote}
                                     << QStringList{"MKNA", "ST"};
    // A lone CR, a CR LF pair and a CR followed by CR LF all end lines; none of their bytes
    // reaches the sequence.
    QTest::newRow("a lone carriage return ends a line")
        << QByteArray(">a\nMK\rNA\r\r\n") << QStringList{">a"} << QStringList{noNote} << QStringList{"MKNA"};
    QTest::newRow("carriage returns only") << QByteArray(">a /x\rMK\rNA\r\r>b\rST") << QStringList{">a", ">b"}
                                           << QStringList{"x", noNote} << QStringList{"MKNA", "ST"};
    QTest::newRow("empty lines add nothing") << QByteArray(">a\n\nMK\n\n\nNA\n\n") << QStringList{">a"}
                                             << QStringList{noNote} << QStringList{"MKNA"};
    // Sequence bytes are kept as they are, including blanks, tabs, digits and punctuation; only
    // line ends are dropped.
    QTest::newRow("every character of a sequence line kept")
        << QByteArray(">a\nmk NA T\n12*-\t.\n") << QStringList{">a"} << QStringList{noNote}
        << QStringList{"mk NA T12*-\t."};
    // Text before any header becomes a first record with noTag and noNote.
    QTest::newRow("text before the first header")
        << QByteArray("MKNATS\nKR\n>a /x\nNAS\n") << QStringList{noTag, ">a"} << QStringList{noNote, "x"}
        << QStringList{"MKNATSKR", "NAS"};
    QTest::newRow("text only") << QByteArray("MKNATSK\n") << QStringList{noTag} << QStringList{noNote}
                               << QStringList{"MKNATSK"};
    // Blank lines before the first header make no record; compare the next row.
    QTest::newRow("blank lines before the first header")
        << QByteArray("\n  \r\n\n>a\nMK\n") << QStringList{">a"} << QStringList{noNote} << QStringList{"MK"};
    // Blank lines are sequence lines like any other once there is text.
    QTest::newRow("blank line before leading text")
        << QByteArray("  \nMK\n>a\nNA\n") << QStringList{noTag, ">a"} << QStringList{noNote, noNote}
        << QStringList{"  MK", "NA"};
    // Only a ">" at the very start of a line begins a header; " >b", with a blank before it, is
    // sequence text.
    QTest::newRow("greater-than inside a sequence line")
        << QByteArray(">a\nMK>NA\n >b\n>c\nST\n") << QStringList{">a", ">c"} << QStringList{noNote, noNote}
        << QStringList{"MK>NA >b", "ST"};
    // The mark is skipped only at the start of the file.
    QTest::newRow("byte order mark before the first header")
        << QByteArray("\xEF\xBB\xBF>a /x\nMK\n>b\nST\n") << QStringList{">a", ">b"}
        << QStringList{"x", noNote} << QStringList{"MK", "ST"};
    QTest::newRow("byte order mark before leading text")
        << QByteArray("\xEF\xBB\xBFMK\n>a\nNA\n") << QStringList{noTag, ">a"} << QStringList{noNote, noNote}
        << QStringList{"MK", "NA"};
    // Found by fuzzing: a byte order mark that begins a note was dropped.
    QTest::newRow("byte order mark inside a header is kept")
        << QByteArray(">A/strain1 /\xEF\xBB\xBFHA\n>b \xEF\xBB\xBF"
                      "c\nKNATR\n")
        << QStringList{">A/strain1", ">b"}
        << QStringList{QStringLiteral("\uFEFFHA"), QStringLiteral("\uFEFFc")} << QStringList{"", "KNATR"};
    QTest::newRow("UTF-8 text") << QByteArray(">S\xC3\xA3o Paulo /h\xC3\xA9\nM\xC3\xA9K\n")
                                << QStringList{QString::fromUtf8(">S\xC3\xA3o Paulo")}
                                << QStringList{QString::fromUtf8("h\xC3\xA9")}
                                << QStringList{QString::fromUtf8("M\xC3\xA9K")};
    // Each invalid sequence, including one truncated at a line end, becomes one U+FFFD.
    QTest::newRow("invalid UTF-8 in a sequence becomes a replacement character")
        << QByteArray(">a\nM\xFFK\nN\xC3\n") << QStringList{">a"} << QStringList{noNote}
        << QStringList{QStringLiteral("M\uFFFDKN\uFFFD")};
    // Each line is decoded on its own: a character cut by a line end is two errors.
    QTest::newRow("character split over two lines")
        << QByteArray(">a\nK\xC3\n\xA9R\n") << QStringList{">a"} << QStringList{noNote}
        << QStringList{QStringLiteral("K\uFFFD\uFFFDR")};
    // A header that is not UTF-8 is Latin-1: every byte stays a letter.
    QTest::newRow("Latin-1 header") << QByteArray(">Caf\xE9 /S\xE3o Paulo\xFF\nNAS\n")
                                    << QStringList{QStringLiteral(">Caf\u00E9")}
                                    << QStringList{QStringLiteral("S\u00E3o Paulo\u00FF")}
                                    << QStringList{"NAS"};
    // Name and note are decoded apart: a UTF-8 name keeps its letters beside a
    // Latin-1 note.
    QTest::newRow("UTF-8 name, Latin-1 note")
        << QByteArray(">Caf\xC3\xA9 /S\xE3o\nNAS\n") << QStringList{QStringLiteral(">Caf\u00E9")}
        << QStringList{QStringLiteral("S\u00E3o")} << QStringList{"NAS"};
    // A header that decodes as UTF-8 keeps its multibyte letters.
    QTest::newRow("UTF-8 header") << QByteArray(">Caf\xC3\xA9 /\xE5\x8C\x97\xE4\xBA\xAC\nNAS\n")
                                  << QStringList{QStringLiteral(">Caf\u00E9")}
                                  << QStringList{QStringLiteral("\u5317\u4EAC")} << QStringList{"NAS"};
}

void TestFastaReader::read()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, sequences);

    compareRecords(writeFile(content), names, notes, sequences);
}

// A record begins at the byte of its ">", or at 0 for text before the first header.
void TestFastaReader::offsets_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<qint64>>("offsets");

    // ">a /x\n" is 6 bytes and "MK\n" is 3, so >b starts at 9.
    QTest::newRow("LF") << QByteArray(">a /x\nMK\n>b\nNA\n") << QList<qint64>{0, 9};
    // CR LF lines of 7, 4 and 2 bytes put >b at 13.
    QTest::newRow("CR LF") << QByteArray(">a /x\r\nMK\r\n\r\n>b\r\nNA\r\n") << QList<qint64>{0, 13};
    // ">a\r", "MK\r" and the empty "\r" line take 7 bytes; ">b\r" adds 3 more, putting >c at 10.
    QTest::newRow("CR only") << QByteArray(">a\rMK\r\r>b\r>c") << QList<qint64>{0, 7, 10};
    // Offsets count the three mark bytes: >a is at 3, and 3 + 3 + 3 puts >b at 9.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF>a\nMK\n>b\n") << QList<qint64>{3, 9};
    // The leading lines "\n", " \n" and "\r\n" take 5 bytes and make no record.
    QTest::newRow("blank lines first") << QByteArray("\n \n\r\n>a\nMK\n") << QList<qint64>{5};
    // Leading text begins its record at 0 even though the first byte is a line feed.
    QTest::newRow("leading text") << QByteArray("\nMK\n>a\nNA\n>b\n") << QList<qint64>{0, 4, 10};
    QTest::newRow("byte order mark and leading text")
        << QByteArray("\xEF\xBB\xBFMK\n>a\n") << QList<qint64>{0, 6};
    QTest::newRow("header without line end") << QByteArray(">a\nMK\n>b") << QList<qint64>{0, 6};
    // Offsets count bytes, not characters: ">\xC3\xA9 /\xE9\n" is 7 bytes and "M\xC3\xA9K\n" is 5,
    // which sums to 12.
    QTest::newRow("non-ASCII text before")
        << QByteArray(">\xC3\xA9 /\xE9\nM\xC3\xA9K\n>b\n") << QList<qint64>{0, 12};
}

void TestFastaReader::offsets()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<qint64>, offsets);

    const QString path = writeFile(content);
    Reading reading;
    ::read(path, &reading);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(reading.offsets(), offsets);
    // Offset 0 is skipped because a record made from leading text starts there without a '>'.
    for (qint64 offset : offsets) {
        if (offset > 0)
            QCOMPARE(content.at(offset), '>');
    }
    verifyRandomAccess(path, reading.records);
}

// Files far larger than the reader's block, with lines of every length (a sequence
// line and a header longer than a block) so that lines, and a carriage return and
// its line feed, are cut by block ends.
void TestFastaReader::largeFile_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void TestFastaReader::largeFile()
{
    QFETCH(QByteArray, lineEnd);

    // A fixed seed makes the file the same on every run.
    QRandomGenerator random(99);
    QByteArray content;
    QStringList names;
    QStringList notes;
    QStringList sequences;
    QList<qint64> offsets;
    // Forty items, each with a header and from 0 to 199 sequence lines.
    for (int item = 0; item < 40; ++item) {
        const QByteArray name = ">item" + QByteArray::number(item);
        // Item 12's note alone is 400000 bytes, a header longer than a block.
        const QByteArray note = item == 12 ? QByteArray(400000, 'n') : QByteArray("n");
        // Each record's expected offset is the byte where its header starts.
        offsets << content.size();
        content += name + " /" + note + lineEnd;
        names << QString::fromLatin1(name);
        notes << QString::fromLatin1(note);
        QByteArray sequence;
        // Item 7 has a single 700000-byte line. Other items may draw zero lines and so get an
        // empty sequence.
        const int lines = item == 7 ? 1 : int(random.bounded(200));
        for (int line = 0; line < lines; ++line) {
            const int length = item == 7 ? 700000 : 1 + int(random.bounded(300));
            QByteArray text(length, 'A');
            for (char &c : text)
                c = "NSTPKRAG"[random.bounded(8)];
            content += text + lineEnd;
            sequence += text;
        }
        sequences << QString::fromLatin1(sequence);
    }
    // Keeps the file above 1 MiB, well beyond the reader's block.
    QVERIFY(content.size() > (1 << 20));

    const QString path = writeFile(content);
    Reading reading;
    ::read(path, &reading);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(reading.status, FastaReader::Status::End);
    QCOMPARE(reading.names(), names);
    QCOMPARE(reading.notes(), notes);
    QVERIFY(reading.sequences() == sequences);
    QCOMPARE(reading.offsets(), offsets);
    // following 1 re-reads only each record and the next one, rather than up to all 40 from every
    // offset.
    verifyRandomAccess(path, reading.records, 1);
}

// The record handed out has been read to the next header, which may have made the
// reader refill and move its block: its views must not point into that block. The
// next header begins at distances around the block sizes the reader may use.
void TestFastaReader::viewsOutliveReadingTheNextHeader_data()
{
    QTest::addColumn<int>("headerAt");
    // Block sizes from 64 KiB to 1 MiB, each with shifts from -3 to +2, giving row names such as
    // "65536-3".
    for (int block : {1 << 16, 1 << 18, 1 << 19, 1 << 20}) {
        for (int shift : {-3, -1, 0, 1, 2})
            QTest::addRow("%d%+d", block, shift) << block + shift;
    }
}

void TestFastaReader::viewsOutliveReadingTheNextHeader()
{
    QFETCH(int, headerAt);

    const QByteArray firstHeader = ">first /note";
    // Sized so the second header starts exactly at headerAt: 12 header bytes, a line feed, the
    // sequence and another line feed. For example, headerAt 65536 gives 65522 sequence bytes.
    QByteArray sequence(headerAt - firstHeader.size() - 2, 'A');
    // Every seventh byte cycles through five letters, so the sequence is not uniform and a view
    // onto the wrong bytes would compare unequal.
    for (qsizetype i = 0; i < sequence.size(); i += 7)
        sequence[i] = "NKRST"[(i / 7) % 5];
    const QByteArray secondHeader = ">second /" + QByteArray(1000, 'x');
    const QByteArray content = firstHeader + '\n' + sequence + '\n' + secondHeader + "\nNATK\n";
    // Checks the length arithmetic above before any reading.
    QCOMPARE(content.indexOf(secondHeader), qsizetype(headerAt));

    FastaReader reader(writeFile(content));
    FastaRecord first;
    QCOMPARE(reader.next(&first), FastaReader::Status::Record);
    // first is checked only after next has returned it, and by then the reader has taken in the
    // second header.
    QVERIFY(first.name == QByteArrayView(">first"));
    QVERIFY(first.note == QByteArrayView("note"));
    QVERIFY(first.sequence == QByteArrayView(sequence));
    QCOMPARE(first.offset, 0);

    FastaRecord second;
    QCOMPARE(reader.next(&second), FastaReader::Status::Record);
    QVERIFY(second.name == QByteArrayView(">second"));
    // ">second /" is 9 bytes, so the note is the 1000 x's.
    QVERIFY(second.note == QByteArrayView(secondHeader).sliced(9));
    QVERIFY(second.sequence == QByteArrayView("NATK"));
    QCOMPARE(second.offset, qint64(headerAt));
}

void TestFastaReader::unreadableFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    // Error texts are matched with contains, so the system's message only has to include these
    // words.
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.fa")) << "No such file or directory";
    QTest::newRow("folder") << m_dir.path() << "Is a directory";
    // Binary data is refused as a whole, also when it begins like a FASTA file and
    // the NUL byte lies beyond the reader's first block.
    QByteArray fastaThenBinary = ">a /x\n" + QByteArray(300000, 'A') + "\n>b\n";
    // Appended with an explicit length of 5 so the NUL byte is kept; a plain C string would end at
    // it.
    fastaThenBinary += QByteArray("NA\0S\n", 5);
    QTest::newRow("NUL byte after many lines")
        << writeFile(fastaThenBinary)
        << QStringLiteral("The file holds binary data (a NUL byte at byte %1), not FASTA text.")
               .arg(fastaThenBinary.indexOf('\0') + 1);
    // The first NUL is at index 8 of these bytes, so it is reported as byte 9.
    QTest::newRow("picture renamed .fa")
        << writeFile(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16))
        << "The file holds binary data (a NUL byte at byte 9), not FASTA text.";
    QTest::newRow("NUL byte first") << writeFile(QByteArray("\0>a\nNAT\n", 8))
                                    << "The file holds binary data (a NUL byte at byte 1), not FASTA text.";
    QTest::newRow("NUL byte last") << writeFile(QByteArray(">a\nNAT\n\0", 8))
                                   << "The file holds binary data (a NUL byte at byte 8), not FASTA text.";
}

void TestFastaReader::unreadableFile()
{
    QFETCH(QString, path);
    QFETCH(QString, error);

    Reading reading;
    ::read(path, &reading);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(reading.status, FastaReader::Status::Failed);
    // Prints the actual error when it lacks the expected words.
    QVERIFY2(reading.error.contains(error), qPrintable(reading.error));
    // A reader of a file that cannot be opened fails before any record.
    if (!QFileInfo(path).isFile())
        QCOMPARE(reading.records.size(), 0);
}

// Reading at an offset finds the binary data there and tells its place in the file.
void TestFastaReader::binaryDataFoundFromAnOffset()
{
    // Offset 9 is where ">b" starts (3 + 6 bytes). The NUL at index 14 is reported as byte 15,
    // counted from the start of the file, not from the offset.
    const QByteArray content = QByteArray(">a\nMKNAT\n>b\nKR\0T\n", 18);
    const QString path = writeFile(content);
    FastaReader reader(path, 9);
    FastaRecord record;
    QCOMPARE(reader.next(&record), FastaReader::Status::Failed);
    QCOMPARE(reader.errorText(),
             QStringLiteral("The file holds binary data (a NUL byte at byte 15), not FASTA text."));
}

// FileScan reads each record once into the hit set: one strain per record, in file
// order, with the records' offsets for reading them again.
void TestFastaReader::fileScanReadsEveryRecord()
{
    // Holds leading text after a mark, a CR LF record, a record with a Latin-1 name and a UTF-8 é
    // in its sequence, and a second ">a".
    const QByteArray content = "\xEF\xBB\xBFMKRNATSLKV\n>a /x\r\nKNNSTAKNATR\r\n>Caf\xE9\nRNASTQK\xC3\xA9"
                               "KANGTLRE\n>a\nMNATKE\n";
    const QString path = writeFile(content);
    Reading reading;
    ::read(path, &reading);
    if (QTest::currentTestFailed())
        return;
    // The reader's own pass supplies the offsets and names the scan must match.
    QCOMPARE(reading.records.size(), 4);

    StopAtOnce control;
    // The last argument asks for offsets, and the control receives the progress reports.
    const FileScan scan = FileScan::run(path, ScanRules(), &control, true);
    QCOMPARE(scan.status, FileScan::Status::Done);
    QCOMPARE(scan.error, QString());
    QVERIFY(scan.hits && scan.offsets);
    QCOMPARE(scan.hits->strainCount(), 4);
    QCOMPARE(scan.offsets->size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE((*scan.offsets)[i], reading.records.at(i).offset);
        const std::string_view name = scan.hits->name(i);
        // name(i) is a std::string_view; it is wrapped as bytes to compare with the record's raw
        // name.
        QCOMPARE(QByteArray(name.data(), qsizetype(name.size())), reading.records.at(i).name);
    }
    // The two strains named ">a" share one name.
    QCOMPARE(scan.hits->names().size(), 3);
    QCOMPARE(scan.hits->nameId(1), scan.hits->nameId(3));
    // Hits of each strain in turn: 1 + 3 + 2 + 0; "é" is one position.
    QCOMPARE(scan.hits->firstHit(1), 1);
    QCOMPARE(scan.hits->firstHit(2), 4);
    QCOMPARE(scan.hits->firstHit(3), 6);
    QCOMPARE(scan.hits->hitCount(), 6);
    // Index 5 lies in the range from 4 up to 6, so the last hit belongs to strain 2, whose
    // sequence is RNASTQKéKANGTLRE.
    const HitSet::Hit &last = scan.hits->hit(5);
    // Counting é as one position puts the N of NGT at 10: R0 N1 A2 S3 T4 Q5 K6 é7 K8 A9 N10.
    QCOMPARE(last.tagPos, 10);
    QCOMPARE(last.prefixPos, 8);
    QCOMPARE(last.suffixPos, 14);
    QByteArray scratch;
    // tag() is given a scratch buffer and returns a view, which is turned into bytes here.
    QCOMPARE(scan.hits->tag(last, &scratch).toByteArray(), QByteArray("NGT"));

    // Progress counts bytes, from nothing to the whole file.
    QVERIFY(!control.reports.isEmpty());
    QCOMPARE(control.reports.first(), qMakePair(qint64(0), qint64(content.size())));
    QCOMPARE(control.reports.last(), qMakePair(qint64(content.size()), qint64(content.size())));
    // The done counts never go back.
    for (qsizetype i = 1; i < control.reports.size(); ++i)
        QVERIFY(control.reports.at(i).first >= control.reports.at(i - 1).first);

    // With no control and no offsets requested, the same hits are found and no offset list is
    // made.
    const FileScan withoutOffsets = FileScan::run(path, ScanRules(), nullptr, false);
    QCOMPARE(withoutOffsets.status, FileScan::Status::Done);
    QVERIFY(!withoutOffsets.offsets);
    QCOMPARE(withoutOffsets.hits->hitCount(), 6);
}

void TestFastaReader::fileScanFailsAsTheReaderDoes()
{
    // Records before the binary data are read, and then let go.
    const QByteArray content =
        ">a\nKRNATSLKV\n>c\nNA\n" + QByteArray(1 << 19, 'A') + "\n>b\nNA" + QByteArray(1, '\0');
    // The 512 KiB of A's puts the NUL beyond the reader's first block.
    const QString path = writeFile(content);
    // The same checks run for a binary file, a missing file and a directory.
    for (const QString &file : {path, m_dir.filePath(QStringLiteral("missing.fa")), m_dir.path()}) {
        Reading reading;
        ::read(file, &reading);
        if (QTest::currentTestFailed())
            return;
        const FileScan scan = FileScan::run(file, ScanRules(), nullptr, true);
        QCOMPARE(scan.status, FileScan::Status::Failed);
        // The scan reports exactly the reader's error text.
        QCOMPARE(scan.error, reading.error);
        QVERIFY(!scan.error.isEmpty());
        // hits exists but is empty, and no offsets come back even though they were requested.
        QVERIFY(scan.hits);
        QCOMPARE(scan.hits->strainCount(), 0);
        QCOMPARE(scan.hits->hitCount(), 0);
        QVERIFY(!scan.offsets);
    }
}

void TestFastaReader::fileScanStops()
{
    const QString path = writeFile(">a\nKRNATSLKV\n>b\nKRNATSLKV\n");
    StopAtOnce control;
    // Set before the run, so the very first stop check already asks to stop.
    control.stop = true;
    const FileScan scan = FileScan::run(path, ScanRules(), &control, false);
    QCOMPARE(scan.status, FileScan::Status::Stopped);
    // It stopped before reading the whole file.
    QVERIFY(scan.hits->strainCount() < 2);
}

// Runs the test slots without a GUI application object.
QTEST_GUILESS_MAIN(TestFastaReader)
#include "tst_fastareader.moc"
