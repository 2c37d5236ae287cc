// The main window's views of the file's sites: the Tools menu opens the
// conservation chart, the sites over time and the gain and loss table, each once;
// the summary and split windows open the chart; every view follows the file on
// display and its numbering, and the gain and loss table compares with the chosen
// item unless sites are numbered on a reference.
// numbering-reference.fa: ref has a sequon at residue 6; ins is ref with an N
// inserted after residue 19, which makes a sequon there: by position 6 and 20, on
// ref 6 and 19a.

#include "ConservationChartWindow.h"
#include "GainLossModel.h"
#include "GainLossWindow.h"
#include "HitSet.h"
#include "ResultWindow.h"
#include "SiteTable.h"
#include "YearHeatMapWindow.h"
#include "YearTable.h"

#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "TestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class TestSiteViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_main.openStore()); }
    void init() { QVERIFY(m_main.showWindow()); }
    void cleanup() { QCOMPARE(m_main.shownAfterClosing(), QString()); }

    void viewsNeedAFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("chart") << QStringLiteral("action_Chart");
        QTest::newRow("years") << QStringLiteral("action_Years");
        QTest::newRow("gain and loss") << QStringLiteral("action_GainLoss");
        QTest::newRow("strains") << QStringLiteral("action_Strains");
        QTest::newRow("sequons per strain over time") << QStringLiteral("action_CountsChart");
    }

    void viewsNeedAFile()
    {
        QFETCH(QString, action);
        ModalScript script({clickButton(QStringLiteral("OK"))});
        m_main->findChild<QAction *>(action)->trigger();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles, QStringList({"Choose File"}));
        QVERIFY(!m_main->findChild<ConservationChartWindow *>());
        QVERIFY(!m_main->findChild<YearHeatMapWindow *>());
        QVERIFY(!m_main->findChild<GainLossWindow *>());
    }

    // Each view opens once from the Tools menu and shows the file's sites.
    void toolsMenuOpensEachViewOnce()
    {
        QVERIFY(m_main.open(fixture("numbering-reference.fa")));
        for (int twice = 0; twice < 2; ++twice) {
            m_main.action("action_Chart")->trigger();
            m_main.action("action_Years")->trigger();
            m_main.action("action_GainLoss")->trigger();
        }
        QCOMPARE(m_main->findChildren<ConservationChartWindow *>().size(), 1);
        QCOMPARE(m_main->findChildren<YearHeatMapWindow *>().size(), 1);
        QCOMPARE(m_main->findChildren<GainLossWindow *>().size(), 1);
        auto *chart = m_main->findChild<ConservationChartWindow *>();
        auto *years = m_main->findChild<YearHeatMapWindow *>();
        QVERIFY(chart->isVisible() && years->isVisible());
        QTRY_VERIFY(!chart->isCounting() && !years->isCounting() && !gainLoss()->isCounting());
        QCOMPARE(siteLabels(*chart->sites()), QStringList({"6", "20"}));
        QCOMPARE(years->table()->rowCount(), 2);
        QCOMPARE(years->table()->yearLabel(0), QStringLiteral("unknown"));
        chart->close();
        years->close();
        gainLoss()->close();
        QTRY_VERIFY(!m_main->findChild<ConservationChartWindow *>());
    }

    void viewsCloseOnKeys_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const char *const actions[] = {"action_Sites",    "action_Chart",      "action_Years",
                                       "action_GainLoss", "action_Peptides",   "action_EnzymeComparison",
                                       "action_Strains",  "action_CountsChart"};
        for (const char *name : actions) {
            QTest::addRow("%s, Ctrl+W", name)
                << QString::fromLatin1(name) << int(Qt::Key_W) << int(Qt::ControlModifier);
            QTest::addRow("%s, Esc", name)
                << QString::fromLatin1(name) << int(Qt::Key_Escape) << int(Qt::NoModifier);
        }
    }

    // Each view closes on Ctrl+W and on Esc, from wherever its focus is, and the
    // main window stays.
    void viewsCloseOnKeys()
    {
        QFETCH(QString, action);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QVERIFY(m_main.open(fixture("numbering-reference.fa")));
        const QWidgetList before = QApplication::topLevelWidgets();
        m_main->findChild<QAction *>(action)->trigger();
        QPointer<QWidget> view;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != m_main.window() && !before.contains(w))
                view = w;
        }
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowActive(view));
        QWidget *focused = view->focusWidget() ? view->focusWidget() : view.data();
        QTest::keyClick(focused, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(view.isNull());
        QVERIFY(m_main->isVisible());
    }

    // Against the chosen item by position; against the numbering's reference once
    // sites are numbered on one, whatever item is chosen.
    void gainLossFollowsTheChosenItemAndTheNumbering()
    {
        QVERIFY(m_main.open(fixture("numbering-reference.fa")));
        m_main.action("action_GainLoss")->trigger();
        QTRY_VERIFY(!gainLoss()->isCounting());
        QCOMPARE(changeRows(), QList<QStringList>({{">ref", "", "", ""}, {">ins", "20", "", ""}}));

        m_main.chooser()->setCurrentIndex(1);
        QTRY_VERIFY(!gainLoss()->isCounting());
        QCOMPARE(changeRows(), QList<QStringList>({{">ref", "", "20", ""}, {">ins", "", "", ""}}));

        Openings finished(m_main);
        NumberingRequest request;
        request.reference = QStringLiteral("ref");
        m_main.setNumbering(request);
        QTRY_VERIFY(finished.count() == 1 && !m_main.isBusy());
        QTRY_VERIFY(!gainLoss()->isCounting());
        QCOMPARE(changeRows(), QList<QStringList>({{">ref", "", "", ""}, {">ins", "19a", "", ""}}));
        m_main.chooser()->setCurrentIndex(0);
        QTRY_VERIFY(!gainLoss()->isCounting());
        QCOMPARE(changeRows(), QList<QStringList>({{">ref", "", "", ""}, {">ins", "19a", "", ""}}));

        // A strain asked for in the table is shown in the main window.
        emit gainLoss()->strainActivated(1);
        QCOMPARE(m_main.chooser()->currentIndex(), 1);
        gainLoss()->close();
    }

    // The views follow the file on display.
    void viewsFollowANewFile()
    {
        QVERIFY(m_main.open(fixture("numbering-reference.fa")));
        m_main.action("action_Chart")->trigger();
        auto *chart = m_main->findChild<ConservationChartWindow *>();
        QTRY_VERIFY(!chart->isCounting());
        // Held, so that the next file's hits cannot take their place in memory.
        const std::shared_ptr<const HitSet> first = chart->sites() ? chart->sites()->hitSet() : nullptr;
        QVERIFY(first);
        QVERIFY(m_main.open(fixture("sites-four-strains.fa")));
        QTRY_VERIFY(!chart->isCounting() && chart->sites() && chart->sites()->hitSet() != first);
        QCOMPARE(chart->sites()->strainTotal(), 4);
        chart->close();
    }

    void resultWindowsOpenTheChart_data()
    {
        QTest::addColumn<QString>("resultButton");
        QTest::newRow("summary") << QStringLiteral("clButton_summary");
        QTest::newRow("split") << QStringLiteral("clButton_Splitter");
    }

    void resultWindowsOpenTheChart()
    {
        QFETCH(QString, resultButton);
        QVERIFY(m_main.open(fixture("numbering-reference.fa")));
        m_main->findChild<QCommandLinkButton *>(resultButton)->click();
        QPointer<ResultWindow> window = m_main->findChild<ResultWindow *>();
        QVERIFY(window);
        auto *chartButton = window->findChild<QPushButton *>(QStringLiteral("pushButton_chart"));
        QVERIFY(chartButton);
        QCOMPARE(chartButton->text(), QStringLiteral("Chart…"));
        chartButton->click();
        chartButton->click();
        QCOMPARE(m_main->findChildren<ConservationChartWindow *>().size(), 1);
        auto *chart = m_main->findChild<ConservationChartWindow *>();
        QVERIFY(chart->isVisible());
        QTRY_VERIFY(!chart->isCounting());
        QCOMPARE(siteLabels(*chart->sites()), QStringList({"6", "20"}));
        chart->close();
        QTRY_VERIFY(window && !window->isAggregating());
        window->close();
        QTRY_VERIFY(window.isNull());
    }

private:
    GainLossWindow *gainLoss() { return m_main->findChild<GainLossWindow *>(); }

    static QStringList siteLabels(const SiteTable &sites)
    {
        QStringList labels;
        for (int row = 0; row < sites.rowCount(); ++row)
            labels << sites.label(row);
        return labels;
    }

    // Item, gained, lost and not covered sites of every row, in file order.
    QList<QStringList> changeRows()
    {
        const GainLossModel *model = gainLoss()->gainLossModel();
        QList<QStringList> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column : {GainLossModel::Item, GainLossModel::GainedSites, GainLossModel::LostSites,
                               GainLossModel::NotCoveredSites})
                cells << model->index(row, column).data().toString();
            rows << cells;
        }
        return rows;
    }

    MainWindowFixture m_main;
};

QTEST_MAIN(TestSiteViews)
#include "tst_siteviews.moc"
