/*
 * Checks the main window's form as built: each named object's exact class, text, shortcut,
 * tooltip, icon and checkability come from one data table, and further tests check the title,
 * size, grid cells, button order, fonts, the contents of the menu bar, menus and tool bar, the
 * output table's setup, the window's state before any file is open, and the exit and about-toolkit
 * actions. A new MainWindow is built before each test function and each data row, and it is
 * destroyed afterwards. Cleanup then requires that no top-level widget is still visible. Icons are
 * compared as rendered images, and menu contents as lists of object names built by actionNames.
 */
#include "MainWindowFixture.h"
#include "ModalAnswer.h"

#include <MainWindow.h>

#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Renders the icon at a fixed 32×32 size so two icons can be compared pixel by pixel with
// QCOMPARE; comparing QIcon objects directly would not compare what they draw.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(32, 32)).toImage();
}

// Turns an action list into strings that can be compared. A separator becomes "|", an action that
// carries a submenu is named by its menu's objectName, and any other action by its own objectName.
// For example, a File menu holding Open, a recent-files submenu, a separator and Exit gives
// {actionOpen, menu_RecentFiles, |, action_Exit}.
QStringList actionNames(const QList<QAction *> &actions)
{
    QStringList names;
    // The separator test comes first because a separator is a QAction without a menu; otherwise it
    // would add its objectName instead of the "|" marker.
    for (QAction *a : actions)
        names << (a->isSeparator() ? QStringLiteral("|")
                  : a->menu()      ? a->menu()->objectName()
                                   : a->objectName());
    return names;
}
} // namespace

