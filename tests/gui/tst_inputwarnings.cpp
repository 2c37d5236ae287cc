// What the reading notices of a file that gives fewer sequons than its reader may
// expect, told in a box once the file is shown: lower case that hides sequons, and
// a file with no header that looks like other text. The file opens all the same.

#include "Gzip.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"

#include <QComboBox>
#include <QFile>
#include <QtTest>

// Writes a test file, gzipped or not, opens it through a main window fixture, and checks which
// message boxes appear on opening, with their titles, texts and informative texts in order. Each
// data row pairs raw content with the boxes it should raise. A ModalScript clicks OK once per
// expected box and records what it saw, and an Openings object counts the finished openings. Both
// are set up before openFile is called, and their records are compared only once the window is no
// longer busy.
class TestInputWarnings : public QObject
{
    Q_OBJECT

private slots:
    // The store is opened once and serves every data row.
    void initTestCase() { QVERIFY(m_main.openStore()); }
    void init() { QVERIFY(m_main.showWindow()); }
    // A non-empty string from shownAfterClosing fails the row during cleanup.
    void cleanup() { QCOMPARE(m_main.shownAfterClosing(), QString()); }

    // The three lists run in parallel, one entry per expected box in the order shown. Empty lists
    // mean no box is expected.
    void boxesOnOpening_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("informativeTexts");

        const QString lowerTitle = QStringLiteral("Lower-Case Residues");
        const QString lowerWhy =
            QStringLiteral("Sequons are found in upper-case letters only: lower-case letters form none.");
        // a hides NGTA in lower case; c has lower case but no sequon either way; b is
        // upper case.
        QTest::newRow("one item hides sequons")
            << QByteArray(">a\nmknGTak\n>b\nMKNGTAK\n>c\nmkaaa\n") << false << QStringList{lowerTitle}
            << QStringList{"1 of 3 items holds lower-case residues that would form sequons in upper case."}
            << QStringList{lowerWhy};
        // Both items count here: a is all lower case, and b hides a sequon behind one lower-case
        // n.
        QTest::newRow("two items hide sequons")
            << QByteArray(">a\nmkngtak\n>b\nMKnGTAK\n") << false << QStringList{lowerTitle}
            << QStringList{"2 of 2 items hold lower-case residues that would form sequons in upper case."}
            << QStringList{lowerWhy};
        // The lower-case tail vvv would form no sequon, so no box appears even though the item
        // holds lower case.
        QTest::newRow("lower case beside sequons found")
            << QByteArray(">a\nMKNGTAKvvv\n") << false << QStringList() << QStringList() << QStringList();

        const QString formatTitle = QStringLiteral("File Format");
        const QString notFasta = QStringLiteral("This file does not look like FASTA");
        QTest::newRow("a table") << QByteArray("name,sequence\tcomment\nx,MKNGT\ty\n") << false
                                 << QStringList{formatTitle} << QStringList{notFasta}
                                 << QStringList{"Its first line:\nname,sequence\tcomment"};
        // Both: in upper case, "note" holds a sequon.
        QTest::newRow("a table with lower case")
            << QByteArray("name\tnote\n") << false << QStringList{formatTitle, lowerTitle}
            << QStringList{notFasta,
                           "1 of 1 items holds lower-case residues that would form sequons in upper case."}
            << QStringList{"Its first line:\nname\tnote", lowerWhy};
        // The file uses CRLF endings, yet the quoted first line carries no carriage return.
        QTest::newRow("a table, gzip")
            << QByteArray("name,sequence\r\nx,MKNGT\r\n") << true << QStringList{formatTitle}
            << QStringList{notFasta} << QStringList{"Its first line:\nname,sequence"};
        // 2 digits of 21 characters: under 5 % is residues; 2 of 20 is over.
        QTest::newRow("few other characters") << QByteArray("MKNGTAKRLLLLLLLLLL1LL\n") << false
                                              << QStringList() << QStringList() << QStringList();
        // Here 10 of 20 characters, a space and nine digits, are not residues.
        QTest::newRow("many other characters")
            << QByteArray("MKNGTAKRLL 123456789\n") << false << QStringList{formatTitle}
            << QStringList{notFasta} << QStringList{"Its first line:\nMKNGTAKRLL 123456789"};
        // The characters star, dash and dot count as residues, so text without a header raises no
        // box.
        QTest::newRow("residues without a header")
            << QByteArray("MKNGTAKR\nLLKR*-.\n") << false << QStringList() << QStringList() << QStringList();
        // Commas and tabs inside a header line do not make the file look like a table.
        QTest::newRow("commas in a header")
            << QByteArray(">a,b\tc\nMKNGTAK\n") << false << QStringList() << QStringList() << QStringList();
        // Text before the first header raises no box either.
        QTest::newRow("text before the first header")
            << QByteArray("a,b\n>a\nMKNGTAK\n") << false << QStringList() << QStringList() << QStringList();
    }

    void boxesOnOpening()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, compressed);
        QFETCH(QStringList, titles);
        // The .gz suffix matches the compressed content written below.
        const QString path =
            m_main.filePath(compressed ? QStringLiteral("input.fa.gz") : QStringLiteral("input.fa"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray bytes = compressed ? gzipped(content) : content;
        // Comparing the byte count catches a short write before the file is opened.
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        // One OK click per expected title.
        QList<ModalScript::Step> steps;
        for (int i = 0; i < titles.size(); ++i)
            steps << clickButton(QStringLiteral("OK"));
        ModalScript script(steps);
        // Created before openFile so that the finished opening is counted.
        Openings finished(m_main);
        m_main.openFile(path);
        QTRY_COMPARE(finished.count(), 1);
        // The file opens whatever the box said.
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        // The chooser must hold at least one entry after opening.
        QVERIFY(m_main.chooser()->count() > 0);
        QTRY_VERIFY(!m_main.isBusy());
        QCOMPARE(script.titles, titles);
        // QTEST fetches the expected value from the data column of that name.
        QTEST(script.texts, "texts");
        QTEST(script.informativeTexts, "informativeTexts");
    }

private:
    MainWindowFixture m_main;
};

// The moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestInputWarnings)
#include "tst_inputwarnings.moc"
