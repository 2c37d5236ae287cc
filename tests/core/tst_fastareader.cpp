#include "DataProcess.h"
#include "SequenceItem.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString noTag = QStringLiteral("Item with no tag");
const QString noNote = QStringLiteral("Item with no Note");

struct ReadItems
{
    QStringList names;
    QStringList notes;
    QStringList sequences;
};

ReadItems readItems(const DataProcess &data)
{
    ReadItems read;
    for (int i = 0; i < data.itemCount(); ++i) {
        read.names << data.itemName(i);
        read.notes << data.itemNote(i);
        read.sequences << data.itemSequence(i);
    }
    return read;
}

} // namespace

class TestFastaReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void workedExample_data();
    void workedExample();
    void read_data();
    void read();
    void largeFile_data();
    void largeFile();
    void unreadableFile_data();
    void unreadableFile();
    void createItemBuildsANewItemEveryCall();

private:
    QString writeFile(const QByteArray &content);
    void compareItems(const QString &path, const QStringList &names, const QStringList &notes,
                      const QStringList &sequences);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestFastaReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestFastaReader::writeFile(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("file%1.fa").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void TestFastaReader::compareItems(const QString &path, const QStringList &names, const QStringList &notes,
                                   const QStringList &sequences)
{
    QVERIFY(!path.isEmpty());
    const DataProcess data(path);
    QCOMPARE(data.readError(), QString());
    const ReadItems read = readItems(data);
    QCOMPARE(read.names, names);
    QCOMPARE(read.notes, notes);
    QCOMPARE(read.sequences, sequences);
}

// The six-line example, read one line further in each row, and a seventh line
// with a blank but no " /", which no longer ends reading.
void TestFastaReader::workedExample_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("sequences");

    QTest::newRow("named header") << 1 << QStringList{">A/strain1"} << QStringList{"HA"} << QStringList{""};
    QTest::newRow("sequence") << 2 << QStringList{">A/strain1"} << QStringList{"HA"} << QStringList{"MKNAT"};
    QTest::newRow("sequence joined") << 3 << QStringList{">A/strain1"} << QStringList{"HA"}
                                     << QStringList{"MKNATSLKV"};
    QTest::newRow("header without blank")
        << 4 << QStringList{">A/strain1", ">P2"} << QStringList{"HA", noNote} << QStringList{"MKNATSLKV", ""};
    QTest::newRow("its sequence") << 5 << QStringList{">A/strain1", ">P2"} << QStringList{"HA", noNote}
                                  << QStringList{"MKNATSLKV", "RNAS"};
    QTest::newRow("header on the last line")
        << 6 << QStringList{">A/strain1", ">P2", ">B/strain3"} << QStringList{"HA", noNote, "NA"}
        << QStringList{"MKNATSLKV", "RNAS", ""};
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
    compareItems(writeFile(file.mid(0, lines).join('\n') + '\n'), names, notes, sequences);
}

