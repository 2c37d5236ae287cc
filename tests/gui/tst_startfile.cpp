// Opening a file without the Open button: named on the command line, dropped on the
// window, or chosen from File > Open Recent, which lasts from one start to the next.

#include "Startup.h"

#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "TestFiles.h"

#include <ResultWindow.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

constexpr int waitLimit = 30000;

QComboBox *chooser(QWidget *window)
{
    return window->findChild<QComboBox *>(QStringLiteral("comboBox_itemTitle"));
}

QMenu *recentMenu(QWidget *window)
{
    return window->findChild<QMenu *>(QStringLiteral("menu_RecentFiles"));
}

// The files File > Open Recent offers, in its order.
QStringList recentEntries(QWidget *window)
{
    QStringList files;
    const auto actions = recentMenu(window)->actions();
    for (QAction *a : actions) {
        if (a->isVisible() && !a->isSeparator() && !a->data().toString().isEmpty())
            files << a->data().toString();
    }
    return files;
}

QAction *recentEntry(QWidget *window, const QString &file)
{
    const auto actions = recentMenu(window)->actions();
    for (QAction *a : actions) {
        if (a->isVisible() && a->data().toString() == file)
            return a;
    }
    return nullptr;
}

QAction *clearEntry(QWidget *window)
{
    const auto actions = recentMenu(window)->actions();
    for (QAction *a : actions) {
        if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Clear"))
            return a;
    }
    return nullptr;
}

// What a start left on screen when its window was closed.
struct Start
{
    int exitCode = -1;
    bool windowSeen = false;
    QString title;
    int items = -1;
    QStringList recent;
};

} // namespace

class TestStartFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The recent files go to a settings file of this folder, found as the
        // program finds its own.
        QVERIFY(m_settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("Quenmark"));
        QCoreApplication::setApplicationName(QStringLiteral("quenmark"));
    }

    void init()
    {
        m_previous = QDir::currentPath();
        // A folder of its own, the program's start folder.
        m_main = std::make_unique<MainWindowFixture>();
        QVERIFY(QDir::setCurrent(m_main->folderPath()));
        QSettings().clear();
        QFile::remove(settingsFile());
    }

    void cleanup()
    {
        m_main->closeWindow();
        QDir::setCurrent(m_previous);
        m_main.reset();
        // What a start of the program opened.
        closeDefaultDatabase();
        QVERIFY(!shownMainWindow());
        QCOMPARE(shownTopLevelWindow(), QString());
    }

    // runQuenmark() is what main() runs: FILE is opened once the window shows; a
    // file that fails gives the usual warning over an empty window.
    void fileOnCommandLine_data()
    {
        QTest::addColumn<QString>("file"); // in the start folder unless absolute; empty: none
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("warning"); // the box's title, if one shows
        QTest::addColumn<bool>("remembered");

        QTest::newRow("none") << QString() << "Quenmark" << 0 << QString() << false;
        QTest::newRow("good, relative to the start folder")
            << "window-three-strains.fa"
            << "window-three-strains.fa - Quenmark" << 3 << QString() << true;
        QTest::newRow("good, absolute") << fixture("window-three-strains.fa")
                                        << "window-three-strains.fa - Quenmark" << 3 << QString() << true;
        QTest::newRow("no items") << fixture("no-entries.fa") << "Quenmark" << 0 << "File Format Error"
                                  << false;
        QTest::newRow("missing") << "missing.fa"
                                 << "Quenmark" << 0 << "File Format Error" << false;
    }

    void fileOnCommandLine()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QFETCH(int, items);
        QFETCH(QString, warning);
        QFETCH(bool, remembered);
        QVERIFY(QFile::copy(fixture("window-three-strains.fa"), QStringLiteral("window-three-strains.fa")));

        ModalAnswer answer;
        answer.clickLater(QStringLiteral("OK"));
        QStringList arguments{QStringLiteral("quenmark")};
        if (!file.isEmpty())
            arguments << file;
        const Start start = startAndClose(arguments, answer);

        QCOMPARE(start.exitCode, 0);
        QVERIFY(start.windowSeen);
        QCOMPARE(start.title, title);
        QCOMPARE(start.items, items);
        QCOMPARE(answer.seen, !warning.isEmpty());
        if (answer.seen) {
            QCOMPARE(answer.title, warning);
            QCOMPARE(answer.text, QStringLiteral("File Content NULL valid Item!"));
        }
        // The database is made in the folder the program was started in.
        QVERIFY(QFile::exists(m_main->filePath(QStringLiteral("temp.dat"))));
        const QString absolute = QFileInfo(file).absoluteFilePath();
        QCOMPARE(start.recent, remembered ? QStringList{absolute} : QStringList());
        // A start that opened nothing leaves no settings file behind.
        QCOMPARE(QFile::exists(settingsFile()), remembered);
    }

    // Options that ask for no window: nothing is opened or made.
    void commandLineWithoutWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("version") << QStringList{"quenmark", "--version"} << 0;
        QTest::newRow("help") << QStringList{"quenmark", "--help"} << 0;
        QTest::newRow("two files") << QStringList{"quenmark", "a.fa", "b.fa"} << 2;
        QTest::newRow("unknown option") << QStringList{"quenmark", "--bogus"} << 2;
    }

    void commandLineWithoutWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        ModalAnswer answer;
        const Start start = startAndClose(arguments, answer, 50);
        QCOMPARE(start.exitCode, exitCode);
        QVERIFY(!start.windowSeen);
        QVERIFY(!answer.seen);
        QVERIFY(!QFile::exists(m_main->filePath(QStringLiteral("temp.dat"))));
    }

    void drop_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opens");
        const QUrl local = QUrl::fromLocalFile(fixture("window-three-strains.fa"));
        QTest::newRow("local file") << QList<QUrl>{local} << QString() << true;
        QTest::newRow("remote, then local")
            << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.fa")), local} << QString() << true;
        QTest::newRow("remote file") << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.fa"))}
                                     << QString() << false;
        QTest::newRow("text") << QList<QUrl>{} << fixture("window-three-strains.fa") << false;
    }

    void drop()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(bool, opens);
        QVERIFY(m_main->openStore());
        QVERIFY(m_main->showWindow());
        QMainWindow *window = m_main->window();

        QMimeData data;
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        Openings finished(*m_main);
        QCOMPARE(dragEnter(window, &data), opens);
        QCOMPARE(dropOn(window, &data), opens);
        if (opens) {
            QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1 && !m_main->isBusy(); }, waitLimit));
            QCOMPARE(window->windowTitle(), QStringLiteral("window-three-strains.fa - Quenmark"));
            QCOMPARE(chooser(window)->count(), 3);
            QCOMPARE(recentEntries(window), QStringList{fixture("window-three-strains.fa")});
        } else {
            QTest::qWait(50);
            QCOMPARE(finished.count(), 0);
            QVERIFY(!m_main->isBusy());
            QCOMPARE(window->windowTitle(), QStringLiteral("Quenmark"));
        }
        window->close();
    }

    // A drop lands on whatever child is under the mouse: it reaches the window from
    // there, as the platform delivers it.
    void dropOnTheSequenceView()
    {
        QVERIFY(m_main->openStore());
        QVERIFY(m_main->showWindow());
        QMainWindow *window = m_main->window();
        auto *view = window->findChild<QTextEdit *>(QStringLiteral("textEdit_fileContent"));
        const QPoint at = view->viewport()->mapTo(window, view->viewport()->rect().center());

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fixture("window-three-strains.fa"))});
        Openings finished(*m_main);
        QWindow *platformWindow = window->windowHandle();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(platformWindow, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(platformWindow, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(platformWindow, &drop);
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1 && !m_main->isBusy(); }, waitLimit));
        QCOMPARE(window->windowTitle(), QStringLiteral("window-three-strains.fa - Quenmark"));
        window->close();
    }

    // While a file is read nothing is taken; the file being read is the one shown.
    // Nor while a result window has the controls off, as the Open button is then.
    void dropWhileBusyIsIgnored()
    {
        QVERIFY(m_main->openStore());
        QVERIFY(m_main->showWindow());
        QMainWindow *window = m_main->window();
        Openings finished(*m_main);
        m_main->openFile(fixture("window-three-strains.fa"));
        QVERIFY(m_main->isBusy());

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(fixture("results-three-strains.fa"))});
        QVERIFY(!dragEnter(window, &data));
        QVERIFY(!dropOn(window, &data));
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1 && !m_main->isBusy(); }, waitLimit));
        QTest::qWait(50);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(window->windowTitle(), QStringLiteral("window-three-strains.fa - Quenmark"));

        auto *summary = window->findChild<QCommandLinkButton *>(QStringLiteral("clButton_summary"));
        QVERIFY(summary->isEnabled());
        summary->click();
        QPointer<ResultWindow> results = window->findChild<ResultWindow *>();
        QVERIFY(results);
        QVERIFY(!dragEnter(window, &data));
        QVERIFY(!dropOn(window, &data));
        results->close();
        QVERIFY(QTest::qWaitFor([&] { return results.isNull(); }, waitLimit));
        QVERIFY(dragEnter(window, &data));
        window->close();
    }

    // Two starts, one after the other: the second offers what the first opened,
    // most recent first, and opens an entry when it is chosen.
    void recentFilesAcrossStarts()
    {
        const QStringList files = copiesOfFixture(3);
        QVERIFY(m_main->openStore());
        {
            QVERIFY(m_main->showWindow());
            QMainWindow *first = m_main->window();
            // No settings yet: nothing offered, Clear off.
            QCOMPARE(recentEntries(first), QStringList());
            QVERIFY(!clearEntry(first)->isEnabled());
            for (const QString &file : files)
                QVERIFY(openAndWait(file));
            // Opened again: moved to the front, not listed twice.
            QVERIFY(openAndWait(files.at(1)));
            QCOMPARE(recentEntries(first), QStringList({files.at(1), files.at(2), files.at(0)}));
            // A file that gives no item is not remembered.
            ModalAnswer answer;
            answer.clickLater(QStringLiteral("OK"));
            QVERIFY(!openAndWait(fixture("no-entries.fa")));
            QVERIFY(answer.seen);
            first->close();
            m_main->closeWindow();
        }
        QVERIFY(QFile::exists(settingsFile()));

        QVERIFY(m_main->showWindow());
        QMainWindow *second = m_main->window();
        QCOMPARE(recentEntries(second), QStringList({files.at(1), files.at(2), files.at(0)}));
        // Numbered in order, the number the mnemonic; the path in the status tip.
        const auto entries = recentMenu(second)->actions();
        QVERIFY(entries.first()->text().startsWith(QStringLiteral("&1 ")));
        QVERIFY(entries.first()->text().endsWith(QStringLiteral("recent-1.fa")));
        QCOMPARE(entries.first()->statusTip(), files.at(1));
        QVERIFY(entries.at(2)->text().startsWith(QStringLiteral("&3 ")));
        QVERIFY(clearEntry(second)->isEnabled());

        Openings finished(*m_main);
        recentEntry(second, files.at(0))->trigger();
        QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1 && !m_main->isBusy(); }, waitLimit));
        QCOMPARE(second->windowTitle(), QStringLiteral("recent-0.fa - Quenmark"));
        QCOMPARE(chooser(second)->count(), 3);
        QCOMPARE(recentEntries(second), QStringList({files.at(0), files.at(1), files.at(2)}));
        second->close();
    }

    void recentFilesKeepTheLastEight()
    {
        const QStringList files = copiesOfFixture(10);
        QVERIFY(m_main->openStore());
        QVERIFY(m_main->showWindow());
        QMainWindow *window = m_main->window();
        for (const QString &file : files)
            QVERIFY(openAndWait(file));
        QStringList expected;
        for (int i = 9; i >= 2; --i)
            expected << files.at(i);
        QCOMPARE(recentEntries(window), expected);
        QCOMPARE(QSettings().value(QStringLiteral("recentFiles")).toStringList(), expected);
        window->close();
    }

    // A file gone since it was opened: choosing it gives the usual warning and takes
    // it off the list. A file still there that fails stays, as it may be mended.
    void goneRecentFileLeavesTheList()
    {
        const QStringList files = copiesOfFixture(3);
        QVERIFY(m_main->openStore());
        QVERIFY(m_main->showWindow());
        QMainWindow *window = m_main->window();
        for (const QString &file : files)
            QVERIFY(openAndWait(file));
        QVERIFY(QFile::remove(files.at(1)));
        QVERIFY(writeFile(files.at(0), QByteArray()));

        for (const QString &file : {files.at(1), files.at(0)}) {
            ModalAnswer answer;
            answer.clickLater(QStringLiteral("OK"));
            Openings finished(*m_main);
            recentEntry(window, file)->trigger();
            QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1 && !m_main->isBusy(); }, waitLimit));
            QVERIFY(answer.seen);
            QCOMPARE(answer.title, QStringLiteral("File Format Error"));
        }
        // The file on display stays.
        QCOMPARE(window->windowTitle(), QStringLiteral("recent-2.fa - Quenmark"));
        QCOMPARE(recentEntries(window), QStringList({files.at(2), files.at(0)}));
        window->close();
    }

    void clearEmptiesTheList()
    {
        const QStringList files = copiesOfFixture(2);
        QVERIFY(m_main->openStore());
        QVERIFY(m_main->showWindow());
        QMainWindow *window = m_main->window();
        for (const QString &file : files)
            QVERIFY(openAndWait(file));
        QCOMPARE(recentEntries(window).size(), 2);
        clearEntry(window)->trigger();
        QCOMPARE(recentEntries(window), QStringList());
        QVERIFY(!clearEntry(window)->isEnabled());
        QVERIFY(!QSettings().contains(QStringLiteral("recentFiles")));
        window->close();

        m_main->closeWindow();
        QVERIFY(m_main->showWindow());
        QCOMPARE(recentEntries(m_main->window()), QStringList());
    }

