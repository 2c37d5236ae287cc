#pragma once

#include "MainWindow.h"
#include "ResultWindow.h"

#include "ModalScript.h"
#include "RedText.h"
#include "TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <memory>

class Openings;

// The class of a top-level window still shown, or nothing: after a test, none is.
inline QString shownTopLevelWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (w->isVisible())
            return QString::fromLatin1(w->metaObject()->className());
    }
    return QString();
}

// The main window as the window tests drive it: shown in a folder of its own whose
// temp.dat is the working store, as for a program started in an empty folder; files
// opened through the Open button and its file dialog; and the waits until reading
// and storing have ended. The tests reach the window's own members through this
// class alone: operator-> shows them a plain QMainWindow, whose widgets they find
// by name.
class MainWindowFixture
{
    friend class Openings;

public:
    // Qt's own file dialog, which the scripts fill in.
    MainWindowFixture() { QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    ~MainWindowFixture()
    {
        closeWindow();
        if (m_storeOpen)
            closeDefaultDatabase();
    }
    MainWindowFixture(const MainWindowFixture &) = delete;
    MainWindowFixture &operator=(const MainWindowFixture &) = delete;

    // Opens (again) the working store on temp.dat in the folder; the options are
    // openDefaultDatabase()'s. It stays open until the fixture goes.
    bool openStore(const QString &options = QString())
    {
        m_storeOpen =
            m_folder.isValid() && openDefaultDatabase(filePath(QStringLiteral("temp.dat")), options);
        return m_storeOpen;
    }
    // Keeps what the windows remember (recent files, regions) in the folder, apart
    // from the user's settings, under the application's name.
    void keepSettingsInFolder(const QString &applicationName)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        QCoreApplication::setOrganizationName(QStringLiteral("Quenmark"));
        QCoreApplication::setApplicationName(applicationName);
    }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }
    QString folderPath() const { return m_folder.path(); }

    // A new window, shown; the one before is closed first.
    bool showWindow()
    {
        m_window.reset();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }
    // Closes the window as the program's end does: its views and work go with it.
    void closeWindow() { m_window.reset(); }
    // The same after a test, which leaves no window shown: the class of one still
    // shown, or nothing.
    QString shownAfterClosing()
    {
        closeWindow();
        return shownTopLevelWindow();
    }
    QMainWindow *window() const { return m_window.get(); }
    QMainWindow *operator->() const { return m_window.get(); }

    // What the window does with the open file.
    bool isBusy() const { return isBusy(m_window.get()); }
    // The same of a main window that the program made itself (runQuenmark()).
    static bool isBusy(const QMainWindow *window)
    {
        return qobject_cast<const MainWindow *>(window)->isBusy();
    }
    void openFile(const QString &path) { m_window->openFile(path); }
    NumberingRequest numbering() const { return m_window->numbering(); }
    void setNumbering(const NumberingRequest &request) { m_window->setNumbering(request); }
    PeptideRequest peptideRequest() const { return m_window->peptideRequest(); }
    void setPeptideRequest(const PeptideRequest &request) { m_window->setPeptideRequest(request); }
    RegionChoice *regionChoice() const { return m_window->regionChoice(); }
    void showItemAtSite(int item, int site) { m_window->showItemAtSite(item, site); }

    // Opens the file through the Open button and its file dialog, as a user does,
    // and waits until the window is idle again; true when that came in time.
    bool openThroughDialog(const QString &path, int timeout = 10000)
    {
        auto *open = button("clButton_openfile");
        if (!open)
            return false;
        ModalScript script({chooseFile(path)});
        open->click();
        return QTest::qWaitFor([&] { return script.done() && !isBusy(); }, timeout);
    }
    // The same, true when it was read and stored in one reading that showed it.
    bool open(const QString &path, int timeout = 10000);
    // Runs what starts a reading (an opening, a new numbering or enzyme, ...) and
    // waits until the file is read and stored or refused; true when it was shown,
    // once.
    bool readAfter(const std::function<void()> &start, int timeout = 10000);

    // The controls, by their names in the form.
    QAction *action(const char *name) const { return m_window->findChild<QAction *>(QLatin1String(name)); }
    QCommandLinkButton *button(const char *name) const
    {
        return m_window->findChild<QCommandLinkButton *>(QLatin1String(name));
    }
    QComboBox *chooser() const
    {
        return m_window->findChild<QComboBox *>(QStringLiteral("comboBox_itemTitle"));
    }
    QTableWidget *output() const
    {
        return m_window->findChild<QTableWidget *>(QStringLiteral("tableWidget_output"));
    }
    QTextEdit *sequenceView() const
    {
        return m_window->findChild<QTextEdit *>(QStringLiteral("textEdit_fileContent"));
    }
    QString statusText() const { return m_window->statusBar()->currentMessage(); }
    // Whether the file's controls take input: off while work runs or a result
    // window is open.
    bool controlsEnabled() const
    {
        return m_window->centralWidget()->isEnabled() && m_window->menuBar()->isEnabled() &&
               m_window->findChild<QToolBar *>(QStringLiteral("mainToolBar"))->isEnabled();
    }

    QStringList chooserNames() const
    {
        QStringList names;
        for (int i = 0; i < chooser()->count(); ++i)
            names << chooser()->itemText(i);
        return names;
    }
    // The output table's cells, row by row; a cell the user could edit is marked.
    QList<QStringList> outputRows() const
    {
        QList<QStringList> rows;
        for (int r = 0; r < output()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < output()->columnCount(); ++c) {
                QTableWidgetItem *item = output()->item(r, c);
                row << (item ? item->text() : QStringLiteral("<none>"));
                if (item && (item->flags() & Qt::ItemIsEditable))
                    row.last() += QStringLiteral("<editable>");
            }
            rows << row;
        }
        return rows;
    }
    // The red stretches of the sequence view, joined by "|".
    QString redText() const { return ::redText(sequenceView()->document()); }

    // The result window open now, once its tables are ready; null when they never came.
    ResultWindow *readyResultWindow(int timeout = 10000) const
    {
        QPointer<ResultWindow> results = m_window->findChild<ResultWindow *>();
        if (!results)
            return nullptr;
        QSignalSpy ready(results.data(), &ResultWindow::tablesReady);
        if (!QTest::qWaitFor([&] { return !results || !ready.isEmpty(); }, timeout) || !results)
            return nullptr;
        return ready.size() == 1 ? results.data() : nullptr;
    }

private:
    QTemporaryDir m_folder;
    bool m_storeOpen = false;
    std::unique_ptr<MainWindow> m_window;
};

// The readings the window tells of from the spy's making on: a row each, whose
// first value is true when the file was shown.
class Openings : public QSignalSpy
{
public:
    explicit Openings(const MainWindowFixture &main)
        : QSignalSpy(main.m_window.get(), &MainWindow::openFinished)
    {
    }
    // Whether the index-th reading was shown.
    bool shown(qsizetype index = 0) const { return index < size() && at(index).at(0).toBool(); }
};

inline bool MainWindowFixture::open(const QString &path, int timeout)
{
    Openings finished(*this);
    return openThroughDialog(path, timeout) && finished.size() == 1 && finished.shown();
}

inline bool MainWindowFixture::readAfter(const std::function<void()> &start, int timeout)
{
    Openings finished(*this);
    start();
    return QTest::qWaitFor([&] { return !finished.isEmpty() && !isBusy(); }, timeout) &&
           finished.size() == 1 && finished.shown();
}

// The main window that a start of the program shows, or null.
inline QMainWindow *shownMainWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (auto *main = qobject_cast<MainWindow *>(w); main && main->isVisible())
            return main;
    }
    return nullptr;
}
