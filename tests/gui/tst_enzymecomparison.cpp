// The Enzyme comparison window on a hand-made file: a column per enzyme with the
// percent of covering strains that get a detectable peptide, cells shaded by it,
// numeric sorting, the minimum percent of strains, the line that names the best
// enzyme and pair, the export, and the window following the main window's file.
// peptides-trypsin-or-gluc.fa, by position:
// - site 6 (MK|AAENGTEAAK|GG in g1 to g3 and g5): trypsin, trypsin/p, lys-c and
//   the hit tables' rule give AAENGTEAAK (10 residues); glu-c cuts after E5 and
//   E9 and gives NGTE (4: too short). g4 has X in place of E5: the tryptic peptide
//   has no mass, and glu-c's MKAAXNGTE neither. Trypsin-like enzymes 4 of 5 (80%).
// - site 19 (EAAKNGTKAAE in all five): trypsin gives NGTK (too short), glu-c
//   AAKNGTKAAE (10). Glu-c 5 of 5.
// - site 30, a sequon in g4 alone (1 of 5 strains, 20%; 1 of its 2 covering
//   strains, g4 and g5): every peptide holds g4's last residue, X. No enzyme
//   reaches it.
// Trypsin+glu-c cuts after K, R and E: NGTE and NGTK, too short at both sites.
// Arg-c, asp-n and chymotrypsin find no R, D, F, W or Y: their peptide is the whole
// sequence, which carries both sites (27 residues); g4's holds an X and has no mass.
// Each reaches sites 6 and 19 in 4 of 5 strains (80%).

#include "EnzymeComparison.h"
#include "EnzymeComparisonModel.h"
#include "EnzymeComparisonWindow.h"
#include "Enzyme.h"
#include "FileScan.h"
#include "HitSet.h"
#include "ResultSaver.h"

#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "ModelCells.h"
#include "SiteScan.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

const QString trypsinOrGluC = QStringLiteral("peptides-trypsin-or-gluc.fa");