void TestFastaReader::read_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("sequences");

    const QStringList none;
    QTest::newRow("empty file") << QByteArray() << none << none << none;
    QTest::newRow("only empty and blank lines") << QByteArray("\n\r\n  \n\t\n") << none << none << none;
    QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF") << none << none << none;
    QTest::newRow("header on the last line, no line end")
        << QByteArray(">a /x\nMK\n>b /y") << QStringList{">a", ">b"} << QStringList{"x", "y"}
        << QStringList{"MK", ""};
    QTest::newRow("two headers in a row") << QByteArray(">a /x\n>b /y\nNAT\n") << QStringList{">a", ">b"}
                                          << QStringList{"x", "y"} << QStringList{"", "NAT"};
    QTest::newRow("header ending in slash")
        << QByteArray(">a /\nMK\n") << QStringList{">a"} << QStringList{""} << QStringList{"MK"};
    QTest::newRow("no name before slash")
        << QByteArray("> /HA\nMK\n") << QStringList{">"} << QStringList{"HA"} << QStringList{"MK"};
    QTest::newRow("blanks before slash stay in the name")
        << QByteArray(">A/x 1  /HA  \nMK\n") << QStringList{">A/x 1 "} << QStringList{"HA  "}
        << QStringList{"MK"};
    QTest::newRow("further slashes stay in the note")
        << QByteArray(">a /b /c\nMK\n>d\nNA\n") << QStringList{">a", ">d"} << QStringList{"b /c", noNote}
        << QStringList{"MK", "NA"};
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
    QTest::newRow("bare header") << QByteArray(">\nMK\n>\n") << QStringList{noTag, noTag}
                                 << QStringList{noNote, noNote} << QStringList{"MK", ""};
    QTest::newRow("CR LF line ends") << QByteArray(">a /x\r\nMK\r\nNA\r\n\r\n>b\r\nST\r\n")
                                     << QStringList{">a", ">b"} << QStringList{"x", noNote}
                                     << QStringList{"MKNA", "ST"};
    QTest::newRow("a lone carriage return ends a line")
        << QByteArray(">a\nMK\rNA\r\r\n") << QStringList{">a"} << QStringList{noNote}
        << QStringList{"MKNA"};
    QTest::newRow("carriage returns only") << QByteArray(">a /x\rMK\rNA\r\r>b\rST")
                                           << QStringList{">a", ">b"} << QStringList{"x", noNote}
                                           << QStringList{"MKNA", "ST"};
    QTest::newRow("empty lines add nothing") << QByteArray(">a\n\nMK\n\n\nNA\n\n") << QStringList{">a"}
                                             << QStringList{noNote} << QStringList{"MKNA"};
    QTest::newRow("every character of a sequence line kept")
        << QByteArray(">a\nmk NA T\n12*-\t.\n") << QStringList{">a"} << QStringList{noNote}
        << QStringList{"mk NA T12*-\t."};
    QTest::newRow("text before the first header")
        << QByteArray("MKNATS\nKR\n>a /x\nNAS\n") << QStringList{noTag, ">a"} << QStringList{noNote, "x"}
        << QStringList{"MKNATSKR", "NAS"};
    QTest::newRow("text only") << QByteArray("MKNATSK\n") << QStringList{noTag} << QStringList{noNote}
                               << QStringList{"MKNATSK"};
    QTest::newRow("blank lines before the first header")
        << QByteArray("\n  \r\n\n>a\nMK\n") << QStringList{">a"} << QStringList{noNote} << QStringList{"MK"};
    QTest::newRow("greater-than inside a sequence line")
        << QByteArray(">a\nMK>NA\n >b\n>c\nST\n") << QStringList{">a", ">c"} << QStringList{noNote, noNote}
        << QStringList{"MK>NA >b", "ST"};
    QTest::newRow("byte order mark before the first header")
        << QByteArray("\xEF\xBB\xBF>a /x\nMK\n") << QStringList{">a"} << QStringList{"x"}
        << QStringList{"MK"};
    // Found by fuzzing: a byte order mark that begins a note was dropped.
    QTest::newRow("byte order mark inside a header is kept")
        << QByteArray(">A/strain1 /\xEF\xBB\xBFHA\n>b \xEF\xBB\xBF" "c\nKNATR\n")
        << QStringList{">A/strain1", ">b"} << QStringList{QStringLiteral("\uFEFFHA"), QStringLiteral("\uFEFFc")}
        << QStringList{"", "KNATR"};
    QTest::newRow("UTF-8 text") << QByteArray(">S\xC3\xA3o Paulo /h\xC3\xA9\nM\xC3\xA9K\n")
                                << QStringList{QString::fromUtf8(">S\xC3\xA3o Paulo")}
                                << QStringList{QString::fromUtf8("h\xC3\xA9")}
                                << QStringList{QString::fromUtf8("M\xC3\xA9K")};
    QTest::newRow("invalid UTF-8 in a sequence becomes a replacement character")
        << QByteArray(">a\nM\xFFK\nN\xC3\n") << QStringList{">a"} << QStringList{noNote}
        << QStringList{QStringLiteral("M\uFFFDKN\uFFFD")};
    // A header that is not UTF-8 is Latin-1: every byte stays a letter.
    QTest::newRow("Latin-1 header") << QByteArray(">Caf\xE9 /S\xE3o Paulo\xFF\nNAS\n")
                                    << QStringList{QStringLiteral(">Caf\u00E9")}
                                    << QStringList{QStringLiteral("S\u00E3o Paulo\u00FF")} << QStringList{"NAS"};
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

    compareItems(writeFile(content), names, notes, sequences);
}

