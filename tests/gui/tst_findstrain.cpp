// Finding an item by a piece of its name or note: Ctrl+F in the main window, the
// match chosen in the item chooser, Enter and F3 to the next one round the end, and
// a file of many items searched off the GUI thread.

#include "FindStrainBar.h"

#include "MainWindowFixture.h"
#include "TestFiles.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Items whose names and notes tell them apart: two from Texas, a note in lower case
// only, names and notes beyond ASCII, an item without a note.
const char *const namesAndNotes = "find-names-and-notes.fa";

} // namespace

class TestFindStrain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_main.openStore()); }
    void init() { QVERIFY(m_main.showWindow()); }
    void cleanup() { QCOMPARE(m_main.shownAfterClosing(), QString()); }

    void ctrlFOpensTheBar()
    {
        QVERIFY(bar()->isHidden());
        QTest::keySequence(m_main.window(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QVERIFY(bar()->isVisible());
        QTRY_VERIFY(field()->hasFocus());
        // Escape closes it and hands the keys back to the chooser.
        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(bar()->isHidden());
        QVERIFY(m_main.chooser()->hasFocus());
    }

    void findsByNameOrNote_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("status");

        QTest::newRow("name") << "perth" << 1 << "1 of 1";
        QTest::newRow("name in another case") << "PERTH/16" << 1 << "1 of 1";
        QTest::newRow("note") << "lineage" << 2 << "1 of 1";
        QTest::newRow("note in another case") << "EGG-Adapted" << 1 << "1 of 1";
        QTest::newRow("the item chosen matches") << "h3n2" << 0 << "1 of 3";
        QTest::newRow("name beyond ASCII") << "SÃO PAULO" << 4 << "1 of 1";
        QTest::newRow("note beyond ASCII") << "über" << 4 << "1 of 1";
        QTest::newRow("the name's >") << ">bare" << 5 << "1 of 1";
        QTest::newRow("name and note are apart") << "2012 /h3n2" << 0 << "Not found";
        QTest::newRow("no note is no text") << "with no note" << 0 << "Not found";
        QTest::newRow("nothing") << "Toronto" << 0 << "Not found";
    }

    void findsByNameOrNote()
    {
        QFETCH(QString, typed);
        QFETCH(int, item);
        QFETCH(QString, status);

        QVERIFY(open(fixture(QLatin1String(namesAndNotes)), 30000));
        QCOMPARE(m_main.chooser()->count(), 6);
        // Pasted in one piece: typed, each letter would search on its own.
        QTest::keySequence(m_main.window(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QGuiApplication::clipboard()->setText(typed);
        QTest::keySequence(field(), QKeySequence::Paste);
        QCOMPARE(field()->text(), typed);
        QTRY_VERIFY(!bar()->isBusy());
        QCOMPARE(m_main.chooser()->currentIndex(), item);
        QCOMPARE(statusLine()->text(), status);
        // The window shows the item found: its note in the status bar.
        if (item == 2)
            QCOMPARE(m_main->statusBar()->currentMessage(), QStringLiteral("Victoria lineage"));
    }

    void nextMatchWrapsRound()
    {
        QVERIFY(open(fixture(QLatin1String(namesAndNotes)), 30000));
        QTest::keySequence(m_main.window(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QTest::keyClicks(field(), QStringLiteral("texas"));
        QTRY_VERIFY(!bar()->isBusy());
        QCOMPARE(m_main.chooser()->currentIndex(), 0);
        QCOMPARE(statusLine()->text(), QStringLiteral("1 of 2"));

        const struct
        {
            const char *how;
            int item;
            const char *status;
        } steps[] = {
            {"enter", 3, "2 of 2"}, {"f3", 0, "1 of 2"}, {"button", 3, "2 of 2"}, {"f3", 0, "1 of 2"}};
        for (const auto &step : steps) {
            if (qstrcmp(step.how, "enter") == 0)
                QTest::keyClick(field(), Qt::Key_Return);
            else if (qstrcmp(step.how, "f3") == 0)
                QTest::keyClick(m_main.window(), Qt::Key_F3);
            else
                bar()->findChild<QToolButton *>(QStringLiteral("findStrainNext"))->click();
            QTRY_VERIFY(!bar()->isBusy());
            QCOMPARE(m_main.chooser()->currentIndex(), step.item);
            QCOMPARE(statusLine()->text(), QLatin1String(step.status));
        }

        // Typed again, the search starts at the item chosen, which still matches.
        m_main.chooser()->setCurrentIndex(3);
        QTest::keyClick(field(), Qt::Key_Backspace);
        QTRY_VERIFY(!bar()->isBusy());
        QCOMPARE(m_main.chooser()->currentIndex(), 3);
        QCOMPARE(statusLine()->text(), QStringLiteral("2 of 2"));

        // F3 with the bar closed opens it and goes on.
        QTest::keyClick(field(), Qt::Key_Escape);
        QVERIFY(bar()->isHidden());
        QTest::keyClick(m_main.window(), Qt::Key_F3);
        QVERIFY(bar()->isVisible());
        QTRY_VERIFY(!bar()->isBusy());
        QCOMPARE(m_main.chooser()->currentIndex(), 0);
    }

    // A file opened after another is searched for its own items and notes.
    void nextFileIsSearched()
    {
        QVERIFY(open(fixture(QLatin1String(namesAndNotes)), 30000));
        QTest::keySequence(m_main.window(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QTest::keyClicks(field(), QStringLiteral("second"));
        QTRY_VERIFY(!bar()->isBusy());
        QCOMPARE(statusLine()->text(), QStringLiteral("Not found"));

        QVERIFY(m_main.openThroughDialog(fixture(QStringLiteral("results-three-strains.fa")), 30000));
        QCOMPARE(m_main.chooser()->count(), 3);
        QTest::keyClick(field(), Qt::Key_Return);
        QTRY_VERIFY(!bar()->isBusy());
        QCOMPARE(m_main.chooser()->currentIndex(), 1);
        QCOMPARE(statusLine()->text(), QStringLiteral("1 of 1"));
    }

    // The notes of 200,000 items are read, and searched, on a worker thread: the
    // keys return at once and the match comes later.
    void manyItemsAreSearchedAside()
    {
        const QString file = m_main.filePath(QStringLiteral("many.fa"));
        QByteArray content;
        for (int i = 0; i < 200000; ++i)
            content += ">item" + QByteArray::number(i) + " /sample " + QByteArray::number(i % 97) +
                       "\nMKAANGSTARLQ\n";
        content += ">last /the one looked for\nMKAANGSTARLQ\n";
        QVERIFY(writeFile(file, content));
        QVERIFY(open(file, 120000));
        QCOMPARE(m_main.chooser()->count(), 200001);

        QTest::keySequence(m_main.window(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QTest::keyClicks(field(), QStringLiteral("looked for"));
        QVERIFY(bar()->isBusy());
        QVERIFY(statusLine()->text().startsWith(QStringLiteral("Reading notes")));
        QCOMPARE(m_main.chooser()->currentIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!bar()->isBusy(), 60000);
        QCOMPARE(m_main.chooser()->currentIndex(), 200000);
        QCOMPARE(statusLine()->text(), QStringLiteral("1 of 1"));

        // Closed and opened again, the bar keeps the notes: the search alone runs aside.
        QTest::keyClick(field(), Qt::Key_Escape);
        QTest::keySequence(m_main.window(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QTest::keyClicks(field(), QStringLiteral("item199999"));
        QVERIFY(bar()->isBusy());
        QVERIFY(!statusLine()->text().startsWith(QStringLiteral("Reading notes")));
        QCOMPARE(m_main.chooser()->currentIndex(), 200000);
        QTRY_VERIFY_WITH_TIMEOUT(!bar()->isBusy(), 60000);
        QCOMPARE(m_main.chooser()->currentIndex(), 199999);
    }

private:
    // Opens the file through the dialog and shows it; the window is active again after it, as a
    // user's is, and takes the keys.
    bool open(const QString &file, int timeout)
    {
        if (!m_main.open(file, timeout))
            return false;
        m_main->activateWindow();
        return QTest::qWaitForWindowActive(m_main.window());
    }

    FindStrainBar *bar() const { return m_main->findChild<FindStrainBar *>(); }
    QLineEdit *field() const { return m_main->findChild<QLineEdit *>(QStringLiteral("findStrainField")); }
    QLabel *statusLine() const { return m_main->findChild<QLabel *>(QStringLiteral("findStrainStatus")); }

    MainWindowFixture m_main;
};

QTEST_MAIN(TestFindStrain)
#include "tst_findstrain.moc"
