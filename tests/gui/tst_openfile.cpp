// Opening files, choosing items and highlighting, storing and the result windows'
// effect on the main window, through the real widgets. Reading and storing run on
// worker threads: every step waits until the window is idle again.

#include "RedText.h"
#include "DialogProgress.h"
#include "EnTableWidget.h"
#include "MainWindow.h"
#include "ResultTableModel.h"
#include "ResultWindow.h"
#include "StrainListModel.h"

#include "ModalScript.h"
#include "ModelCells.h"
#include "OpenThroughDialog.h"
#include "TestDatabase.h"
#include "TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QCommandLinkButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

#include <functional>

#include <unistd.h>

namespace {

// tempTable of window-three-strains.fa: id, name, indexNo, prefixPos, suffixPos,
// tag, tagPos, truncation (positions from 0). The third item's sequon has no
// cleavage residue before it.
const QStringList windowFixtureRows{QStringLiteral("1|>A/strain1|1|2|8|NAT|3|RNATSLKV"),
                                    QStringLiteral("2|>B/strain2|1|0|6|NAS|1|RNASTQKA"),
                                    QStringLiteral("3|>B/strain2|2|6|12|NGT|8|KANGTLRE")};

// A file of many strains with many hits each, whose aggregation takes a while.
QString bigFile(const QString &folder)
{
    const QString path = folder + QStringLiteral("/big.fa");
    if (QFile::exists(path))
        return path;
    QByteArray content;
    const QByteArray sequence = QByteArray("KANSTR").repeated(15) + '\n';
    for (int i = 0; i < 20000; ++i)
        content += ">b" + QByteArray::number(i) + '\n' + sequence;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

} // namespace

class TestOpenFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(openDefaultDatabase(m_dir.filePath(QStringLiteral("temp.dat"))));
    }
    void cleanupTestCase() { closeDefaultDatabase(); }

    void init()
    {
        m_window.reset(new MainWindow);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        DialogProgress::setStepHook(nullptr);
        m_window.reset();
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *w : widgets)
            QVERIFY2(!w->isVisible(), w->metaObject()->className());
    }

    void cancelledFileDialogAsksAgain()
    {
        ModalScript script({rejectDialog(), clickButton(QStringLiteral("OK")), rejectDialog(),
                            clickButton(QStringLiteral("Cancel"))});
        button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles, QStringList({"Open File", "Choose File", "Open File", "Choose File"}));
        QCOMPARE(script.texts.at(1), QStringLiteral("Do you want to choose a file?"));
        QVERIFY(!m_window->isBusy());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quenmark"));
        QCOMPARE(chooser()->count(), 0);
        QCOMPARE(output()->rowCount(), 0);
    }

    void fileDialogOffersFastaEndings()
    {
        QStringList filters;
        ModalScript script({[&filters](QWidget *w) {
                                filters = qobject_cast<QFileDialog *>(w)->nameFilters();
                                qobject_cast<QDialog *>(w)->reject();
                            },
                            clickButton(QStringLiteral("Cancel"))});
        m_window->findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
        QTRY_VERIFY(script.done());
        QCOMPARE(filters.value(0), QStringLiteral("fa Files (*.fa)"));
        QVERIFY(filters.contains(QStringLiteral(
            "FASTA files (*.fasta *.fas *.faa *.fa *.fasta.gz *.fas.gz *.faa.gz *.fa.gz *.gz)")));
        QVERIFY(filters.contains(QStringLiteral("All files (*)")));
    }

    void openingShowsItemsHitsAndHighlight()
    {
        QCOMPARE(chooser()->count(), 0);
        QVERIFY(openFixture(fixture("window-three-strains.fa")));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("window-three-strains.fa - Quenmark"));
        QCOMPARE(m_window->findChild<QGroupBox *>(QStringLiteral("groupBox_fileDisplay"))->title(),
                 QStringLiteral("window-three-strains.fa"));
        // The chooser lists the names through the file's model.
        auto *model = qobject_cast<StrainListModel *>(chooser()->model());
        QVERIFY(model);
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(chooserNames(), QStringList({">A/strain1", ">B/strain2", ">C/strain3"}));
        QCOMPARE(chooser()->currentIndex(), 0);
        QCOMPARE(statusText(), QStringLiteral("HA"));
        QCOMPARE(sequenceView()->toPlainText(), QStringLiteral("MKRNATSLKV"));
        QCOMPARE(redText(), QString());
        QCOMPARE(outputRows(), QList<QStringList>({{"1", "3", "9", "NAT", "4", "RNATSLKV"}}));
        QCOMPARE(storedRows(), windowFixtureRows);
        for (const char *name :
             {"clButton_details", "clButton_summary", "clButton_Splitter", "clButton_openfile"})
            QVERIFY(button(name)->isEnabled());
        QVERIFY(controlsEnabled());

        chooser()->setCurrentIndex(1);
        QCOMPARE(statusText(), QStringLiteral("HA second"));
        QCOMPARE(outputRows(), QList<QStringList>({{"1", "1", "7", "NAS", "2", "RNASTQKA"},
                                                   {"2", "7", "13", "NGT", "9", "KANGTLRE"}}));

        button("clButton_bepaint")->click();
        QCOMPARE(sequenceView()->toPlainText(), QStringLiteral("RNASTQKANGTLRE"));
        QCOMPARE(redText(), QStringLiteral("NAS|NGT"));
        // The output table and the status note stay as they were.
        QCOMPARE(outputRows().size(), 2);
        QCOMPARE(statusText(), QStringLiteral("HA second"));

        chooser()->setCurrentIndex(2);
        QCOMPARE(redText(), QStringLiteral("NAT"));
        QCOMPARE(output()->rowCount(), 0);

        button("clButton_bepaint")->click();
        QCOMPARE(redText(), QString());
        QCOMPARE(sequenceView()->toPlainText(), QStringLiteral("MNATKE"));
    }

    void highlightBeforeAnyFileAppliesToNextFile()
    {
        m_window->findChild<QAction *>(QStringLiteral("action_Bepaint"))->trigger();
        QCOMPARE(sequenceView()->toPlainText(), QString());
        // The button shows the menu's action.
        QVERIFY(button("clButton_bepaint")->isChecked());
        QVERIFY(openFixture(fixture("window-three-strains.fa")));
        QCOMPARE(redText(), QStringLiteral("NAT"));
    }

    void secondFileReplacesFirst_data()
    {
        QTest::addColumn<int>("shownItem"); // the first file's item on display before
        QTest::newRow("from the first item") << 0;
        QTest::newRow("from the last item") << 2;
    }

    void secondFileReplacesFirst()
    {
        QFETCH(int, shownItem);
        QVERIFY(openFixture(fixture("window-three-strains.fa")));
        chooser()->setCurrentIndex(shownItem);
        button("clButton_bepaint")->click();

        QVERIFY(openFixture(fixture("results-three-strains.fa")));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("results-three-strains.fa - Quenmark"));
        QCOMPARE(m_window->findChild<QGroupBox *>(QStringLiteral("groupBox_fileDisplay"))->title(),
                 QStringLiteral("results-three-strains.fa"));
        QCOMPARE(chooserNames(), QStringList({">s1", ">s2", ">s3"}));
        QCOMPARE(chooser()->currentIndex(), 0);
        // The new file's first item is on display, still highlighted.
        QCOMPARE(statusText(), QStringLiteral("first strain"));
        QCOMPARE(sequenceView()->toPlainText(), QStringLiteral("MQEKAANGSTARLQ"));
        QCOMPARE(redText(), QStringLiteral("NGS"));
        QCOMPARE(outputRows(), QList<QStringList>({{"1", "4", "12", "NGS", "7", "KAANGSTARL"}}));
        // tempTable holds the new file's hits alone.
        QCOMPARE(storedRows(),
                 QStringList({"1|>s1|1|3|11|NGS|6|KAANGSTARL", "2|>s2|1|3|11|NGS|6|KAANGSTARL",
                              "3|>s2|2|11|18|NET|14|RLLNETYKA", "4|>s3|1|2|11|NGS|6|RQAANGSTARL"}));
        chooser()->setCurrentIndex(1);
        QCOMPARE(statusText(), QStringLiteral("second strain"));
        QCOMPARE(outputRows().size(), 2);

        // The result windows show the new file's tables.
        button("clButton_summary")->click();
        ResultWindow *window = readyResultWindow();
        QVERIFY(window);
        QCOMPARE(cellRows(tableModel(window, "tableWidget_summary")),
                 QList<QStringList>({{"1", "7", "100(3)"}, {"2", "15", "33.3333(1)"}}));
        window->close();
        QTRY_VERIFY(controlsEnabled());
    }

    // A file that gives no item leaves the window as it was: the previous file stays
    // on display and in use. The reason, when there is one, is the informative text.
    void changedFileIsNotShownAsAnotherItem()
    {
        // The window reads an item again from where it began when the file was
        // opened; a file rewritten since holds something else there.
        const QString path = m_dir.filePath(QStringLiteral("changing.fa"));
        QFile::remove(path);
        QVERIFY(QFile::copy(fixture("window-three-strains.fa"), path));
        QVERIFY(openFixture(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(">X/other /note\nMKRNATSLKVRKNASTK\n>Y/other\nKNASR\n>Z/other\nRNGTR\n");
        file.close();

        chooser()->setCurrentIndex(1);
        QVERIFY2(statusText().contains(QStringLiteral("has changed or gone since it was opened")),
                 qPrintable(statusText()));
        QCOMPARE(sequenceView()->toPlainText(), QString());
        QCOMPARE(output()->rowCount(), 0);
        // The results are the file's as it was read.
        QCOMPARE(chooserNames(), QStringList({">A/strain1", ">B/strain2", ">C/strain3"}));

        QVERIFY(QFile::remove(path));
        chooser()->setCurrentIndex(2);
        QVERIFY(statusText().contains(QStringLiteral("has changed or gone")));
    }

    void refusedFileKeepsPreviousFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // written unless the row is "missing"
        QTest::addColumn<QString>("reason");     // part of the informative text; empty: none

        QTest::newRow("empty file") << "empty.fa" << QByteArray() << "the file is empty";
        // Blank lines are no item either, but the file is not empty.
        QTest::newRow("blank lines only") << "blank.fa" << QByteArray("\n  \n\n") << QString();
        QTest::newRow("binary") << "binary.fa" << QByteArray(">a\nNAS\0K\n", 9) << "NUL byte";
        QTest::newRow("missing") << "missing.fa" << QByteArray() << "No such file or directory";
        // A folder cannot be read, whoever runs the test.
        QTest::newRow("folder") << "folder.fa" << QByteArray() << "Is a directory";
        if (geteuid() != 0)
            QTest::newRow("unreadable")
                << "unreadable.fa" << QByteArray(">a\nKNASR\n") << "Permission denied";
    }

    void refusedFileKeepsPreviousFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);

        QVERIFY(openFixture(fixture("window-three-strains.fa")));
        chooser()->setCurrentIndex(1);
        const QString path = m_dir.filePath(name);
        if (name == QLatin1String("folder.fa")) {
            QVERIFY(QDir().mkpath(path));
        } else if (name != QLatin1String("missing.fa")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
            file.close();
            if (name == QLatin1String("unreadable.fa"))
                QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }

        QSignalSpy finished(m_window.get(), &MainWindow::openFinished);
        ModalScript script({clickButton(QStringLiteral("OK"))});
        // The file dialog takes only files that exist and opens no folder: the path
        // is opened directly, as one gone or replaced by the time it is read.
        m_window->openFile(path);
        QTRY_VERIFY(script.done());
        QTRY_VERIFY(!m_window->isBusy());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(script.titles, QStringList({"File Format Error"}));
        QCOMPARE(script.texts, QStringList({"File Content NULL valid Item!"}));
        if (reason.isEmpty()) {
            QCOMPARE(script.informativeTexts.at(0), QString());
        } else {
            QVERIFY2(script.informativeTexts.at(0).contains(reason),
                     qPrintable(script.informativeTexts.at(0)));
            QCOMPARE(script.textFormats.at(0), Qt::PlainText);
        }

        QCOMPARE(m_window->windowTitle(), QStringLiteral("window-three-strains.fa - Quenmark"));
        QCOMPARE(chooserNames(), QStringList({">A/strain1", ">B/strain2", ">C/strain3"}));
        QCOMPARE(chooser()->currentIndex(), 1);
        QCOMPARE(statusText(), QStringLiteral("HA second"));
        QCOMPARE(outputRows().size(), 2);
        QVERIFY(controlsEnabled());
        QVERIFY(button("clButton_details")->isEnabled());
        QCOMPARE(storedRows(), windowFixtureRows);
        // The previous file is still the one in use.
        chooser()->setCurrentIndex(2);
        QCOMPARE(sequenceView()->toPlainText(), QStringLiteral("MNATKE"));
        QCOMPARE(statusText(), QStringLiteral("NA"));
    }

    // A cancel asked for before the first strain is written: the storing stops
    // there, whatever the worker thread does, and the user is asked what next.
    void cancelWhileStoring_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<bool>("byButton"); // the dialog's Cancel button, or its cancel()
        QTest::addColumn<QString>("answer");
        QTest::newRow("reload, button at step 1") << 1 << true << "Reload";
        QTest::newRow("reload at step 2") << 2 << false << "Reload";
        QTest::newRow("abandon at step 1") << 1 << false << "Cancle";
        QTest::newRow("abandon, button at step 2") << 2 << true << "Cancle";
    }

    void cancelWhileStoring()
    {
        QFETCH(int, cancelAt);
        QFETCH(bool, byButton);
        QFETCH(QString, answer);
        const bool reload = answer == QLatin1String("Reload");

        QList<bool> enabledWhileStoring;
        bool cancelled = false;
        DialogProgress::setStepHook([&](QProgressDialog *dialog, int value) {
            enabledWhileStoring << m_window->centralWidget()->isEnabled() << m_window->menuBar()->isEnabled();
            QCOMPARE(dialog->labelText(), QStringLiteral("Insert Data..."));
            QCOMPARE(dialog->minimum(), 0);
            QCOMPARE(dialog->maximum(), 5);
            QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
            if (value != cancelAt || cancelled)
                return;
            cancelled = true;
            if (byButton)
                dialog->findChild<QPushButton *>()->click();
            else
                dialog->cancel();
        });
        QSignalSpy finished(m_window.get(), &MainWindow::openFinished);
        ModalScript script({chooseFile(fixture("window-three-strains.fa")), clickButton(answer)});
        button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QTRY_VERIFY(!m_window->isBusy());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(script.titles, QStringList({"Open File", "Cancel Comfirm"}));
        QCOMPARE(script.texts.at(1),
                 QStringLiteral("Data of file \"window-three-strains.fa\" has not been analysed "
                                "completely\nReload file \"window-three-strains.fa\" is strongly "
                                "recommended"));
        QCOMPARE(script.textFormats.at(1), Qt::PlainText);
        QVERIFY(!enabledWhileStoring.isEmpty());
        QVERIFY(!enabledWhileStoring.contains(true));

        QVERIFY(controlsEnabled());
        QVERIFY(m_window->findChild<QToolBar *>(QStringLiteral("mainToolBar"))->isEnabled());
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
            QCOMPARE(button(name)->isEnabled(), reload);
        QVERIFY(button("clButton_openfile")->isEnabled());
        // The menu's result commands are the buttons' own: on and off with them.
        for (const char *name : {"action_Details", "action_Summary"})
            QCOMPARE(m_window->findChild<QAction *>(QLatin1String(name))->isEnabled(), reload);
        if (reload)
            QCOMPARE(storedRows(), windowFixtureRows);
        else
            QVERIFY(!tableExists(QStringLiteral("tempTable")));
        // The items are still there to look at.
        chooser()->setCurrentIndex(1);
        QCOMPARE(outputRows().size(), 2);

        // After an abandoned storing the menu, as the buttons, opens no result window
        // (it once opened an empty table); after a reload it opens the whole table.
        DialogProgress::setStepHook(nullptr);
        if (!reload) {
            for (const char *shortcut : {"Ctrl+D", "Ctrl+R"})
                QTest::keySequence(m_window.get(), QKeySequence(QLatin1String(shortcut)));
            m_window->findChild<QAction *>(QStringLiteral("action_Details"))->trigger();
            QCoreApplication::processEvents();
            QVERIFY(m_window->findChildren<ResultWindow *>().isEmpty());
            QVERIFY(controlsEnabled());
            return;
        }
        m_window->findChild<QAction *>(QStringLiteral("action_Details"))->trigger();
        QPointer<ResultWindow> window = readyResultWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        const QAbstractItemModel *model = tableModel(window, "tableWidget_detail");
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(headerLabels(model), ResultTableModel::detailHeaderLabels());
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(controlsEnabled());
    }

    // A cancel at a later step meets a worker that may have finished already (the
    // fixture is tiny): either the storing completes or the user is asked, and the
    // window ends in the state that goes with what happened.
    void lateCancelWhileStoring_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("reload") << "Reload";
        QTest::newRow("abandon") << "Cancle";
    }

    void lateCancelWhileStoring()
    {
        QFETCH(QString, answer);
        bool cancelled = false;
        DialogProgress::setStepHook([&](QProgressDialog *dialog, int value) {
            if (value >= 3 && !cancelled) {
                cancelled = true;
                dialog->cancel();
            }
        });
        ModalScript open({chooseFile(fixture("window-three-strains.fa"))});
        button("clButton_openfile")->click();
        QTRY_VERIFY(open.done());
        ModalScript confirm({clickButton(answer)});
        QTRY_VERIFY(!m_window->isBusy());
        QVERIFY(confirm.titles.isEmpty() || confirm.titles == QStringList({"Cancel Comfirm"}));
        const bool asked = !confirm.titles.isEmpty();
        const bool stored = !asked || answer == QLatin1String("Reload");
        QVERIFY(controlsEnabled());
        QCOMPARE(button("clButton_details")->isEnabled(), stored);
        if (stored)
            QCOMPARE(storedRows(), windowFixtureRows);
        else
            QVERIFY(!tableExists(QStringLiteral("tempTable")));
        qDebug() << (asked ? "the storing was stopped" : "the storing had finished");
    }

    void storingErrorLeavesWindowUsable()
    {
        // A database that cannot be written: every statement of the storing fails.
        QVERIFY(openDefaultDatabase(m_dir.filePath(QStringLiteral("temp.dat")),
                                    QStringLiteral("QSQLITE_OPEN_READONLY")));
        const auto restore =
            qScopeGuard([this] { openDefaultDatabase(m_dir.filePath(QStringLiteral("temp.dat"))); });

        ModalScript script(
            {chooseFile(fixture("window-three-strains.fa")), clickButton(QStringLiteral("OK"))});
        button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QTRY_VERIFY(!m_window->isBusy());
        QCOMPARE(script.titles.at(1), QStringLiteral("Database Error"));
        QVERIFY2(script.texts.at(1).contains(QStringLiteral("readonly")), qPrintable(script.texts.at(1)));
        QCOMPARE(script.textFormats.at(1), Qt::PlainText);
        QVERIFY(controlsEnabled());
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
            QVERIFY(!button(name)->isEnabled());
        QCOMPARE(chooserNames().size(), 3);
        QCOMPARE(outputRows().size(), 1);
    }

    void resultButtonsWithoutFileExplain_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("details") << "clButton_details";
        QTest::newRow("summary") << "clButton_summary";
        QTest::newRow("split") << "clButton_Splitter";
        QTest::newRow("details action") << "action_Details";
        QTest::newRow("summary action") << "action_Summary";
    }

    void resultButtonsWithoutFileExplain()
    {
        QFETCH(QString, trigger);
        ModalScript script({clickButton(QStringLiteral("OK"))});
        activate(trigger);
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles, QStringList({"Choose File"}));
        QCOMPARE(script.texts, QStringList({"Please Choose a \"*.fa\" file!"}));
        QCOMPARE(m_window->findChildren<QMainWindow *>().size(), 0);
        QVERIFY(controlsEnabled());
    }

    void resultWindowDisablesUntilClosed_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("aggregations");
        QTest::newRow("details") << "clButton_details"
                                 << "DetailWindow" << 1;
        QTest::newRow("summary") << "action_Summary"
                                 << "SummaryWindow" << 1;
        QTest::newRow("split") << "clButton_Splitter"
                               << "SplitWindow" << 2;
    }

    void resultWindowDisablesUntilClosed()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, className);
        QFETCH(int, aggregations);
        QVERIFY(openFixture(fixture("window-three-strains.fa")));
        // While the window aggregates, events come through: the controls are off.
        QList<bool> enabledWhileAggregating;
        QList<QPointer<QProgressDialog>> dialogs;
        DialogProgress::setStepHook([&](QProgressDialog *dialog, int) {
            QCOMPARE(dialog->labelText(), QStringLiteral("Process Data..."));
            QCOMPARE(dialog->windowModality(), Qt::WindowModal);
            if (dialogs.isEmpty() || dialogs.last() != dialog)
                dialogs << dialog;
            enabledWhileAggregating << m_window->centralWidget()->isEnabled()
                                    << m_window->menuBar()->isEnabled();
        });
        for (int round = 0; round < 2; ++round) {
            enabledWhileAggregating.clear();
            dialogs.clear();
            activate(trigger);
            QPointer<ResultWindow> window = readyResultWindow();
            QVERIFY(window);
            QCOMPARE(QString::fromLatin1(window->metaObject()->className()), className);
            QVERIFY(window->isVisible());
            QVERIFY(!window->isAggregating());
            QCOMPARE(dialogs.size(), aggregations);
            // The progress dialogs belong to the result window and are gone with the work.
            for (const QPointer<QProgressDialog> &dialog : std::as_const(dialogs))
                QVERIFY(dialog.isNull());
            QVERIFY(!enabledWhileAggregating.isEmpty());
            QVERIFY(!enabledWhileAggregating.contains(true));
            QVERIFY(!controlsEnabled());
            for (EnTableWidget *table : window->findChildren<EnTableWidget *>())
                QVERIFY(table->model()->rowCount() > 0);

            window->close();
            QTRY_VERIFY(window.isNull());
            QVERIFY(controlsEnabled());
            QVERIFY(button("clButton_details")->isEnabled());
        }
    }

    // A result window closed while its aggregation runs goes at once: nothing is
    // shown half done, the main window's controls come back, the stored hits stay
    // usable, and the next window shows the whole tables.
    void closingResultWindowWhileAggregating_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("big");
        for (const char *trigger : {"clButton_details", "clButton_summary", "clButton_Splitter"}) {
            QTest::addRow("%s, at the first step", trigger) << trigger << "first step" << false;
            QTest::addRow("%s, as it opens", trigger) << trigger << "as it opens" << false;
        }
        QTest::newRow("split, at its second table") << "clButton_Splitter"
                                                    << "second table" << false;
        QTest::newRow("details, big file, as it opens") << "clButton_details"
                                                        << "as it opens" << true;
        QTest::newRow("split, big file, at its second table") << "clButton_Splitter"
                                                              << "second table" << true;
    }

    void closingResultWindowWhileAggregating()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, when);
        QFETCH(bool, big);
        const QString file = big ? bigFile(m_dir.path()) : fixture("results-three-strains.fa");
        QVERIFY(!file.isEmpty());
        QVERIFY(openFixture(file, 60000));

        int dialogCount = 0;
        QPointer<QProgressDialog> lastDialog;
        DialogProgress::setStepHook([&](QProgressDialog *dialog, int) {
            if (lastDialog == dialog)
                return;
            lastDialog = dialog;
            ++dialogCount;
            if ((when == QLatin1String("first step") && dialogCount == 1) ||
                (when == QLatin1String("second table") && dialogCount == 2)) {
                // The dialog is the window's: the user closes the window behind it.
                QWidget *window = dialog->parentWidget()->window();
                QMetaObject::invokeMethod(
                    window, [window] { window->close(); }, Qt::QueuedConnection);
            }
        });
        bool shownWhenReady = false;
        activate(trigger);
        QPointer<ResultWindow> window = m_window->findChild<ResultWindow *>();
        QVERIFY(window);
        // A window that hears of its tables after the close has them, hidden.
        connect(window, &ResultWindow::tablesReady, this,
                [&] { shownWhenReady = shownWhenReady || window->isVisible(); });
        if (when == QLatin1String("as it opens")) {
            QVERIFY(window->isAggregating());
            window->close();
        }
        QTRY_VERIFY(window.isNull());
        QVERIFY(!shownWhenReady);
        QVERIFY(controlsEnabled());
        // The closing is no cancel of the stored results.
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
            QVERIFY(button(name)->isEnabled());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(w == m_window.get() || !w->isVisible(), w->metaObject()->className());

        DialogProgress::setStepHook(nullptr);
        activate(trigger);
        window = readyResultWindow(60000);
        QVERIFY(window);
        // The big file has the same 15 sites in every strain, each with one peptide.
        if (const QAbstractItemModel *detail = tableModel(window, "tableWidget_detail"))
            QCOMPARE(detail->rowCount(), big ? 15 : 3);
        if (const QAbstractItemModel *summary = tableModel(window, "tableWidget_summary"))
            QCOMPARE(summary->rowCount(), big ? 15 : 2);
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(controlsEnabled());
    }

    // A cancelled aggregation leaves its table empty under its headers and turns the
    // result buttons off, as a cancelled storing does; the controls come back.
    void cancelledAggregationTurnsResultButtonsOff_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("tables");
        QTest::newRow("details") << "clButton_details" << 1;
        QTest::newRow("summary") << "clButton_summary" << 1;
        QTest::newRow("split") << "clButton_Splitter" << 2;
    }

    void cancelledAggregationTurnsResultButtonsOff()
    {
        QFETCH(QString, trigger);
        QFETCH(int, tables);
        QVERIFY(openFixture(fixture("results-three-strains.fa")));
        DialogProgress::setStepHook([](QProgressDialog *dialog, int) { dialog->cancel(); });
        activate(trigger);
        QPointer<ResultWindow> window = readyResultWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        for (EnTableWidget *table : window->findChildren<EnTableWidget *>()) {
            QCOMPARE(table->model()->rowCount(), 0);
            QCOMPARE(headerLabels(table->model()), table->objectName() == QLatin1String("tableWidget_detail")
                                                       ? ResultTableModel::detailHeaderLabels()
                                                       : ResultTableModel::summaryHeaderLabels());
        }
        QCOMPARE(window->findChildren<EnTableWidget *>().size(), tables);
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
            QVERIFY(!button(name)->isEnabled());
        QVERIFY(controlsEnabled());
        // The stored hits are untouched.
        QCOMPARE(storedRows().size(), 4);
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(controlsEnabled());
    }

    // The program ends while a file is read or stored: the work stops, the storing
    // leaves tempTable as a whole (its transaction is rolled back or complete), and
    // the next window works on the same database.
    void closingMainWindowWhileBusy_data()
    {
        QTest::addColumn<bool>("storing"); // false: still reading
        QTest::newRow("while reading") << false;
        QTest::newRow("while storing") << true;
    }

    void closingMainWindowWhileBusy()
    {
        QFETCH(bool, storing);
        QVERIFY(openFixture(fixture("window-three-strains.fa")));
        const QString file = bigFile(m_dir.path());
        QVERIFY(!file.isEmpty());
        QSignalSpy finished(m_window.get(), &MainWindow::openFinished);
        m_window->openFile(file);
        QVERIFY(m_window->isBusy());
        if (storing)
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QVERIFY(m_window->isBusy());
        m_window.reset();
        const QStringList rows = storedRows();
        QVERIFY2(rows == windowFixtureRows || rows.size() == 20000 * 15,
                 qPrintable(QString::number(rows.size())));

        init();
        QVERIFY(openFixture(fixture("window-three-strains.fa")));
        QCOMPARE(storedRows(), windowFixtureRows);
        QCOMPARE(chooserNames().size(), 3);
    }

