// Broken and hostile FASTA files opened through the real main window: each gives
// either the "File Format Error" box with its reason, or the sound result, in which
// the stored rows equal the hits and the views show every text as written.

#include "FastaReader.h"
#include "FastaText.h"
#include "ResultTableModel.h"
#include "StrainListModel.h"

#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "SequonReference.h"

#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>

#include <unistd.h>

namespace {

// Every row of tempTable in id order, as the hit fields that were stored.
QStringList storedHitFields()
{
    // Runs on the default database connection; the columns are in the same order that
    // expectedHitFields builds, so the two lists compare row for row.
    QStringList rows;
    QSqlQuery query(
        QStringLiteral("SELECT upperItemName, indexNo, prefixPos, suffixPos, tag, tagPos, truncation "
                       "FROM tempTable ORDER BY id"));
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < 7; ++c)
            values << query.value(c).toString();
        // Fields are joined with a control character rather than a tab or comma, so names holding
        // tabs or commas cannot make two different rows look alike.
        rows << values.join(QLatin1Char('\x1F'));
    }
    return rows;
}

// The hit fields of every item of the file: its records as read, their hits by
// the plain restatement of the rules.
QStringList expectedHitFields(const QString &path)
{
    // Reads the file again apart from the window and restates its hits by the plain rules; reading
    // stops at the first status that is not a record. Rows come in file order and then hit order,
    // which must match the id order of the stored table.
    QStringList rows;
    FastaReader reader(path);
    FastaRecord record;
    while (reader.next(&record) == FastaReader::Status::Record) {
        const QString name = fastaText(record.name);
        for (const SequonReference::Hit &hit : SequonReference::hits(fastaText(record.sequence))) {
            rows << QStringList{name,
                                QString::number(hit.indexNo),
                                QString::number(hit.prefixPos),
                                QString::number(hit.suffixPos),
                                hit.tag,
                                QString::number(hit.tagPos),
                                hit.truncation}
                        .join(QLatin1Char('\x1F'));
        }
    }
    return rows;
}

// The same seed always gives the same residues, so the 3 MB row is the same on every run;
// bounded(20) picks indices 0 to 19 and so never reaches the string's terminating NUL.
QByteArray randomResidues(int length, quint32 seed)
{
    static const char residues[] = "ACDEFGHIKLMNPQRSTVWY";
    QRandomGenerator random(seed);
    QByteArray text(length, 'A');
    for (char &c : text)
        c = residues[random.bounded(20)];
    return text;
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    // The store is opened once for the whole test case, while each row gets a freshly shown window
    // that is closed after it.
    void initTestCase() { QVERIFY(m_main.openStore()); }
    void init() { QVERIFY(m_main.showWindow()); }
    void cleanup() { m_main.closeWindow(); }

    void refusedFile_data();
    void refusedFile();
    void readFile_data();
    void readFile();

private:
    // Returns an empty path when the file cannot be created or written in full; that empty path
    // then reaches the test in place of a file.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_main.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }
    MainWindowFixture m_main;
};

// Files that hold no item: the warning names the reason where there is one, and the
// window stays as it was.
void TestBadInput::refusedFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason"); // part of the informative text; empty: none

    QTest::newRow("empty") << write(QStringLiteral("empty.fa"), QByteArray())
                           << QStringLiteral("the file is empty");
    QTest::newRow("blank lines only") << write(QStringLiteral("blank.fa"), "\n \r\n\t\n") << QString();
    // The length is given because the literal holds a NUL, at which the plain char pointer
    // constructor would stop; counting from 1, the NUL is byte 7, as the reason expects.
    QTest::newRow("NUL bytes") << write(QStringLiteral("nul.fa"), QByteArray(">a\nNAS\0K\n", 9))
                               << "NUL byte at byte 7";
    QTest::newRow("picture renamed .fa")
        << write(QStringLiteral("picture.fa"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20))
        << "NUL byte";
    // Root ignores file permissions, so the unreadable row is added only for other users; leaving
    // just the owner's write bit removes every read permission.
    if (geteuid() != 0) {
        const QString locked = write(QStringLiteral("locked.fa"), ">a\nNAS\n");
        QFile::setPermissions(locked, QFileDevice::WriteOwner);
        QTest::newRow("unreadable") << locked << "Permission denied";
    }
}

