#include "DialogProgress.h"

#include <MainWindow.h>

#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include "ModalScript.h"

#include <functional>

namespace {

QString fixture(const char *name)
{
    return QStringLiteral(QUENMARK_TEST_DATA "/") + QLatin1String(name);
}

int storedRows()
{
    QSqlQuery query;
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM tempTable")) || !query.next())
        return -1;
    return query.value(0).toInt();
}

} // namespace

// Opening files, choosing items and highlighting, through the real widgets.
class TestOpenFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("temp.dat")));
        QVERIFY(db.open());
    }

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
        QVERIFY(filters.contains(QStringLiteral("FASTA files (*.fasta *.fas *.faa *.fa)")));
        QVERIFY(filters.contains(QStringLiteral("All files (*)")));
    }

    void openingShowsItemsHitsAndHighlight()
    {
        openFixture("window-three-strains.fa");
        QCOMPARE(m_window->windowTitle(), QStringLiteral("window-three-strains.fa - Quenmark"));
        QCOMPARE(m_window->findChild<QGroupBox *>(QStringLiteral("groupBox_fileDisplay"))->title(),
                 QStringLiteral("window-three-strains.fa"));
        QCOMPARE(chooserNames(), QStringList({">A/strain1", ">B/strain2", ">C/strain3"}));
        QCOMPARE(chooser()->currentIndex(), 0);
        QCOMPARE(statusText(), QStringLiteral("HA"));
        QCOMPARE(sequenceView()->toPlainText(), QStringLiteral("MKRNATSLKV"));
        QCOMPARE(redText(), QString());
        QCOMPARE(outputRows(), QList<QStringList>({{"1", "3", "9", "NAT", "4", "RNATSLKV"}}));
        QCOMPARE(storedRows(), 3);
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter", "clButton_openfile"})
            QVERIFY(button(name)->isEnabled());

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
        QVERIFY(!button("clButton_bepaint")->isChecked());
        openFixture("window-three-strains.fa");
        QCOMPARE(redText(), QStringLiteral("NAT"));
    }

    void fileWithoutItemsKeepsPreviousFile()
    {
        openFixture("window-three-strains.fa");
        chooser()->setCurrentIndex(1);
        const QString empty = m_dir.filePath(QStringLiteral("empty.fa"));
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        ModalScript script({chooseFile(empty), clickButton(QStringLiteral("OK"))});
        button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles.at(1), QStringLiteral("File Format Error"));
        QCOMPARE(script.texts.at(1), QStringLiteral("File Content NULL valid Item!"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("window-three-strains.fa - Quenmark"));
        QCOMPARE(chooserNames(), QStringList({">A/strain1", ">B/strain2", ">C/strain3"}));
        QCOMPARE(outputRows().size(), 2);
        // The previous file is still the one in use.
        chooser()->setCurrentIndex(2);
        QCOMPARE(sequenceView()->toPlainText(), QStringLiteral("MNATKE"));
        QCOMPARE(statusText(), QStringLiteral("NA"));
    }

    void cancelWhileStoring_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("resultButtons");
        QTest::addColumn<int>("rows");
        QTest::newRow("reload at the first item") << 3 << "Reload" << true << 3;
        QTest::newRow("reload at the last item") << 5 << "Reload" << true << 3;
        QTest::newRow("abandon") << 4 << "Cancle" << false << -1;
    }

    void cancelWhileStoring()
    {
        QFETCH(int, cancelAt);
        QFETCH(QString, answer);
        QFETCH(bool, resultButtons);
        QFETCH(int, rows);

        bool disabledWhileStoring = false;
        bool cancelled = false;
        DialogProgress::setStepHook([&](QProgressDialog *dialog, int value) {
            disabledWhileStoring = !m_window->centralWidget()->isEnabled();
            QCOMPARE(dialog->labelText(), QStringLiteral("Insert Data..."));
            QCOMPARE(dialog->maximum(), 5);
            QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
            if (value == cancelAt && !cancelled) {
                cancelled = true;
                dialog->cancel();
            }
        });
        ModalScript script({chooseFile(fixture("window-three-strains.fa")), clickButton(answer)});
        button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles.at(1), QStringLiteral("Cancel Comfirm"));
        QCOMPARE(script.texts.at(1), QStringLiteral("Data of file \"window-three-strains.fa\" has not been analysed "
                                                    "completely\nReload file \"window-three-strains.fa\" is strongly "
                                                    "recommended"));
        QVERIFY(disabledWhileStoring);
        QVERIFY(m_window->centralWidget()->isEnabled());
        QVERIFY(m_window->menuBar()->isEnabled());
        for (const char *name : {"clButton_details", "clButton_summary", "clButton_Splitter"})
            QCOMPARE(button(name)->isEnabled(), resultButtons);
        QVERIFY(button("clButton_openfile")->isEnabled());
        QVERIFY(m_window->findChild<QAction *>(QStringLiteral("action_Details"))->isEnabled());
        QCOMPARE(storedRows(), rows);
        // The items are still there to look at.
        chooser()->setCurrentIndex(1);
        QCOMPARE(outputRows().size(), 2);
        if (!resultButtons) {
            // The menu still opens a result window, which has nothing to show.
            m_window->findChild<QAction *>(QStringLiteral("action_Details"))->trigger();
            const auto windows = m_window->findChildren<QMainWindow *>();
            QCOMPARE(windows.size(), 1);
            QVERIFY(windows.first()->isVisible());
            QCOMPARE(windows.first()->findChild<QTableWidget *>()->rowCount(), 0);
            windows.first()->close();
            QVERIFY(m_window->centralWidget()->isEnabled());
        }
    }

    void storingErrorLeavesWindowUsable()
    {
        // A database that cannot be written: every statement of the storing fails.
        QSqlDatabase db = QSqlDatabase::database();
        db.close();
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        const auto restore = qScopeGuard([] {
            QSqlDatabase db = QSqlDatabase::database();
            db.close();
            db.setConnectOptions();
            db.open();
        });

        ModalScript script({chooseFile(fixture("window-three-strains.fa")), clickButton(QStringLiteral("OK"))});
        button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles.at(1), QStringLiteral("Database Error"));
        QVERIFY2(!script.texts.at(1).trimmed().isEmpty(), "the driver's text is shown");
        QVERIFY(m_window->centralWidget()->isEnabled());
        QVERIFY(m_window->menuBar()->isEnabled());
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
    }

    void resultButtonsWithoutFileExplain()
    {
        QFETCH(QString, trigger);
        ModalScript script({clickButton(QStringLiteral("OK"))});
        if (auto *action = m_window->findChild<QAction *>(trigger))
            action->trigger();
        else
            button(qPrintable(trigger))->click();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles, QStringList({"Choose File"}));
        QCOMPARE(script.texts, QStringList({"Please Choose a \"*.fa\" file!"}));
        QCOMPARE(m_window->findChildren<QMainWindow *>().size(), 0);
        QVERIFY(m_window->centralWidget()->isEnabled());
    }

    void resultWindowDisablesUntilClosed_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("className");
        QTest::newRow("details") << "clButton_details" << "DetailWindow";
        QTest::newRow("summary") << "action_Summary" << "SummaryWindow";
        QTest::newRow("split") << "clButton_Splitter" << "SplitWindow";
    }

    void resultWindowDisablesUntilClosed()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, className);
        openFixture("window-three-strains.fa");
        // While the window aggregates, events come through: the controls are off.
        QList<bool> enabledWhileAggregating;
        DialogProgress::setStepHook([&](QProgressDialog *dialog, int) {
            QCOMPARE(dialog->labelText(), QStringLiteral("Process Data..."));
            enabledWhileAggregating << m_window->centralWidget()->isEnabled();
        });
        for (int round = 0; round < 2; ++round) {
            enabledWhileAggregating.clear();
            if (auto *action = m_window->findChild<QAction *>(trigger))
                action->trigger();
            else
                button(qPrintable(trigger))->click();
            const auto windows = m_window->findChildren<QMainWindow *>();
            QCOMPARE(windows.size(), round + 1);
            QMainWindow *window = windows.last();
            QCOMPARE(QString::fromLatin1(window->metaObject()->className()), className);
            QVERIFY(window->isVisible());
            QVERIFY(!m_window->centralWidget()->isEnabled());
            QVERIFY(!m_window->menuBar()->isEnabled());
            QVERIFY(!enabledWhileAggregating.isEmpty());
            QVERIFY(!enabledWhileAggregating.contains(true));
            window->close();
            QVERIFY(!window->isVisible());
            QVERIFY(m_window->centralWidget()->isEnabled());
            QVERIFY(m_window->menuBar()->isEnabled());
        }
    }

private:
    void openFixture(const char *name)
    {
        ModalScript script({chooseFile(fixture(name))});
        button("clButton_openfile")->click();
        QTRY_VERIFY(script.done());
    }

    QCommandLinkButton *button(const char *name)
    {
        return m_window->findChild<QCommandLinkButton *>(QLatin1String(name));
    }
    QComboBox *chooser() { return m_window->findChild<QComboBox *>(QStringLiteral("comboBox_itemTitle")); }
    QTableWidget *output() { return m_window->findChild<QTableWidget *>(QStringLiteral("tableWidget_output")); }
    QTextEdit *sequenceView() { return m_window->findChild<QTextEdit *>(QStringLiteral("textEdit_fileContent")); }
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
    QString redText()
    {
        QStringList red;
        const QTextDocument *document = sequenceView()->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.charFormat().foreground().color() == QColor(0xff, 0, 0))
                    red << fragment.text();
            }
        }
        return red.join(QLatin1Char('|'));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MainWindow> m_window;
};

QTEST_MAIN(TestOpenFile)
#include "tst_openfile.moc"