// Files far larger than the reader's block, with lines of every length (one longer
// than a block) so that lines, and a carriage return and its line feed, are cut
// by block ends.
void TestFastaReader::largeFile_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
}

void TestFastaReader::largeFile()
{
    QFETCH(QByteArray, lineEnd);

    QRandomGenerator random(99);
    QByteArray content;
    QStringList names;
    QStringList sequences;
    for (int item = 0; item < 40; ++item) {
        const QByteArray name = ">item" + QByteArray::number(item);
        content += name + " /n" + lineEnd;
        names << QString::fromLatin1(name);
        QByteArray sequence;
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
    QVERIFY(content.size() > (1 << 20));

    const DataProcess data(writeFile(content));
    const ReadItems read = readItems(data);
    QCOMPARE(read.names, names);
    QCOMPARE(read.notes, QStringList(names.size(), QStringLiteral("n")));
    QVERIFY(read.sequences == sequences);
}

void TestFastaReader::unreadableFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << m_dir.filePath(QStringLiteral("missing.fa")) << "No such file or directory";
    QTest::newRow("folder") << m_dir.path() << "Is a directory";
    // Binary data is refused as a whole, also when it begins like a FASTA file and
    // the NUL byte lies beyond the reader's first block.
    QByteArray fastaThenBinary = ">a /x\n" + QByteArray(300000, 'A') + "\n>b\n";
    fastaThenBinary += QByteArray("NA\0S\n", 5);
    QTest::newRow("NUL byte after many lines")
        << writeFile(fastaThenBinary) << QStringLiteral("a NUL byte at byte %1").arg(fastaThenBinary.indexOf('\0') + 1);
    QTest::newRow("picture renamed .fa")
        << writeFile(QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)) << "a NUL byte at byte 9";
}

void TestFastaReader::unreadableFile()
{
    QFETCH(QString, path);
    QFETCH(QString, error);
    const DataProcess data(path);
    QCOMPARE(data.itemCount(), 0);
    QVERIFY2(data.readError().contains(error), qPrintable(data.readError()));
}

void TestFastaReader::createItemBuildsANewItemEveryCall()
{
    DataProcess data(writeFile(">a /x\nMKRNATSLKV\n>b /y\nRKNASTK\n"));
    QCOMPARE(data.itemCount(), 2);

    SequenceItem *first = data.createItem(1);
    SequenceItem *again = data.createItem(1);
    QVERIFY(first != again);
    for (const SequenceItem *item : {first, again}) {
        QCOMPARE(item->name(), QStringLiteral(">b"));
        QCOMPARE(item->note(), QStringLiteral("y"));
        QCOMPARE(item->sequence(), QStringLiteral("RKNASTK"));
        QCOMPARE(item->hits().size(), 1);
    }
    // A released item is gone; the other stays valid until the process ends.
    data.releaseItem(first);
    data.releaseItem(first);
    QCOMPARE(again->hits().size(), 1);
    QCOMPARE(data.createItem(0)->sequence(), QStringLiteral("MKRNATSLKV"));
}

QTEST_GUILESS_MAIN(TestFastaReader)
#include "tst_fastareader.moc"