private:
    // Opens the file through the Open button and its dialog and waits until it is
    // read and its hits stored.
    bool openFixture(const QString &path, int timeout = 10000)
    {
        QSignalSpy finished(m_window.get(), &MainWindow::openFinished);
        return openThroughDialog(m_window.get(), path, timeout) && finished.count() == 1 &&
               finished.at(0).at(0).toBool();
    }

    // The result window open now, once its tables are ready.
    ResultWindow *readyResultWindow(int timeout = 10000)
    {
        QPointer<ResultWindow> window = m_window->findChild<ResultWindow *>();
        if (!window)
            return nullptr;
        QSignalSpy ready(window.data(), &ResultWindow::tablesReady);
        if (!QTest::qWaitFor([&] { return !window || ready.count() > 0; }, timeout) || !window)
            return nullptr;
        return ready.count() == 1 ? window.data() : nullptr;
    }

    static const QAbstractItemModel *tableModel(QWidget *window, const char *name)
    {
        auto *table = window->findChild<EnTableWidget *>(QLatin1String(name));
        return table ? table->model() : nullptr;
    }

    void activate(const QString &name)
    {
        if (auto *action = m_window->findChild<QAction *>(name))
            action->trigger();
        else
            button(qPrintable(name))->click();
    }

    QCommandLinkButton *button(const char *name)
    {
        return m_window->findChild<QCommandLinkButton *>(QLatin1String(name));
    }
    bool controlsEnabled()
    {
        return m_window->centralWidget()->isEnabled() && m_window->menuBar()->isEnabled() &&
               m_window->findChild<QToolBar *>(QStringLiteral("mainToolBar"))->isEnabled();
    }
    QComboBox *chooser() { return m_window->findChild<QComboBox *>(QStringLiteral("comboBox_itemTitle")); }
    QTableWidget *output()
    {
        return m_window->findChild<QTableWidget *>(QStringLiteral("tableWidget_output"));
    }
    QTextEdit *sequenceView()
    {
        return m_window->findChild<QTextEdit *>(QStringLiteral("textEdit_fileContent"));
    }
    QString statusText() { return m_window->statusBar()->currentMessage(); }

    QStringList chooserNames()
    {
        QStringList names;
        for (int i = 0; i < chooser()->count(); ++i)
            names << chooser()->itemText(i);
        return names;
    }

    QList<QStringList> outputRows()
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
    QString redText() { return ::redText(sequenceView()->document()); }

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
};

QTEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