void TestBadInput::refusedFile()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);

    // Records each finished opening; the first argument of a record tells whether the file was
    // taken.
    Openings finished(m_main);
    // Answers the modal dialogs in turn, first the file dialog with the path, then the warning box
    // with OK, so index 1 of the recorded titles and texts is the warning box.
    ModalScript script({chooseFile(path), clickButton(QStringLiteral("OK"))});
    m_main.button("clButton_openfile")->click();
    QTRY_VERIFY(script.done());
    QTRY_VERIFY(!m_main.isBusy());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(script.titles.at(1), QStringLiteral("File Format Error"));
    QCOMPARE(script.texts.at(1), QStringLiteral("File Content NULL valid Item!"));
    // With no reason the informative text must be empty; with one it must contain the reason and
    // be shown as plain text, so the text is displayed as written.
    if (reason.isEmpty()) {
        QCOMPARE(script.informativeTexts.at(1), QString());
    } else {
        QVERIFY2(script.informativeTexts.at(1).contains(reason), qPrintable(script.informativeTexts.at(1)));
        QCOMPARE(script.textFormats.at(1), Qt::PlainText);
    }
    // No items, the default title and an enabled central widget mean the window is as it was
    // before the attempt.
    QCOMPARE(m_main.chooser()->count(), 0);
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Quenmark"));
    QVERIFY(m_main->centralWidget()->isEnabled());
}

// Files that are read: every hit is stored as found, names and sequences show as
// written, in the chooser, the plain view, the highlighted view and the tooltips.
void TestBadInput::readFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("firstSequence"); // empty: not compared
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QStringList>("notices"); // the boxes that tell what the reading noticed

    // The %1 and %2 must survive, unreplaced, into names and sequences; the part of the header
    // from " /" on is not part of the shown name.
    const QByteArray quoted = ">it's \"odd\" %1 %2 back\\slash\ttab \xC3\xA9t\xC3\xA9 /note %1\n"
                              "MKN'ST\"R%1K\\NAT%2RKNES\tQ\xC3\xA9K\n";
    QTest::newRow("quotes, placeholders, backslash, tab, non-ASCII")
        << write(QStringLiteral("quoted.fa"), quoted) << 1
        << QStringLiteral(">it's \"odd\" %1 %2 back\\slash\ttab \u00E9t\u00E9")
        << QStringLiteral("MKN'ST\"R%1K\\NAT%2RKNES\tQ\u00E9K")
        << QStringLiteral(">it's \"odd\" %1 %2 back\\slash\ttab \u00E9t\u00E9") << QStringList();
    QTest::newRow("markup characters")
        << write(QStringLiteral("markup.fa"), "><b>bold</b>&amp; /x\nK<NAS>&KR<i>NST\n") << 1
        << QStringLiteral("><b>bold</b>&amp;") << QStringLiteral("K<NAS>&KR<i>NST")
        << QStringLiteral("><b>bold</b>&amp;") << QStringList();
    // Invalid UTF-8 is read per byte as Latin-1 in names, while in sequences each bad byte becomes
    // U+FFFD.
    QTest::newRow("invalid UTF-8") << write(QStringLiteral("invalid.fa"), ">a\xFF\xFE /b\nKNA\xFFSR\xC3\n")
                                   << 1 << QStringLiteral(">a\u00FF\u00FE")
                                   << QStringLiteral("KNA\uFFFDSR\uFFFD") << QStringLiteral(">a\u00FF\u00FE")
                                   << QStringList();
    QTest::newRow("Latin-1 names") << write(QStringLiteral("latin1.fa"), ">S\xE3o_Paulo /\xE9t\xE9\nKNASR\n")
                                   << 1 << QStringLiteral(">S\u00E3o_Paulo") << QStringLiteral("KNASR")
                                   << QStringLiteral(">S\u00E3o_Paulo") << QStringList();
    // A lone carriage return ends a line, so the two lines of a join into one sequence and b still
    // starts a new item.
    QTest::newRow("carriage returns only")
        << write(QStringLiteral("cr.fa"), ">a /x\rKNAS\rRKNET\r>b\rKNGSK\r") << 2 << QStringLiteral(">a")
        << QStringLiteral("KNASRKNET") << QStringLiteral(">b") << QStringList();
    // Lower-case residues bring up one notice box, which the script answers with OK before the
    // reading is checked.
    QTest::newRow("lower case") << write(QStringLiteral("lower.fa"), ">a\nmknasrk\n>b\nKNASK\n") << 2
                                << QStringLiteral(">a") << QStringLiteral("mknasrk") << QStringLiteral(">b")
                                << QStringList{QStringLiteral("Lower-Case Residues")};
    // Gap characters stay in the shown sequence, and b, made only of dots, still counts as an
    // item.
    QTest::newRow("alignment gaps") << write(QStringLiteral("gaps.fa"), ">a\n--KN-AS.RK..NAT-K\n>b\n....\n")
                                    << 2 << QStringLiteral(">a") << QStringLiteral("--KN-AS.RK..NAT-K")
                                    << QStringLiteral(">b") << QStringList();
    const QByteArray longName(10000, 'n');
    QTest::newRow("header of 10,000 characters")
        << write(QStringLiteral("long-header.fa"), ">" + longName + " /x\nKNASK\n") << 1
        << QString::fromLatin1(">" + longName) << QStringLiteral("KNASK")
        << QString::fromLatin1(">" + longName) << QStringList();
    // 3 << 20 is 3,145,728 residues, far over the 50,000 that the view shows in full.
    const QByteArray line = randomResidues(3 << 20, 7);
    QTest::newRow("one line of 3 MB")
        << write(QStringLiteral("one-line.fa"), ">big\n" + line + "\n") << 1 << QStringLiteral(">big")
        << QString::fromLatin1(line) << QStringLiteral(">big") << QStringList();
    QByteArray tiny;
    for (int i = 0; i < 200000; ++i)
        tiny += ">t" + QByteArray::number(i) + "\nKNASK\n";
    QTest::newRow("200,000 tiny items")
        << write(QStringLiteral("tiny.fa"), tiny) << 200000 << QStringLiteral(">t0")
        << QStringLiteral("KNASK") << QStringLiteral(">t199999") << QStringList();
}

