// Opening files, choosing items and highlighting, storing and the result windows'
// effect on the main window, through the real widgets. Reading and storing run on
// worker threads: every step waits until the window is idle again.

#include "DialogProgress.h"
#include "EnTableWidget.h"
#include "ResultTableModel.h"
#include "ResultWindow.h"
#include "StrainListModel.h"

#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "ModelCells.h"
#include "RowTrigger.h"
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

// A file of strains with one hit each, enough to fill the storing's first insert
// statement while strains are left to write.
constexpr int oneHitStrains = 1000;
QString oneHitStrainsFile(const QString &folder)
{
    const QString path = folder + QStringLiteral("/one-hit-strains.fa");
    QByteArray content;
    for (int i = 0; i < oneHitStrains; ++i)
        content += ">s" + QByteArray::number(i) + "\nMKRNATSLKV\n";
    return writeFile(path, content) ? path : QString();
}

} // namespace

class TestOpenFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_main.openStore()); }
    void init() { QVERIFY(m_main.showWindow()); }
    void cleanup()
    {
        DialogProgress::setStepHook(nullptr);
        QCOMPARE(m_main.shownAfterClosing(), QString());
    }

    void cancelledFileDialogAsksAgain()
    {
        ModalScript script({rejectDialog(), clickButton(QStringLiteral("OK")), rejectDialog(),
                            clickButton(QStringLiteral("Cancel"))});
        m_main.button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles, QStringList({"Open File", "Choose File", "Open File", "Choose File"}));
        QCOMPARE(script.texts.at(1), QStringLiteral("Do you want to choose a file?"));
        QVERIFY(!m_main.isBusy());
        QCOMPARE(m_main->windowTitle(), QStringLiteral("Quenmark"));
        QCOMPARE(m_main.chooser()->count(), 0);
        QCOMPARE(m_main.output()->rowCount(), 0);
    }

    void fileDialogOffersFastaEndings()
    {
        QStringList filters;
        ModalScript script({[&filters](QWidget *w) {
                                filters = qobject_cast<QFileDialog *>(w)->nameFilters();
                                qobject_cast<QDialog *>(w)->reject();
                            },
                            clickButton(QStringLiteral("Cancel"))});
        m_main->findChild<QAction *>(QStringLiteral("actionOpen"))->trigger();
        QTRY_VERIFY(script.done());
        QCOMPARE(filters.value(0), QStringLiteral("fa Files (*.fa)"));
        QVERIFY(filters.contains(QStringLiteral(
            "FASTA files (*.fasta *.fas *.faa *.fa *.fasta.gz *.fas.gz *.faa.gz *.fa.gz *.gz)")));
        QVERIFY(filters.contains(QStringLiteral("All files (*)")));
    }

    void openingShowsItemsHitsAndHighlight()
    {
        QCOMPARE(m_main.chooser()->count(), 0);
        QVERIFY(m_main.open(fixture("window-three-strains.fa")));
        QCOMPARE(m_main->windowTitle(), QStringLiteral("window-three-strains.fa - Quenmark"));
        QCOMPARE(m_main->findChild<QGroupBox *>(QStringLiteral("groupBox_fileDisplay"))->title(),
                 QStringLiteral("window-three-strains.fa"));
        // The chooser lists the names through the file's model.
        auto *model = qobject_cast<StrainListModel *>(m_main.chooser()->model());
        QVERIFY(model);
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(m_main.chooserNames(), QStringList({">A/strain1", ">B/strain2", ">C/strain3"}));
        QCOMPARE(m_main.chooser()->currentIndex(), 0);
        QCOMPARE(m_main.statusText(), QStringLiteral("HA"));
        QCOMPARE(m_main.sequenceView()->toPlainText(), QStringLiteral("MKRNATSLKV"));
        QCOMPARE(m_main.redText(), QString());
        QCOMPARE(m_main.outputRows(), QList<QStringList>({{"1", "3", "9", "NAT", "4", "RNATSLKV"}}));
        QCOMPARE(storedRows(), windowFixtureRows);
        for (const char *name :
             {"clButton_details", "clButton_summary", "clButton_Splitter", "clButton_openfile"})
            QVERIFY(m_main.button(name)->isEnabled());
        QVERIFY(m_main.controlsEnabled());

        m_main.chooser()->setCurrentIndex(1);
        QCOMPARE(m_main.statusText(), QStringLiteral("HA second"));
        QCOMPARE(m_main.outputRows(), QList<QStringList>({{"1", "1", "7", "NAS", "2", "RNASTQKA"},
                                                          {"2", "7", "13", "NGT", "9", "KANGTLRE"}}));

        m_main.button("clButton_bepaint")->click();
        QCOMPARE(m_main.sequenceView()->toPlainText(), QStringLiteral("RNASTQKANGTLRE"));
        QCOMPARE(m_main.redText(), QStringLiteral("NAS|NGT"));
        // The output table and the status note stay as they were.
        QCOMPARE(m_main.outputRows().size(), 2);
        QCOMPARE(m_main.statusText(), QStringLiteral("HA second"));

        m_main.chooser()->setCurrentIndex(2);
        QCOMPARE(m_main.redText(), QStringLiteral("NAT"));
        QCOMPARE(m_main.output()->rowCount(), 0);

        m_main.button("clButton_bepaint")->click();
        QCOMPARE(m_main.redText(), QString());
        QCOMPARE(m_main.sequenceView()->toPlainText(), QStringLiteral("MNATKE"));
    }

    void highlightBeforeAnyFileAppliesToNextFile()
    {
        m_main.action("action_Bepaint")->trigger();
        QCOMPARE(m_main.sequenceView()->toPlainText(), QString());
        // The button shows the menu's action.
        QVERIFY(m_main.button("clButton_bepaint")->isChecked());
        QVERIFY(m_main.open(fixture("window-three-strains.fa")));
        QCOMPARE(m_main.redText(), QStringLiteral("NAT"));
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
        QVERIFY(m_main.open(fixture("window-three-strains.fa")));
        m_main.chooser()->setCurrentIndex(shownItem);
        m_main.button("clButton_bepaint")->click();

        QVERIFY(m_main.open(fixture("results-three-strains.fa")));
        QCOMPARE(m_main->windowTitle(), QStringLiteral("results-three-strains.fa - Quenmark"));
        QCOMPARE(m_main->findChild<QGroupBox *>(QStringLiteral("groupBox_fileDisplay"))->title(),
                 QStringLiteral("results-three-strains.fa"));
        QCOMPARE(m_main.chooserNames(), QStringList({">s1", ">s2", ">s3"}));
        QCOMPARE(m_main.chooser()->currentIndex(), 0);
        // The new file's first item is on display, still highlighted.
        QCOMPARE(m_main.statusText(), QStringLiteral("first strain"));
        QCOMPARE(m_main.sequenceView()->toPlainText(), QStringLiteral("MQEKAANGSTARLQ"));
        QCOMPARE(m_main.redText(), QStringLiteral("NGS"));
        QCOMPARE(m_main.outputRows(), QList<QStringList>({{"1", "4", "12", "NGS", "7", "KAANGSTARL"}}));
        // tempTable holds the new file's hits alone.
        QCOMPARE(storedRows(),
                 QStringList({"1|>s1|1|3|11|NGS|6|KAANGSTARL", "2|>s2|1|3|11|NGS|6|KAANGSTARL",
                              "3|>s2|2|11|18|NET|14|RLLNETYKA", "4|>s3|1|2|11|NGS|6|RQAANGSTARL"}));
        m_main.chooser()->setCurrentIndex(1);
        QCOMPARE(m_main.statusText(), QStringLiteral("second strain"));
        QCOMPARE(m_main.outputRows().size(), 2);

        // The result windows show the new file's tables.
        m_main.button("clButton_summary")->click();
        ResultWindow *window = m_main.readyResultWindow();
        QVERIFY(window);
        QCOMPARE(cellRows(tableModel(window, "tableWidget_summary")),
                 QList<QStringList>({{"1", "7", "100(3)"}, {"2", "15", "33.3333(1)"}}));
        window->close();
        QTRY_VERIFY(m_main.controlsEnabled());
    }

    // A file that gives no item leaves the window as it was: the previous file stays
    // on display and in use. The reason, when there is one, is the informative text.
    void changedFileIsNotShownAsAnotherItem()
    {
        // The window reads an item again from where it began when the file was
        // opened; a file rewritten since holds something else there.
        const QString path = m_main.filePath(QStringLiteral("changing.fa"));
        QFile::remove(path);
        QVERIFY(QFile::copy(fixture("window-three-strains.fa"), path));
        QVERIFY(m_main.open(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(">X/other /note\nMKRNATSLKVRKNASTK\n>Y/other\nKNASR\n>Z/other\nRNGTR\n");
        file.close();

        m_main.chooser()->setCurrentIndex(1);
        QVERIFY2(m_main.statusText().contains(QStringLiteral("has changed or gone since it was opened")),
                 qPrintable(m_main.statusText()));
        QCOMPARE(m_main.sequenceView()->toPlainText(), QString());
        QCOMPARE(m_main.output()->rowCount(), 0);
        // The results are the file's as it was read.
        QCOMPARE(m_main.chooserNames(), QStringList({">A/strain1", ">B/strain2", ">C/strain3"}));

        QVERIFY(QFile::remove(path));
        m_main.chooser()->setCurrentIndex(2);
        QVERIFY(m_main.statusText().contains(QStringLiteral("has changed or gone")));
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

        QVERIFY(m_main.open(fixture("window-three-strains.fa")));
        m_main.chooser()->setCurrentIndex(1);
        const QString path = m_main.filePath(name);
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

        Openings finished(m_main);
        ModalScript script({clickButton(QStringLiteral("OK"))});
        // The file dialog takes only files that exist and opens no folder: the path
        // is opened directly, as one gone or replaced by the time it is read.
        m_main.openFile(path);
        QTRY_VERIFY(script.done());
        QTRY_VERIFY(!m_main.isBusy());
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

        QCOMPARE(m_main->windowTitle(), QStringLiteral("window-three-strains.fa - Quenmark"));
        QCOMPARE(m_main.chooserNames(), QStringList({">A/strain1", ">B/strain2", ">C/strain3"}));
        QCOMPARE(m_main.chooser()->currentIndex(), 1);
        QCOMPARE(m_main.statusText(), QStringLiteral("HA second"));
        QCOMPARE(m_main.outputRows().size(), 2);
        QVERIFY(m_main.controlsEnabled());
        QVERIFY(m_main.button("clButton_details")->isEnabled());
        QCOMPARE(storedRows(), windowFixtureRows);
        // The previous file is still the one in use.
        m_main.chooser()->setCurrentIndex(2);
        QCOMPARE(m_main.sequenceView()->toPlainText(), QStringLiteral("MNATKE"));
        QCOMPARE(m_main.statusText(), QStringLiteral("NA"));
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
            enabledWhileStoring << m_main->centralWidget()->isEnabled() << m_main->menuBar()->isEnabled();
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
        Openings finished(m_main);
        ModalScript script({chooseFile(fixture("window-three-strains.fa")), clickButton(answer)});
        m_main.button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QTRY_VERIFY(!m_main.isBusy());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(script.titles, QStringList({"Open File", "Cancel Comfirm"}));
        QCOMPARE(script.texts.at(1),
                 QStringLiteral("Data of file \"window-three-strains.fa\" has not been analysed "
                                "completely\nReload file \"window-three-strains.fa\" is strongly "
                                "recommended"));
        QCOMPARE(script.textFormats.at(1), Qt::PlainText);
        QVERIFY(!enabledWhileStoring.isEmpty());
        QVERIFY(!enabledWhileStoring.contains(true));

        QVERIFY(m_main.controlsEnabled());
        QVERIFY(m_main->findChild<QToolBar *>(QStringLiteral("mainToolBar"))->isEnabled());
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
            QCOMPARE(m_main.button(name)->isEnabled(), reload);
        QVERIFY(m_main.button("clButton_openfile")->isEnabled());
        // The menu's result commands are the buttons' own: on and off with them.
        for (const char *name : {"action_Details", "action_Summary"})
            QCOMPARE(m_main.action(name)->isEnabled(), reload);
        if (reload)
            QCOMPARE(storedRows(), windowFixtureRows);
        else
            QVERIFY(!tableExists(QStringLiteral("tempTable")));
        // The items are still there to look at.
        m_main.chooser()->setCurrentIndex(1);
        QCOMPARE(m_main.outputRows().size(), 2);

        // After an abandoned storing the menu, as the buttons, opens no result window
        // (it once opened an empty table); after a reload it opens the whole table.
        DialogProgress::setStepHook(nullptr);
        if (!reload) {
            for (const char *shortcut : {"Ctrl+D", "Ctrl+R"})
                QTest::keySequence(m_main.window(), QKeySequence(QLatin1String(shortcut)));
            m_main.action("action_Details")->trigger();
            QCoreApplication::processEvents();
            QVERIFY(m_main->findChildren<ResultWindow *>().isEmpty());
            QVERIFY(m_main.controlsEnabled());
            return;
        }
        m_main.action("action_Details")->trigger();
        QPointer<ResultWindow> window = m_main.readyResultWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        const QAbstractItemModel *model = tableModel(window, "tableWidget_detail");
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(headerLabels(model), ResultTableModel::detailHeaderLabels());
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(m_main.controlsEnabled());
    }

    // A cancel once the storing has begun writing. Every step is reported, and the
    // storing is held at row 64 (written while strains are left) until the window
    // has handled the steps before: a cancel at the first strain's step comes
    // midway, and the user is asked; one at the last step, which comes once the
    // table is committed, comes after the end and changes nothing.
    void lateCancelWhileStoring_data()
    {
        QTest::addColumn<bool>("midway"); // false: at the last step
        QTest::addColumn<QString>("answer");
        QTest::newRow("first strain, reload") << true << "Reload";
        QTest::newRow("first strain, abandon") << true << "Cancle";
        QTest::newRow("last step") << false << QString();
    }

    void lateCancelWhileStoring()
    {
        QFETCH(bool, midway);
        QFETCH(QString, answer);
        // The hold is a trigger of tempTable, which a first file makes.
        QVERIFY(m_main.open(fixture("window-three-strains.fa")));
        const QString file = oneHitStrainsFile(m_main.folderPath());
        QVERIFY(!file.isEmpty());
        const EveryProgressStep everyStep;
        RowHold hold("holdStoring", 64, [] {});
        QVERIFY(hold.install());

        QList<int> steps; // of the first storing; a storing's steps rise
        bool firstEnded = false;
        DialogProgress::setStepHook([&](QProgressDialog *dialog, int value) {
            firstEnded = firstEnded || (!steps.isEmpty() && value <= steps.last());
            if (firstEnded)
                return;
            steps << value;
            if (value == (midway ? 3 : dialog->maximum()))
                dialog->cancel();
        });
        QList<ModalScript::Step> answers{chooseFile(file)};
        if (midway)
            answers << clickButton(answer);
        ModalScript script(answers);
        m_main.button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QTRY_VERIFY_WITH_TIMEOUT(!m_main.isBusy(), 30000);
        QCOMPARE(script.titles,
                 midway ? QStringList({"Open File", "Cancel Comfirm"}) : QStringList({"Open File"}));
        QCOMPARE(steps.mid(0, 3), (QList<int>{1, 2, 3}));
        // Stopped midway, the storing never reached its end.
        QCOMPARE(steps.last() == oneHitStrains + 2, !midway);

        const bool stored = !midway || answer == QLatin1String("Reload");
        QVERIFY(m_main.controlsEnabled());
        QCOMPARE(m_main.button("clButton_details")->isEnabled(), stored);
        if (stored)
            QCOMPARE(storedRows().size(), oneHitStrains);
        else
            QVERIFY(!tableExists(QStringLiteral("tempTable")));
        QCOMPARE(m_main.chooser()->count(), oneHitStrains);
    }

    void storingErrorLeavesWindowUsable()
    {
        // A database that cannot be written: every statement of the storing fails.
        QVERIFY(m_main.openStore(QStringLiteral("QSQLITE_OPEN_READONLY")));
        const auto restore = qScopeGuard([this] { m_main.openStore(); });

        ModalScript script(
            {chooseFile(fixture("window-three-strains.fa")), clickButton(QStringLiteral("OK"))});
        m_main.button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QTRY_VERIFY(!m_main.isBusy());
        QCOMPARE(script.titles.at(1), QStringLiteral("Database Error"));
        QVERIFY2(script.texts.at(1).contains(QStringLiteral("readonly")), qPrintable(script.texts.at(1)));
        QCOMPARE(script.textFormats.at(1), Qt::PlainText);
        QVERIFY(m_main.controlsEnabled());
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
            QVERIFY(!m_main.button(name)->isEnabled());
        QCOMPARE(m_main.chooserNames().size(), 3);
        QCOMPARE(m_main.outputRows().size(), 1);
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
        QCOMPARE(m_main->findChildren<QMainWindow *>().size(), 0);
        QVERIFY(m_main.controlsEnabled());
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
        QVERIFY(m_main.open(fixture("window-three-strains.fa")));
        // While the window aggregates, events come through: the controls are off.
        QList<bool> enabledWhileAggregating;
        QList<QPointer<QProgressDialog>> dialogs;
        DialogProgress::setStepHook([&](QProgressDialog *dialog, int) {
            QCOMPARE(dialog->labelText(), QStringLiteral("Process Data..."));
            QCOMPARE(dialog->windowModality(), Qt::WindowModal);
            if (dialogs.isEmpty() || dialogs.last() != dialog)
                dialogs << dialog;
            enabledWhileAggregating << m_main->centralWidget()->isEnabled() << m_main->menuBar()->isEnabled();
        });
        for (int round = 0; round < 2; ++round) {
            enabledWhileAggregating.clear();
            dialogs.clear();
            activate(trigger);
            QPointer<ResultWindow> window = m_main.readyResultWindow();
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
            QVERIFY(!m_main.controlsEnabled());
            for (EnTableWidget *table : window->findChildren<EnTableWidget *>())
                QVERIFY(table->model()->rowCount() > 0);

            window->close();
            QTRY_VERIFY(window.isNull());
            QVERIFY(m_main.controlsEnabled());
            QVERIFY(m_main.button("clButton_details")->isEnabled());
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
        const QString file = big ? bigFile(m_main.folderPath()) : fixture("results-three-strains.fa");
        QVERIFY(!file.isEmpty());
        QVERIFY(m_main.open(file, 60000));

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
        QPointer<ResultWindow> window = m_main->findChild<ResultWindow *>();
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
        QVERIFY(m_main.controlsEnabled());
        // The closing is no cancel of the stored results.
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
            QVERIFY(m_main.button(name)->isEnabled());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY2(w == m_main.window() || !w->isVisible(), w->metaObject()->className());

        DialogProgress::setStepHook(nullptr);
        activate(trigger);
        window = m_main.readyResultWindow(60000);
        QVERIFY(window);
        // The big file has the same 15 sites in every strain, each with one peptide.
        if (const QAbstractItemModel *detail = tableModel(window, "tableWidget_detail"))
            QCOMPARE(detail->rowCount(), big ? 15 : 3);
        if (const QAbstractItemModel *summary = tableModel(window, "tableWidget_summary"))
            QCOMPARE(summary->rowCount(), big ? 15 : 2);
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(m_main.controlsEnabled());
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
        QVERIFY(m_main.open(fixture("results-three-strains.fa")));
        DialogProgress::setStepHook([](QProgressDialog *dialog, int) { dialog->cancel(); });
        activate(trigger);
        QPointer<ResultWindow> window = m_main.readyResultWindow();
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
            QVERIFY(!m_main.button(name)->isEnabled());
        QVERIFY(m_main.controlsEnabled());
        // The stored hits are untouched.
        QCOMPARE(storedRows().size(), 4);
        window->close();
        QTRY_VERIFY(window.isNull());
        QVERIFY(m_main.controlsEnabled());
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
        QVERIFY(m_main.open(fixture("window-three-strains.fa")));
        const QString file = bigFile(m_main.folderPath());
        QVERIFY(!file.isEmpty());
        Openings finished(m_main);
        m_main.openFile(file);
        QVERIFY(m_main.isBusy());
        if (storing)
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QVERIFY(m_main.isBusy());
        m_main.closeWindow();
        const QStringList rows = storedRows();
        QVERIFY2(rows == windowFixtureRows || rows.size() == 20000 * 15,
                 qPrintable(QString::number(rows.size())));

        QVERIFY(m_main.showWindow());
        QVERIFY(m_main.open(fixture("window-three-strains.fa")));
        QCOMPARE(storedRows(), windowFixtureRows);
        QCOMPARE(m_main.chooserNames().size(), 3);
    }

private:
    static const QAbstractItemModel *tableModel(QWidget *window, const char *name)
    {
        auto *table = window->findChild<EnTableWidget *>(QLatin1String(name));
        return table ? table->model() : nullptr;
    }

    void activate(const QString &name)
    {
        if (auto *action = m_main->findChild<QAction *>(name))
            action->trigger();
        else
            m_main.button(qPrintable(name))->click();
    }

    MainWindowFixture m_main;
};

QTEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