// The main window's form: names, texts, keys, icons, layout and first state.
class TestMainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and before each data row, so an Exit or a dialog from one
    // test cannot affect the next.
    void init() { m_window.reset(new MainWindow); }
    void cleanup()
    {
        // The window is deleted before the check below, so the check catches only other top-level
        // widgets left visible, such as a box a test failed to close.
        m_window.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                             [](QWidget *w) { return w->isVisible(); }));
    }

    // One row per named object. An empty shortcut means no shortcut may be set. An empty tooltip
    // means an action's tooltip is not checked. An empty icon means no icon for an action, but the
    // class's own default arrow for a command link button.
    void objects_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("checkable");

        // Every icon comes from this resource prefix; each row gives only the file name.
        const QString img = QStringLiteral(":/icon/image/");
        // The open action and the open button use the same icon file, and so do the paint, details
        // and summary pairs.
        QTest::newRow("open") << "actionOpen"
                              << "QAction"
                              << "Op&en File"
                              << "Ctrl+O"
                              << "" << img + "4092.png" << false;
        // Paint and aligned are the only checkable actions in this table. Among the buttons, only
        // the paint button is checkable.
        QTest::newRow("paint") << "action_Bepaint"
                               << "QAction"
                               << "&Bepaint"
                               << "Ctrl+B"
                               << "Paint color" << img + "4285.png" << true;
        QTest::newRow("details") << "action_Details"
                                 << "QAction"
                                 << "&Details"
                                 << "Ctrl+D"
                                 << "Show Detail" << img + "4040.png" << false;
        QTest::newRow("summary") << "action_Summary"
                                 << "QAction"
                                 << "&Summary"
                                 << "Ctrl+R"
                                 << "" << img + "4030.png" << false;
        QTest::newRow("aligned") << "action_Aligned"
                                 << "QAction"
                                 << "Sequences are aligned"
                                 << ""
                                 << ""
                                 << "" << true;
        // The text ends in the single ellipsis character, not three dots, and the comparison is
        // exact.
        QTest::newRow("reference") << "action_Reference"
                                   << "QAction"
                                   << "Number sites on a reference…"
                                   << ""
                                   << ""
                                   << "" << false;
        QTest::newRow("sites") << "action_Sites"
                               << "QAction"
                               << "Sites"
                               << ""
                               << ""
                               << "" << false;
        QTest::newRow("exit") << "action_Exit"
                              << "QAction"
                              << "&Exit"
                              << "Ctrl+W"
                              << "" << img + "4067.png" << false;
        QTest::newRow("about") << "actionAbout_Quenmark"
                               << "QAction"
                               << "About Quenmark"
                               << ""
                               << "" << img + "0743.png" << false;
        QTest::newRow("about toolkit") << "actionAbout_Qt"
                                       << "QAction"
                                       << "About Qt"
                                       << ""
                                       << "" << img + "qtcreator_logo_256.png" << false;
        // A button's text can differ from its action twin in wording and mnemonic ("&Open File"
        // against "Op&en File", "&Bepaint!" against "&Bepaint"), so each button has its own row.
        QTest::newRow("open button") << "clButton_openfile"
                                     << "QCommandLinkButton"
                                     << "&Open File"
                                     << ""
                                     << "" << img + "4092.png" << false;
        QTest::newRow("paint button") << "clButton_bepaint"
                                      << "QCommandLinkButton"
                                      << "&Bepaint!"
                                      << ""
                                      << "" << img + "4285.png" << true;
        QTest::newRow("details button") << "clButton_details"
                                        << "QCommandLinkButton"
                                        << "&Details"
                                        << ""
                                        << "" << img + "4040.png" << false;
        QTest::newRow("summary button") << "clButton_summary"
                                        << "QCommandLinkButton"
                                        << "&Summary"
                                        << ""
                                        << "" << img + "4030.png" << false;
        // This row has no icon, so objects() expects the arrow that a default-constructed
        // QCommandLinkButton shows.
        QTest::newRow("split button") << "clButton_Splitter"
                                      << "QCommandLinkButton"
                                      << "Splitter"
                                      << ""
                                      << ""
                                      << "" << false;
        // For a group box the text column is the box's title.
        QTest::newRow("controller") << "groupBox_controller"
                                    << "QGroupBox"
                                    << "Controller"
                                    << ""
                                    << ""
                                    << "" << false;
        QTest::newRow("file box") << "groupBox_fileDisplay"
                                  << "QGroupBox"
                                  << "File"
                                  << ""
                                  << ""
                                  << "" << false;
        QTest::newRow("output box") << "groupBox_output"
                                    << "QGroupBox"
                                    << "Output"
                                    << ""
                                    << ""
                                    << "" << false;
        // For a menu the text column is its title. The objectName also names the menu's entry in
        // the lists that actionNames builds.
        QTest::newRow("file menu") << "menu_File"
                                   << "QMenu"
                                   << "&File"
                                   << ""
                                   << ""
                                   << "" << false;
        QTest::newRow("recent files menu") << "menu_RecentFiles"
                                           << "QMenu"
                                           << "Open &Recent"
                                           << ""
                                           << ""
                                           << "" << false;
        QTest::newRow("tools menu") << "menu_Tools"
                                    << "QMenu"
                                    << "&Tools"
                                    << ""
                                    << ""
                                    << "" << false;
        QTest::newRow("help menu") << "menu_Help"
                                   << "QMenu"
                                   << "&Help"
                                   << ""
                                   << ""
                                   << "" << false;
        // A row whose value columns are all empty checks only that the object exists, has exactly
        // this class, and, as a widget, has no tooltip.
        QTest::newRow("chooser") << "comboBox_itemTitle"
                                 << "QComboBox"
                                 << ""
                                 << ""
                                 << ""
                                 << "" << false;
        QTest::newRow("sequence") << "textEdit_fileContent"
                                  << "QTextEdit"
                                  << ""
                                  << ""
                                  << ""
                                  << "" << false;
        QTest::newRow("output") << "tableWidget_output"
                                << "QTableWidget"
                                << ""
                                << ""
                                << ""
                                << "" << false;
        QTest::newRow("menu bar") << "menuBar"
                                  << "QMenuBar"
                                  << ""
                                  << ""
                                  << ""
                                  << "" << false;
        QTest::newRow("tool bar") << "mainToolBar"
                                  << "QToolBar"
                                  << ""
                                  << ""
                                  << ""
                                  << "" << false;
        QTest::newRow("status bar") << "statusBar"
                                    << "QStatusBar"
                                    << ""
                                    << ""
                                    << ""
                                    << "" << false;
        // The class name is compared as a string, so this object must be a plain QWidget and not a
        // subclass.
        QTest::newRow("central") << "centralWidget"
                                 << "QWidget"
                                 << ""
                                 << ""
                                 << ""
                                 << "" << false;
    }

    // Finds the object by name anywhere under the window, checks its exact class, and then
    // compares only the properties its type has. The casts are exclusive, so at most one type
    // branch runs. The tooltip check after them applies to every widget except menus.
    void objects()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(QString, shortcut);
        QFETCH(QString, toolTip);
        QFETCH(QString, icon);
        QFETCH(bool, checkable);

        QObject *object = m_window->findChild<QObject *>(name);
        // The object name is the failure message, so a failing row says which object is missing.
        QVERIFY2(object, qPrintable(name));
        // A subclass fails here even though the qobject_cast tests below would accept it.
        QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);

        if (auto *action = qobject_cast<QAction *>(object)) {
            QCOMPARE(action->text(), text);
            // Both sides become QKeySequence values, so keys are compared rather than text. An
            // empty string gives an empty sequence, so a row without a shortcut requires that none
            // is set.
            QCOMPARE(action->shortcut(), QKeySequence(shortcut));
            if (!toolTip.isEmpty())
                QCOMPARE(action->toolTip(), toolTip);
            QCOMPARE(action->isCheckable(), checkable);
            QCOMPARE(iconImage(action->icon()), iconImage(QIcon(icon)));
        } else if (auto *button = qobject_cast<QCommandLinkButton *>(object)) {
            QCOMPARE(button->text(), text);
            // A command link button must not have a second line of description text.
            QCOMPARE(button->description(), QString());
            QCOMPARE(button->isCheckable(), checkable);
            if (icon.isEmpty()) // the button class's own arrow
                QCOMPARE(iconImage(button->icon()), iconImage(QCommandLinkButton().icon()));
            else
                QCOMPARE(iconImage(button->icon()), iconImage(QIcon(icon)));
        } else if (auto *box = qobject_cast<QGroupBox *>(object)) {
            QCOMPARE(box->title(), text);
        } else if (auto *menu = qobject_cast<QMenu *>(object)) {
            QCOMPARE(menu->title(), text);
        }
        // Actions never reach this check because QAction is not a QWidget. Menus are excluded
        // explicitly, so every other widget in the table must have an empty tooltip.
        if (auto *widget = qobject_cast<QWidget *>(object); widget && !qobject_cast<QMenu *>(object))
            QCOMPARE(widget->toolTip(), QString());
    }

    // Nothing here shows the window, so size() reads the size the window is built with.
    void layoutAndFonts()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quenmark"));
        QCOMPARE(m_window->size(), QSize(800, 600));
        QCOMPARE(iconImage(m_window->windowIcon()),
                 iconImage(QIcon(QStringLiteral(":/icon/image/Sample1.png"))));

        // The controls beside the file's text, the output below both.
        auto *grid = m_window->findChild<QGridLayout *>(QStringLiteral("gridLayout_4"));
        QVERIFY(grid);
        // Returns a widget's grid cell as {row, column, rowSpan, columnSpan}. The widget is looked
        // up by name under the grid's parent widget. For example, the output box fills both
        // columns of row 1, which gives {1, 0, 1, 2}.
        auto position = [grid](const char *name) {
            int row, column, rowSpan, columnSpan;
            const int index = grid->indexOf(grid->parentWidget()->findChild<QWidget *>(QLatin1String(name)));
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return QList<int>{row, column, rowSpan, columnSpan};
        };
        QCOMPARE(position("groupBox_controller"), QList<int>({0, 0, 1, 1}));
        QCOMPARE(position("groupBox_fileDisplay"), QList<int>({0, 1, 1, 1}));
        QCOMPARE(position("groupBox_output"), QList<int>({1, 0, 1, 2}));

        auto *buttons = m_window->findChild<QVBoxLayout *>(QStringLiteral("verticalLayout_2"));
        QVERIFY(buttons);
        // Every item of this layout is read as a widget. The list must hold exactly these five
        // buttons, in this order.
        QStringList order;
        for (int i = 0; i < buttons->count(); ++i)
            order << buttons->itemAt(i)->widget()->objectName();
        QCOMPARE(order, QStringList({"clButton_openfile", "clButton_bepaint", "clButton_details",
                                     "clButton_summary", "clButton_Splitter"}));

        auto *chooser = m_window->findChild<QComboBox *>(QStringLiteral("comboBox_itemTitle"));
        // The chooser's font family and point size must match exactly.
        QCOMPARE(chooser->font().family(), QStringLiteral("微软雅黑"));
        QCOMPARE(chooser->font().pointSize(), 9);
        // The user can pick an item from the chooser but cannot type one.
        QVERIFY(!chooser->isEditable());
        auto *text = m_window->findChild<QTextEdit *>(QStringLiteral("textEdit_fileContent"));
        QCOMPARE(text->font().family(), QStringLiteral("Courier New"));
        // The file's text is only displayed; the user cannot edit it.
        QVERIFY(text->isReadOnly());

        auto *menuBar = m_window->findChild<QMenuBar *>(QStringLiteral("menuBar"));
        // Top-level menus appear in the menu bar as actions, and actionNames names them by their
        // menus' objectNames.
        QCOMPARE(actionNames(menuBar->actions()), QStringList({"menu_File", "menu_Tools", "menu_Help"}));
        // The recent-files submenu sits between Open and the separator before Exit.
        QCOMPARE(actionNames(m_window->findChild<QMenu *>(QStringLiteral("menu_File"))->actions()),
                 QStringList({"actionOpen", "menu_RecentFiles", "|", "action_Exit"}));
        // Separators follow paint and summary. Several of the later actions have no row in
        // objects_data, so this list is the only place their presence and order are checked.
        QCOMPARE(actionNames(m_window->findChild<QMenu *>(QStringLiteral("menu_Tools"))->actions()),
                 QStringList({"action_Bepaint", "|", "action_Details", "action_Summary", "|",
                              "action_Aligned", "action_Reference", "action_Regions", "action_NoRegions",
                              "action_Sites", "action_Chart", "action_Years", "action_GainLoss",
                              "action_Enzyme", "action_Peptides", "action_EnzymeComparison", "action_Strains",
                              "action_CountsChart"}));
        QCOMPARE(actionNames(m_window->findChild<QMenu *>(QStringLiteral("menu_Help"))->actions()),
                 QStringList({"actionAbout_Quenmark", "|", "actionAbout_Qt"}));
        auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
        // The tool bar must sit in the window's top tool bar area.
        QCOMPARE(m_window->toolBarArea(toolBar), Qt::TopToolBarArea);
        // The tool bar holds open, a separator, then paint, details and summary; it has no exit or
        // numbering actions.
        QCOMPARE(actionNames(toolBar->actions()),
                 QStringList({"actionOpen", "|", "action_Bepaint", "action_Details", "action_Summary"}));
    }

    // Checks the output table and the rest of the window right after construction, before any file
    // is opened.
    void outputTableAndFirstState()
    {
        auto *table = m_window->findChild<QTableWidget *>(QStringLiteral("tableWidget_output"));
        QCOMPARE(table->columnCount(), 6);
        // The table has no rows until a file is read.
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(table->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(table->font().pointSize(), 10);
        // No trigger starts editing a cell.
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(table->alternatingRowColors());
        QVERIFY(table->horizontalHeader()->cascadingSectionResizes());
        QVERIFY(table->horizontalHeader()->stretchLastSection());
        // Row headers are hidden; only the horizontal header is shown.
        QVERIFY(table->verticalHeader()->isHidden());
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        // Header texts contain embedded line breaks, and the first one has a leading space on its
        // third line. All of them must match character for character.
        QCOMPARE(headers, QStringList({"No. of N-linked\nglycosy-lation\n sites", "From", "To", "Sequon",
                                       "Sequon Position", "Amino acid\nsequence"}));

        QCOMPARE(m_window->findChild<QStatusBar *>(QStringLiteral("statusBar"))->currentMessage(),
                 QStringLiteral("Ready!"));
        // Nothing to choose before a file is open.
        QCOMPARE(m_window->findChild<QComboBox *>(QStringLiteral("comboBox_itemTitle"))->count(), 0);
        // The fixture's static isBusy is asked about this bare window, which no fixture instance
        // wraps.
        QVERIFY(!MainWindowFixture::isBusy(m_window.get()));
        const auto widgets = m_window->findChildren<QWidget *>();
        // The first disabled widget ends the test, and its objectName is the failure message.
        for (QWidget *w : widgets)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    }

    // Two routes to the same exit: triggering the action, and pressing its Ctrl+W shortcut.
    void exitClosesWindow_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("action") << false;
        QTest::newRow("Ctrl+W") << true;
    }

    void exitClosesWindow()
    {
        QFETCH(bool, byKey);
        // The window is shown, and the test waits until it is exposed, because the check at the
        // end is that it stops being visible.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_window->isVisible());
        if (byKey) {
            // The window is made active so that the shortcut, sent to the window by keyClick,
            // finds its context.
            m_window->activateWindow();
            QTest::keyClick(m_window.get(), Qt::Key_W, Qt::ControlModifier);
        } else {
            m_window->findChild<QAction *>(QStringLiteral("action_Exit"))->trigger();
        }
        // QTRY_VERIFY processes events while it polls, so a close that happens through a deferred
        // event still passes.
        QTRY_VERIFY(!m_window->isVisible());
    }

    void aboutToolkitBoxIsTitled()
    {
        // The answer is set up before the trigger, so it is ready when the about box appears. seen
        // and title are read only after trigger() returns.
        ModalAnswer answer;
        answer.clickLater(QStringLiteral("OK"));
        m_window->findChild<QAction *>(QStringLiteral("actionAbout_Qt"))->trigger();
        QVERIFY(answer.seen);
        QCOMPARE(answer.title, QStringLiteral("Quenmark v1.0"));
    }

private:
    // Held here so that cleanup can destroy the window before it checks for visible top-level
    // widgets.
    std::unique_ptr<MainWindow> m_window;
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TestMainWindowForm)
#include "tst_mainwindowform.moc"