void TestBadInput::readFile()
{
    QFETCH(QString, path);
    QFETCH(int, items);
    QFETCH(QString, firstName);
    QFETCH(QString, firstSequence);
    QFETCH(QString, lastName);
    QFETCH(QStringList, notices);

    Openings finished(m_main);
    QList<ModalScript::Step> steps{chooseFile(path)};
    // One OK click for each expected notice box, after the file dialog.
    for (qsizetype i = 0; i < notices.size(); ++i)
        steps << clickButton(QStringLiteral("OK"));
    ModalScript script(steps);
    m_main.button("clButton_openfile")->click();
    QTRY_VERIFY(script.done());
    // Dropping the file dialog's title leaves exactly the notice titles, which must match in
    // number and order.
    QCOMPARE(script.titles.mid(1), notices);
    // Large rows such as the 200,000 items may take a long time, hence the two-minute limit.
    QTRY_VERIFY_WITH_TIMEOUT(!m_main.isBusy(), 120000);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(qobject_cast<StrainListModel *>(m_main.chooser()->model()));
    QCOMPARE(m_main.chooser()->count(), items);
    QCOMPARE(m_main.chooser()->itemText(0), firstName);
    QCOMPARE(m_main.chooser()->itemText(items - 1), lastName);
    QVERIFY(m_main.button("clButton_details")->isEnabled());

    // The stored values are the hit fields, whatever characters they hold.
    QCOMPARE(storedHitFields(), expectedHitFields(path));

    // Both views show the sequence as written; a very long one in part.
    const QString shown = m_main.sequenceView()->toPlainText();
    // Up to 50,000 characters are shown as written; a longer sequence shows its first 50,000, a
    // newline and the remaining count in locale form, for the 3 MB row 3,145,728 − 50,000 =
    // 3,095,728.
    if (firstSequence.size() <= 50000) {
        QCOMPARE(shown, firstSequence);
    } else {
        QVERIFY(shown.startsWith(firstSequence.left(50000) + QLatin1Char('\n')));
        QVERIFY2(shown.contains(QLocale().toString(firstSequence.size() - 50000)),
                 qPrintable(shown.right(100)));
    }
    // Turning highlighting on must leave the plain text exactly as before.
    m_main.button("clButton_bepaint")->click();
    QVERIFY(m_main.button("clButton_bepaint")->isChecked());
    QCOMPARE(m_main.sequenceView()->toPlainText(), shown);

    // A tooltip lists the names as written, also names that look like markup.
    const QString tooltip = ResultTableModel::tooltipText(firstName + QLatin1Char('\n'));
    QTextDocument document;
    document.setHtml(ResultTableModel::tooltipDisplayText(tooltip));
    if (Qt::mightBeRichText(tooltip))
        QCOMPARE(document.toPlainText(), tooltip);
    else
        QCOMPARE(ResultTableModel::tooltipDisplayText(tooltip), tooltip);
}

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