template <class T> T *widget(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

QStringList shownSites(QWidget *window)
{
    const QAbstractItemModel *model = widget<QTableView>(window, "enzymeTable")->model();
    QStringList labels;
    for (int r = 0; r < model->rowCount(); ++r)
        labels << model->index(r, EnzymeComparisonModel::Site).data().toString();
    return labels;
}

void clickHeader(QWidget *window, int column)
{
    auto *table = widget<QTableView>(window, "enzymeTable");
    table->scrollTo(table->model()->index(0, column));
    QHeaderView *header = table->horizontalHeader();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

int enzymeColumn(const char *name)
{
    return EnzymeComparisonModel::FirstEnzyme +
           int(enzymeNamed(QString::fromLatin1(name)) - enzymes().data());
}

double lightness(const QVariant &colour)
{
    return colour.value<QColor>().lightnessF();
}

} // namespace

class TestEnzymeComparison : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_main.openStore()); }

    void cleanup()
    {
        m_testers.clear();
        for (const QPointer<EnzymeComparisonWindow> &window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
        QCOMPARE(m_main.shownAfterClosing(), QString());
    }

    void cells()
    {
        EnzymeComparisonWindow *window = readyWindow(peptideHitsOf(fixture(trypsinOrGluC)));
        QVERIFY(window);
        const EnzymeComparisonModel *model = window->comparisonModel();
        QCOMPARE(headerLabels(model),
                 QStringList({"Site", "Covering", "trypsin-as-\nspecified", "trypsin", "trypsin/p", "lys-c",
                              "arg-c", "glu-c", "asp-n", "chymotrypsin", "trypsin+\nglu-c"}));
        QCOMPARE(cellRows(model),
                 QList<QStringList>(
                     {{"6", "5", "80.0%", "80.0%", "80.0%", "80.0%", "80.0%", "0.0%", "80.0%", "80.0%", "0.0%"},
                      {"19", "5", "0.0%", "0.0%", "0.0%", "0.0%", "80.0%", "100.0%", "80.0%", "80.0%", "0.0%"},
                      {"30", "2", "0.0%", "0.0%", "0.0%", "0.0%", "0.0%", "0.0%", "0.0%", "0.0%", "0.0%"}}));
        // The cells are the table's percents.
        const EnzymeComparison &comparison = *model->comparison();
        for (int row = 0; row < comparison.rowCount(); ++row) {
            for (int enzyme = 0; enzyme < EnzymeComparison::enzymeCount(); ++enzyme)
                QCOMPARE(model->index(row, EnzymeComparisonModel::FirstEnzyme + enzyme)
                             .data(EnzymeComparisonModel::SortRole)
                             .toDouble(),
                         comparison.percent(row, enzyme));
        }
        QCOMPARE(model->index(0, enzymeColumn("lys-c")).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Site 6, lys-c: a detectable peptide in 4 of 5 covering strains (80%)"));

        // Darker as the share grows, the text readable on it.
        const QModelIndex none = model->index(1, enzymeColumn("trypsin"));
        const QModelIndex most = model->index(0, enzymeColumn("trypsin"));
        const QModelIndex all = model->index(1, enzymeColumn("glu-c"));
        QVERIFY(lightness(none.data(Qt::BackgroundRole)) > lightness(most.data(Qt::BackgroundRole)));
        QVERIFY(lightness(most.data(Qt::BackgroundRole)) > lightness(all.data(Qt::BackgroundRole)));
        for (const QModelIndex &cell : {none, most, all}) {
            const double contrast =
                qAbs(lightness(cell.data(Qt::BackgroundRole)) - lightness(cell.data(Qt::ForegroundRole)));
            QVERIFY2(contrast > 0.4, qPrintable(cell.data().toString()));
        }
        QVERIFY(!model->index(0, EnzymeComparisonModel::Site).data(Qt::BackgroundRole).isValid());
    }

    void bestLine_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("share");
        QTest::addColumn<QStringList>("sites");
        QTest::addColumn<QString>("line");
        const QString gluC = QStringLiteral("Best enzyme: glu-c reaches ");
        const QString argC = QStringLiteral("Best enzyme: arg-c reaches ");
        const QString pair = QStringLiteral("Best pair: trypsin-as-specified and glu-c reaches ");
        QTest::newRow("every site, 90%") << 1.0 << 90.0 << QStringList{"6", "19", "30"}
                                         << gluC + "1 of 3 sites (mean 33.3%). " + pair +
                                                "1 of 3 sites (mean 60.0%). Neither reaches 6, 30. 30 has a "
                                                "sequon in fewer than 90% of its "
                                                "covering strains.";
        QTest::newRow("every site, 75%")
            << 1.0 << 75.0 << QStringList{"6", "19", "30"}
            << argC + "2 of 3 sites (mean 53.3%). " + pair +
                   "2 of 3 sites (mean 60.0%). Neither reaches 30. 30 has a sequon in fewer than 75% of its "
                   "covering strains.";
        // Sequons in half the strains that cover it: enough for a share of 40%.
        QTest::newRow("every site, 40%")
            << 1.0 << 40.0 << QStringList{"6", "19", "30"}
            << argC + "2 of 3 sites (mean 53.3%). " + pair + "2 of 3 sites (mean 60.0%). Neither reaches 30.";
        QTest::newRow("common sites, 90%")
            << 30.0 << 90.0 << QStringList{"6", "19"}
            << gluC + "1 of 2 sites (mean 50.0%). " + pair + "1 of 2 sites (mean 90.0%). Neither reaches 6.";
        QTest::newRow("common sites, 75%: the pair reaches both")
            << 30.0 << 75.0 << QStringList{"6", "19"}
            << argC + "every site (mean 80.0%). " + pair + "every site (mean 90.0%).";
        // Every enzyme reaches every site: the mean decides.
        QTest::newRow("no share asked")
            << 30.0 << 0.0 << QStringList{"6", "19"}
            << argC + "every site (mean 80.0%). " + pair + "every site (mean 90.0%).";
    }

    void bestLine()
    {
        QFETCH(double, minimum);
        QFETCH(double, share);
        QFETCH(QStringList, sites);
        QFETCH(QString, line);
        EnzymeComparisonWindow *window = readyWindow(peptideHitsOf(fixture(trypsinOrGluC)));
        QVERIFY(window);
        auto *minimumBox = widget<QDoubleSpinBox>(window, "minimumPercent");
        auto *shareBox = widget<QDoubleSpinBox>(window, "reachedShare");
        QCOMPARE(minimumBox->value(), 1.0);
        QCOMPARE(shareBox->value(), 90.0);
        minimumBox->setValue(minimum);
        shareBox->setValue(share);
        QCOMPARE(shownSites(window), sites);
        QCOMPARE(widget<QLabel>(window, "shownCount")->text(),
                 QStringLiteral("%1 of 3 sites").arg(sites.size()));
        QCOMPARE(widget<QLabel>(window, "bestLine")->text(), line);
    }

    void sortsNumbers_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("sites");
        QTest::newRow("site, descending")
            << int(EnzymeComparisonModel::Site) << 1 << QStringList{"30", "19", "6"};
        QTest::newRow("covering, most first")
            << int(EnzymeComparisonModel::Covering) << 1 << QStringList{"6", "19", "30"};
        QTest::newRow("covering, fewest first")
            << int(EnzymeComparisonModel::Covering) << 2 << QStringList{"30", "6", "19"};
        QTest::newRow("glu-c, highest first") << enzymeColumn("glu-c") << 1 << QStringList{"19", "6", "30"};
        QTest::newRow("lys-c, lowest first") << enzymeColumn("lys-c") << 2 << QStringList{"19", "30", "6"};
    }

    void sortsNumbers()
    {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, sites);
        EnzymeComparisonWindow *window = readyWindow(peptideHitsOf(fixture(trypsinOrGluC)));
        QVERIFY(window);
        QCOMPARE(shownSites(window), QStringList({"6", "19", "30"}));
        for (int i = 0; i < clicks; ++i)
            clickHeader(window, column);
        QCOMPARE(shownSites(window), sites);
    }

    void exportsTheTable()
    {
        EnzymeComparisonWindow *window = readyWindow(peptideHitsOf(fixture(trypsinOrGluC)));
        QVERIFY(window);
        // The sites shown, in the order shown: 30 is under the minimum.
        widget<QDoubleSpinBox>(window, "minimumPercent")->setValue(50);
        clickHeader(window, enzymeColumn("glu-c"));
        QCOMPARE(shownSites(window), QStringList({"19", "6"}));
        const QString file = m_main.filePath(QStringLiteral("enzymes.tsv"));
        ResultSaver::setNextSaveFileName(file);
        widget<QPushButton>(window, "exportButton")->click();
        QCOMPARE(fileBytes(file),
                 QByteArray("site\tcovered\ttrypsin-as-specified\ttrypsin\ttrypsin/p\tlys-c\targ-c\t"
                            "glu-c\tasp-n\tchymotrypsin\ttrypsin+glu-c\n"
                            "19\t5\t0\t0\t0\t0\t80\t100\t80\t80\t0\n"
                            "6\t5\t80\t80\t80\t80\t80\t0\t80\t80\t0\n"));
        QCOMPARE(widget<QLabel>(window, "exportedLine")->text(),
                 QStringLiteral("Exported 2 sites to %1").arg(QDir::toNativeSeparators(file)));

        // Every site shown in site order: the whole table.
        widget<QDoubleSpinBox>(window, "minimumPercent")->setValue(0);
        clickHeader(window, EnzymeComparisonModel::Site);
        QCOMPARE(shownSites(window), QStringList({"6", "19", "30"}));
        ResultSaver::setNextSaveFileName(file);
        widget<QPushButton>(window, "exportButton")->click();
        QCOMPARE(fileBytes(file), window->comparisonModel()->comparison()->text());
    }

    void withoutAComparison()
    {
        auto *window = new EnzymeComparisonWindow;
        m_windows << window;
        window->setHits(peptideHitsOf(fixture(trypsinOrGluC), false));
        QVERIFY(!window->isCounting());
        QCOMPARE(window->comparisonModel()->rowCount(), 0);
        QCOMPARE(widget<QLabel>(window, "numberingLine")->text(),
                 QStringLiteral("The file was read without comparing enzymes."));
        QVERIFY(widget<QLabel>(window, "bestLine")->text().isEmpty());
        QVERIFY(!widget<QPushButton>(window, "exportButton")->isEnabled());
        window->setHits(nullptr);
        QVERIFY(widget<QLabel>(window, "numberingLine")->text().isEmpty());
    }

    // Opened once from the Tools menu; it follows the file read again for another
    // enzyme, whose name its line gives, and a new numbering.
    void followsTheMainWindow()
    {
        QVERIFY(m_main.showWindow());
        QVERIFY(m_main.open(fixture(trypsinOrGluC)));
        // The file was read without comparing enzymes: asking for the comparison
        // reads it again with it, once.
        QVERIFY(!m_main.peptideRequest().compareEnzymes);
        QVERIFY(m_main.readAfter([&] { m_main.action("action_EnzymeComparison")->trigger(); }));
        QVERIFY(m_main.peptideRequest().compareEnzymes);
        Openings reread(m_main);
        m_main.action("action_EnzymeComparison")->trigger();
        QCOMPARE(reread.count(), 0);
        QVERIFY(!m_main.isBusy());
        QCOMPARE(m_main->findChildren<EnzymeComparisonWindow *>().size(), 1);
        QPointer<EnzymeComparisonWindow> window = m_main->findChild<EnzymeComparisonWindow *>();
        QVERIFY(window->isVisible());
        QTRY_VERIFY(!window->isCounting());
        QCOMPARE(shownSites(window), QStringList({"6", "19", "30"}));
        const QString line = widget<QLabel>(window, "numberingLine")->text();
        QVERIFY2(line.contains(QStringLiteral("Sites by position in each sequence")), qPrintable(line));
        // No view asked for peptides yet: the file was read without them.
        QVERIFY2(!line.contains(QStringLiteral("the file was read with")), qPrintable(line));
        // Held, so that the next comparison cannot take its place in memory.
        const auto first = window->comparisonModel()->comparison();
        QVERIFY(first);

        PeptideRequest request = m_main.peptideRequest();
        request.enzyme = enzymeNamed(QStringLiteral("glu-c"));
        request.missed = 1;
        QVERIFY(m_main.readAfter([&] { m_main.setPeptideRequest(request); }));
        QTRY_VERIFY(!window->isCounting());
        QVERIFY(window->comparisonModel()->comparison() && window->comparisonModel()->comparison() != first);
        QVERIFY2(
            widget<QLabel>(window, "numberingLine")->text().contains(QStringLiteral("glu-c, up to 1 missed")),
            qPrintable(widget<QLabel>(window, "numberingLine")->text()));
        // The comparison does not hang on the enzyme chosen.
        QCOMPARE(cellRows(window->comparisonModel()).value(1).value(enzymeColumn("glu-c")),
                 QStringLiteral("100.0%"));

        NumberingRequest numbering;
        numbering.reference = QStringLiteral(">g4");
        numbering.numberingStart = 6;
        QVERIFY(m_main.readAfter([&] { m_main.setNumbering(numbering); }));
        QCOMPARE(m_main.peptideRequest().enzyme, enzymeNamed(QStringLiteral("glu-c")));
        QTRY_VERIFY(!window->isCounting());
        QCOMPARE(shownSites(window), QStringList({"1", "14", "25"}));
        window->close();
        QTRY_VERIFY(window.isNull());
    }

private:
    // A shown window on the hit set once its enzymes are compared, with its models
    // checked while it lives; null when the count never ended.
    EnzymeComparisonWindow *readyWindow(std::shared_ptr<const HitSet> hits)
    {
        if (!hits)
            return nullptr;
        auto *window = new EnzymeComparisonWindow;
        m_windows << window;
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            window->comparisonModel(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            widget<QTableView>(window, "enzymeTable")->model(),
            QAbstractItemModelTester::FailureReportingMode::QtTest));
        window->setHits(std::move(hits));
        window->show();
        if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([&] { return !window->isCounting(); }))
            return nullptr;
        return window->comparisonModel()->comparison() ? window : nullptr;
    }

    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    QList<QPointer<EnzymeComparisonWindow>> m_windows;
    MainWindowFixture m_main;
};

QTEST_MAIN(TestEnzymeComparison)
#include "tst_enzymecomparison.moc"