private:
    // Runs runQuenmark() as main() does, and closes its window once it is idle: the
    // file opened (or refused, its box answered). waitMs: how long to look for a
    // window that may never come.
    Start startAndClose(const QStringList &arguments, ModalAnswer &answer, int waitMs = waitLimit)
    {
        Start start;
        QTimer timer;
        QElapsedTimer clock;
        clock.start();
        const bool fileGiven = arguments.size() == 2 && !arguments.at(1).startsWith(u'-');
        connect(&timer, &QTimer::timeout, this, [&] {
            QMainWindow *window = shownMainWindow();
            if (!window) {
                if (clock.elapsed() > waitMs)
                    timer.stop();
                return;
            }
            start.windowSeen = true;
            const bool settled = !fileGiven || chooser(window)->count() > 0 || answer.seen;
            if (!settled || MainWindowFixture::isBusy(window) || QApplication::activeModalWidget())
                return;
            timer.stop();
            start.title = window->windowTitle();
            start.items = chooser(window)->count();
            start.recent = recentEntries(window);
            window->close();
        });
        timer.start(10);
        start.exitCode = runQuenmark(*qApp, arguments);
        return start;
    }

    // Opens through openFile(), as every way of opening does, and waits until the
    // file is shown and stored or refused; true when it was shown.
    bool openAndWait(const QString &file)
    {
        return m_main->readAfter([&] { m_main->openFile(file); }, waitLimit);
    }

    // Copies of a good fixture, recent-0.fa, recent-1.fa, ..., in the start folder.
    QStringList copiesOfFixture(int count)
    {
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const QString file = m_main->filePath(QStringLiteral("recent-%1.fa").arg(i));
            if (!QFile::copy(fixture("window-three-strains.fa"), file))
                return {};
            files << file;
        }
        return files;
    }

    QString settingsFile() const { return m_settingsDir.filePath(QStringLiteral("Quenmark/quenmark.conf")); }

    bool dragEnter(QWidget *target, QMimeData *data)
    {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(target, &enter);
        return enter.isAccepted();
    }

    bool dropOn(QWidget *target, QMimeData *data)
    {
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    QTemporaryDir m_settingsDir;
    std::unique_ptr<MainWindowFixture> m_main;
    QString m_previous;
};

QTEST_MAIN(TestStartFile)
#include "tst_startfile.moc"
