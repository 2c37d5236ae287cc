// The Sites window on small hand-made files: the cells, tooltips and sort values of
// its model, sorting by the headers in site order, the filter by label and by
// peptide, the minimum percent, the peptides and strains of the selected site, the
// strain and site a double-click names, the export as TSV and CSV, and a new hit
// set replacing the rows.

#include "FileScan.h"
#include "HitSet.h"
#include "ResultSaver.h"
#include "ProductJob.h"
#include "SiteListing.h"
#include "SiteTableModel.h"
#include "SitesWindow.h"

#include "ModalAnswer.h"
#include "ModalScript.h"
#include "ModelCells.h"
#include "ReportProcess.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// How a fixture's sites are numbered: by position, by alignment column, or on a
// reference row of the alignment.
enum Numbering { Positions, Columns, OnReference };

// Scans a fixture with the given numbering and returns its hit set, or null when the scan does not
// reach Done. readyWindow turns a null set into a null window, so a failed scan fails the test's
// QVERIFY(window). The numbering is an int so that data rows can carry it as a plain column.
std::shared_ptr<const HitSet> scanFile(const QString &path, int numbering = Positions)
{
    ScanSettings settings;
    settings.keepSites = true;
    // Columns and OnReference both read the file as an alignment. Only OnReference also names the
    // row "ref" to number by, which is the same name numberingArguments passes to the batch
    // command.
    settings.numbering.aligned = numbering != Positions;
    if (numbering == OnReference)
        settings.numbering.reference = QStringLiteral("ref");
    const FileScan scan = FileScan::run(path, settings, nullptr);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

// The batch command's arguments for the same numbering.
QStringList numberingArguments(int numbering)
{
    // These arguments mirror scanFile's settings, so the batch report and the window count the
    // same fixture the same way and their outputs can be compared byte for byte.
    if (numbering == Positions)
        return {};
    if (numbering == Columns)
        return {QStringLiteral("--aligned")};
    return {QStringLiteral("--aligned"), QStringLiteral("--reference"), QStringLiteral("ref")};
}

// Finds a child widget by its object name. It gives null when no child of that type has the name.
template <class T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// The site labels of the rows as the table shows them, top to bottom.
QStringList shownSites(QWidget *window)
{
    // Reads the view's model rather than siteModel, so the list follows the view's sorting and
    // filtering, not the source order.
    const QAbstractItemModel *model = part<QTableView>(window, "siteTable")->model();
    QStringList labels;
    for (int r = 0; r < model->rowCount(); ++r)
        labels << model->index(r, SiteTableModel::Site).data().toString();
    return labels;
}

// Clicks a cell of the row whose site has the label, as a user selects a site.
bool clickSite(QWidget *window, const QString &label)
{
    auto *table = part<QTableView>(window, "siteTable");
    // A label that is filtered out, or absent, gives -1. The caller then gets false and can
    // QVERIFY it.
    const int row = shownSites(window).indexOf(label);
    if (row < 0)
        return false;
    // Any cell of the row selects the whole site. visualRect is in viewport coordinates, so the
    // click goes to the viewport, not the table.
    const QRect cell = table->visualRect(table->model()->index(row, SiteTableModel::Sequons));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    return true;
}

// Clicks the middle of a column's header section. sectionViewportPosition takes the logical
// column, so this hits the right section even if sections were moved. Each click toggles or sets
// the sort as a user's click would.
void clickHeader(QWidget *window, int column)
{
    QHeaderView *header = part<QTableView>(window, "siteTable")->horizontalHeader();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

// Each line of the tree's level: its first column's text, or, with counts, the
// first two columns as "text count".
QStringList itemTexts(const QList<QTreeWidgetItem *> &items, bool counts = false)
{
    // With counts, a peptide line such as "KNGSAKA" with "2" in its second column becomes "KNGSAKA
    // 2". Strain lines are read without counts.
    QStringList texts;
    for (const QTreeWidgetItem *item : items)
        texts << (counts ? item->text(0) + QLatin1Char(' ') + item->text(1) : item->text(0));
    return texts;
}

// Collects the top-level peptide lines in the order the tree shows them.
QList<QTreeWidgetItem *> topItems(const QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        items << tree->topLevelItem(i);
    return items;
}

// Collects the strain lines under one peptide, in tree order. This includes any trailing "… and N
// more" line.
QList<QTreeWidgetItem *> childItems(const QTreeWidgetItem *item)
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < item->childCount(); ++i)
        items << item->child(i);
    return items;
}

// The strain line of that name under any peptide, opening the peptides on the way.
QTreeWidgetItem *strainItem(QTreeWidget *tree, const QString &name)
{
    // Peptides are expanded because a collapsed peptide's children have no visible rectangle, and
    // doubleClickItem needs one. The first match in tree order wins. Null means no listed peptide
    // has that strain.
    for (QTreeWidgetItem *peptide : topItems(tree)) {
        peptide->setExpanded(true);
        for (QTreeWidgetItem *strain : childItems(peptide)) {
            if (strain->text(0) == name)
                return strain;
        }
    }
    return nullptr;
}

void doubleClickItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // Scrolling first keeps the item's rectangle inside the viewport, where the clicks land.
    tree->scrollToItem(item);
    const QPoint middle = tree->visualItemRect(item).center();
    // The view takes a double click as one only on the item pressed first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, middle);
    // The preceding single click presses the item first; this double click then activates it.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, middle);
}

// The export writes eight columns against the table's seven. It has bare counts and both percents:
// percent_sequons is sequons of all strains and percent_covered is sequons of covering strains.
// For site 16 of sites-four-strains, 3 of 4 strains give 75, and 3 of 3 covering give 100.
const QByteArray tsvHeader =
    "site\tsequons\thits\tcovered\tpercent_sequons\tpercent_covered\tpeptides\tunknown\n";
const QByteArray csvHeader = "site,sequons,hits,covered,percent_sequons,percent_covered,peptides,unknown\n";

} // namespace

// QtTest runs each private slot in turn, once per data row where a _data slot exists, and calls
// cleanup after each run.
class TestSitesWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void cells_data();
    void cells();
    void tooltipsAndSortValues();
    void sortByHeader_data();
    void sortByHeader();
    void filter_data();
    void filter();
    void minimumComparesShownPercent();
    void selectedSiteListsPeptidesAndStrains();
    void strainListIsCapped();
    void doubleClickNamesStrainAndSite_data();
    void doubleClickNamesStrainAndSite();

    void exportVisibleRows_data();
    void exportVisibleRows();
    void exportEqualsBatchCommand_data();
    void exportEqualsBatchCommand();
    void exportThroughFileDialog();
    void exportFailureWarns();
    void exportForStructure_data();
    void exportForStructure();
    void exportForStructureThroughFileDialog();

    void newHitSetReplacesRows();
    void newerHitSetSupersedesCount_data();
    void newerHitSetSupersedesCount();
    void noHitSetEmptiesWindow();

private:
    // A shown window on the hit set once its sites are counted, with its models
    // checked while it lives; null when the count never ended.
    SitesWindow *readyWindow(std::shared_ptr<const HitSet> hits);
    // Scans the named fixture and opens a window on the result. The result is null when either the
    // scan or the count fails.
    SitesWindow *readyWindow(const QString &fixtureName, int numbering = Positions)
    {
        return readyWindow(scanFile(fixture(fixtureName), numbering));
    }
    // Paths in the temporary directory, which is removed with the test object.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Holds files written by the tests. initTestCase also makes it the working directory.
    QTemporaryDir m_dir;
    // One tester per watched model, cleared in cleanup before the windows go, so no tester
    // outlives the models it checks.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    // QPointer turns into null if a window is destroyed by other means, and deleting null does
    // nothing, so cleanup can delete each entry without checks.
    QList<QPointer<SitesWindow>> m_windows;
};

void TestSitesWindow::initTestCase()
{
    // An invalid directory would leave every path() unusable, so the whole case stops here.
    QVERIFY(m_dir.isValid());
    // The file dialog starts in the working directory and is a widget dialog that a
    // timer can answer.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestSitesWindow::cleanup()
{
    // The testers go before the windows that own their models.
    m_testers.clear();
    for (const QPointer<SitesWindow> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    // After each test, no top-level widget may still be visible. A message box or file dialog left
    // open by a test fails it here, named by its class.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

SitesWindow *TestSitesWindow::readyWindow(std::shared_ptr<const HitSet> hits)
{
    // No window is made for a null set; the callers' QVERIFY then fails.
    if (!hits)
        return nullptr;
    auto *window = new SitesWindow;
    m_windows << window;
    // One tester watches the source model and one the view's model. Through the sort and filter,
    // any breach of the model rules fails the running test through QtTest.
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
        window->siteModel(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    m_testers.push_back(
        std::make_unique<QAbstractItemModelTester>(part<QTableView>(window, "siteTable")->model(),
                                                   QAbstractItemModelTester::FailureReportingMode::QtTest));
    // The hits are set before showing. Counting sites runs in the background, and qWaitFor
    // processes events until isCounting turns false or its default timeout ends; a timeout returns
    // null.
    window->setHits(std::move(hits));
    window->show();
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([&] { return !window->isCounting(); }))
        return nullptr;
    return window;
}

// Each row lists the display text of every cell, top to bottom, in the order the window opens:
// ascending by site.
void TestSitesWindow::cells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("numbering");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("numberingLine");

    // s1 and s3 have a hit at 9, s4 another peptide there; s2 has the only sequon
    // at 10; at 16 s1 has a sequon without a hit, and s4 ends before it.
    QTest::newRow("positions")
        << "sites-four-strains.fa" << int(Positions)
        << QList<QStringList>{{"9", "3/4 (75.0%)", "3/4 (75.0%)", "4/4 (100.0%)", "75.0%", "2", "0"},
                              {"10", "1/4 (25.0%)", "1/4 (25.0%)", "4/4 (100.0%)", "25.0%", "1", "0"},
                              {"16", "3/4 (75.0%)", "2/4 (50.0%)", "3/4 (75.0%)", "100.0%", "1", "0"}}
        << "Sites by position in each sequence — 4 strains";
    // A third of the strains, one decimal.
    QTest::newRow("thirds")
        << "results-three-strains.fa" << int(Positions)
        << QList<QStringList>{{"7", "3/3 (100.0%)", "3/3 (100.0%)", "3/3 (100.0%)", "100.0%", "2", "0"},
                              {"15", "1/3 (33.3%)", "1/3 (33.3%)", "1/3 (33.3%)", "100.0%", "1", "0"}}
        << "Sites by position in each sequence — 3 strains";
    // Numbered by alignment column, the insertion's sequon is a site of its own at column 10.
    QTest::newRow("alignment columns")
        << "sites-aligned-insertion.fa" << int(Columns)
        << QList<QStringList>{{"9", "2/4 (50.0%)", "2/4 (50.0%)", "4/4 (100.0%)", "50.0%", "2", "0"},
                              {"10", "1/4 (25.0%)", "1/4 (25.0%)", "4/4 (100.0%)", "25.0%", "1", "0"},
                              {"11", "1/4 (25.0%)", "1/4 (25.0%)", "4/4 (100.0%)", "25.0%", "1", "0"}}
        << "Sites by alignment column — 4 strains";
    // Column 10 is a gap of the reference: sA's sequon there is in the insertion
    // after reference residue 9.
    QTest::newRow("insertion on a reference")
        << "sites-aligned-insertion.fa" << int(OnReference)
        << QList<QStringList>{{"9", "2/4 (50.0%)", "2/4 (50.0%)", "4/4 (100.0%)", "50.0%", "2", "0"},
                              {"9a", "1/4 (25.0%)", "1/4 (25.0%)", "4/4 (100.0%)", "25.0%", "1", "0"},
                              {"10", "1/4 (25.0%)", "1/4 (25.0%)", "4/4 (100.0%)", "25.0%", "1", "0"}}
        << "Sites in ref numbering — 4 strains";
    // Four of the seven strains leave site 2 undecided with an X or B: they count
    // neither as having the sequon nor as covering the site.
    QTest::newRow("undecided") << "undecided-x-and-b.fa" << int(Positions)
                               << QList<QStringList>{{"2", "2/7 (28.6%)", "2/7 (28.6%)", "3/7 (42.9%)",
                                                      "66.7%", "2", "4"}}
                               << "Sites by position in each sequence — 7 strains";
}

// The window must not delete itself on close: m_windows owns it and cleanup deletes it.
void TestSitesWindow::cells()
{
    QFETCH(QString, file);
    QFETCH(int, numbering);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, numberingLine);

    SitesWindow *window = readyWindow(file, numbering);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Sites"));
    QVERIFY(window->isWindow());
    QVERIFY(!window->testAttribute(Qt::WA_DeleteOnClose));
    auto *table = part<QTableView>(window, "siteTable");
    QCOMPARE(headerLabels(table->model()),
             (QStringList{"Site", "Sequons", "Hits", "Covered", "% of covering", "Peptides", "Unknown"}));
    QCOMPARE(cellRows(table->model()), rows);
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), numberingLine);
    // One row gives "1 of 1 site", as in the undecided row; three rows give "3 of 3 sites".
    QCOMPARE(part<QLabel>(window, "shownCount")->text(),
             QStringLiteral("%1 of %1 %2").arg(rows.size()).arg(rows.size() == 1 ? "site" : "sites"));
}

void TestSitesWindow::tooltipsAndSortValues()
{
    // Row 1 is the second row in site order, which is site 15 of this fixture.
    SitesWindow *window = readyWindow(QStringLiteral("results-three-strains.fa"));
    QVERIFY(window);
    const SiteTableModel *model = window->siteModel();
    QCOMPARE(model->rowCount(), 2);
    // The tooltip shows full precision, where the cells round to one decimal: 1 of 3 is 33.3333%
    // here but 33.3% in the cell. Every column of the row carries the same tooltip.
    const QString tooltip = QStringLiteral("Site 15\n"
                                           "Sequons in 1 of 3 strains: 33.3333%\n"
                                           "Sequons in 1 of 1 covering strains: 100%\n"
                                           "Hits in 1 of 3 strains: 33.3333%\n"
                                           "Covered by 1 of 3 strains: 33.3333%");
    for (int column = 0; column < SiteTableModel::ColumnCount; ++column)
        QCOMPARE(model->index(1, column).data(Qt::ToolTipRole).toString(), tooltip);

    // The typed values: the site itself (position 15 is site 14), counts, a percent.
    QVariantList values;
    // SortRole gives the value a column sorts by.
    for (int column = 0; column < SiteTableModel::ColumnCount; ++column)
        values << model->index(1, column).data(SiteTableModel::SortRole);
    QCOMPARE(values, (QVariantList{14, 1, 1, 1, 100.0, 1, 0}));
    // Numbers rather than strings, so that sorting compares values: as text, "10" would come
    // before "9".
    for (const QVariant &value : std::as_const(values))
        QVERIFY(value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double);

    // A site that strains leave undecided says so.
    SitesWindow *undecided = readyWindow(QStringLiteral("undecided-x-and-b.fa"));
    QVERIFY(undecided);
    // Undecided site 2: 2 of the 3 covering strains have the sequon, giving 66.6667%. The 4
    // undecided strains make up the rest of the 7.
    QCOMPARE(undecided->siteModel()->index(0, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Site 2\n"
                            "Sequons in 2 of 7 strains: 28.5714%\n"
                            "Sequons in 2 of 3 covering strains: 66.6667%\n"
                            "Hits in 2 of 7 strains: 28.5714%\n"
                            "Covered by 3 of 7 strains: 42.8571%\n"
                            "Undecided (an X or B where the sequon would be) in 4 strains, not counted as "
                            "covering"));

    // On a reference, the site of an insertion's first place after residue 9.
    SitesWindow *onReference = readyWindow(QStringLiteral("sites-aligned-insertion.fa"), OnReference);
    QVERIFY(onReference);
    const SiteTableModel *referenceModel = onReference->siteModel();
    // Row 1 is the insertion, ordered between 9 and 10 by its sort value.
    QCOMPARE(referenceModel->index(1, SiteTableModel::Site).data().toString(), QStringLiteral("9a"));
    // referenceSite takes the zero-based reference residue, 8 for residue 9, and the place in the
    // insertion after it, 1 for the first.
    QCOMPARE(referenceModel->index(1, SiteTableModel::Site).data(SiteTableModel::SortRole).toInt(),
             SiteNumbering::referenceSite(8, 1));
}

// In sites-four-strains, sites 9, 10 and 16 have 3, 1 and 3 sequons, 3, 1 and 2 hits, 4, 4 and 3
// covered, 75, 25 and 100 percent of covering, and 2, 1 and 1 peptides.
void TestSitesWindow::sortByHeader_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("numbering");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("sites");

    const QString four = QStringLiteral("sites-four-strains.fa");
    const QString insertion = QStringLiteral("sites-aligned-insertion.fa");
    // The table opens sorted by site, ascending: a click on Site turns it round.
    // Counts sort most first on the first click; ties keep the order they had.
    QTest::newRow("site once") << four << int(Positions) << int(SiteTableModel::Site) << 1
                               << QStringList{"16", "10", "9"};
    QTest::newRow("site twice") << four << int(Positions) << int(SiteTableModel::Site) << 2
                                << QStringList{"9", "10", "16"};
    // The tie at 3 sequons keeps 9 before 16, as they stood by site.
    QTest::newRow("sequons once") << four << int(Positions) << int(SiteTableModel::Sequons) << 1
                                  << QStringList{"9", "16", "10"};
    QTest::newRow("hits once") << four << int(Positions) << int(SiteTableModel::Hits) << 1
                               << QStringList{"9", "16", "10"};
    // The second click sorts ascending: 1, 2, 3 hits.
    QTest::newRow("hits twice") << four << int(Positions) << int(SiteTableModel::Hits) << 2
                                << QStringList{"10", "16", "9"};
    // The first click gives 9, 10, 16 with the tie kept; the second, ascending, puts 16 with 3
    // covered first and keeps 9 before 10.
    QTest::newRow("covered twice") << four << int(Positions) << int(SiteTableModel::Covered) << 2
                                   << QStringList{"16", "9", "10"};
    QTest::newRow("of covering once")
        << four << int(Positions) << int(SiteTableModel::OfCovering) << 1 << QStringList{"16", "9", "10"};
    QTest::newRow("peptides twice") << four << int(Positions) << int(SiteTableModel::Peptides) << 2
                                    << QStringList{"10", "16", "9"};
    // On the reference, 9a sorts between 9 and 10 rather than after both as text would.
    QTest::newRow("insertion once") << insertion << int(OnReference) << int(SiteTableModel::Site) << 1
                                    << QStringList{"10", "9a", "9"};
    QTest::newRow("insertion twice") << insertion << int(OnReference) << int(SiteTableModel::Site) << 2
                                     << QStringList{"9", "9a", "10"};
}

void TestSitesWindow::sortByHeader()
{
    QFETCH(QString, file);
    QFETCH(int, numbering);
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, sites);

    // Every row starts from a fresh window sorted by site, so the clicks count from the opening
    // order.
    SitesWindow *window = readyWindow(file, numbering);
    QVERIFY(window);
    for (int i = 0; i < clicks; ++i)
        clickHeader(window, column);
    // The header's indicator must move to the clicked column, not just the rows.
    QCOMPARE(part<QTableView>(window, "siteTable")->horizontalHeader()->sortIndicatorSection(), column);
    QCOMPARE(shownSites(window), sites);
}

// Text matches a site's label or any of its peptides, ignoring case. The minimum is compared with
// the sequon share of all strains: 75, 25 and 75 for sites 9, 10 and 16.
void TestSitesWindow::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<QStringList>("sites");

    // Peptides: KNGSAKA and KNGTAKA at 9, KNGSKA at 10, KAANVTRL at 16.
    QTest::newRow("none") << "" << 0.0 << QStringList{"9", "10", "16"};
    // "1" is in labels 10 and 16; neither peptide of site 9 contains it.
    QTest::newRow("label digit") << "1" << 0.0 << QStringList{"10", "16"};
    QTest::newRow("whole label") << "16" << 0.0 << QStringList{"16"};
    QTest::newRow("peptide in lower case") << "ngt" << 0.0 << QStringList{"9"};
    QTest::newRow("peptide at two sites") << "KNGS" << 0.0 << QStringList{"9", "10"};
    // "VTR" runs past the NVT sequon inside KAANVTRL.
    QTest::newRow("peptide beyond its sequon") << "vTr" << 0.0 << QStringList{"16"};
    QTest::newRow("no match") << "w" << 0.0 << QStringList{};
    QTest::newRow("minimum below a share") << "" << 50.0 << QStringList{"9", "16"};
    // Equal to 75 still passes, so the comparison includes the bound.
    QTest::newRow("minimum equal to a share") << "" << 75.0 << QStringList{"9", "16"};
    // Site 16's 100% of covering does not let it through: only the 75% of all strains counts.
    QTest::newRow("minimum above every share") << "" << 75.1 << QStringList{};
    // "kngs" keeps 9 and 10, and the minimum of 50 then drops 10 at 25.
    QTest::newRow("text and minimum") << "kngs" << 50.0 << QStringList{"9"};
}

void TestSitesWindow::filter()
{
    QFETCH(QString, text);
    QFETCH(double, minimum);
    QFETCH(QStringList, sites);

    SitesWindow *window = readyWindow(QStringLiteral("sites-four-strains.fa"));
    QVERIFY(window);
    auto *spin = part<QDoubleSpinBox>(window, "minimumPercent");
    QCOMPARE(spin->value(), 0.0);
    QCOMPARE(spin->minimum(), 0.0);
    QCOMPARE(spin->maximum(), 100.0);
    // keyClicks types one character at a time, as a user would, so the filter sees each edit.
    QTest::keyClicks(part<QLineEdit>(window, "siteFilter"), text);
    spin->setValue(minimum);
    QCOMPARE(shownSites(window), sites);
    // The total stays 3: the count line shows filtered rows against all sites.
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("%1 of 3 sites").arg(sites.size()));

    // Cleared, every site is back.
    part<QLineEdit>(window, "siteFilter")->clear();
    spin->setValue(0);
    QCOMPARE(shownSites(window), (QStringList{"9", "10", "16"}));
}

void TestSitesWindow::minimumComparesShownPercent()
{
    // Two strains of three: 66.6667%, shown as 66.7%, stays at a minimum of 66.7.
    const QString file = path(QStringLiteral("two-of-three.fa"));
    // Site 4 is the N of NGS, counted from 1. Strains a and b have the sequon, and c covers the
    // place without one.
    QVERIFY(writeFile(file, ">a\nMAKNGSKAA\n>b\nMAKNGSKAA\n>c\nMAKAAAKAA\n"));
    SitesWindow *window = readyWindow(scanFile(file));
    QVERIFY(window);
    QCOMPARE(cellRows(part<QTableView>(window, "siteTable")->model()),
             (QList<QStringList>{{"4", "2/3 (66.7%)", "2/3 (66.7%)", "3/3 (100.0%)", "66.7%", "1", "0"}}));
    auto *spin = part<QDoubleSpinBox>(window, "minimumPercent");
    spin->setValue(66.7);
    QCOMPARE(shownSites(window), QStringList{"4"});
    // Above the shown 66.7 the site goes, though 66.6667 is already below 66.7; the shown, rounded
    // value is what is compared.
    spin->setValue(66.8);
    QCOMPARE(shownSites(window), QStringList());
}

// Selecting a site fills the peptide tree. Column 1 holds how many strains have the peptide, and
// column 2 holds notes.
void TestSitesWindow::selectedSiteListsPeptidesAndStrains()
{
    SitesWindow *window = readyWindow(QStringLiteral("sites-four-strains.fa"));
    QVERIFY(window);
    auto *heading = part<QLabel>(window, "peptideHeading");
    auto *tree = part<QTreeWidget>(window, "peptideTree");
    QCOMPARE(heading->text(), QStringLiteral("Select a site to list its peptides and strains."));
    QCOMPARE(tree->topLevelItemCount(), 0);

    // The most common peptide first, opened; the others open on demand.
    QVERIFY(clickSite(window, QStringLiteral("9")));
    QCOMPARE(heading->text(), QStringLiteral("Site 9: 2 peptides, 3 strains with a hit"));
    QCOMPARE(itemTexts(topItems(tree), true), (QStringList{"KNGSAKA 2", "KNGTAKA 1"}));
    QVERIFY(tree->topLevelItem(0)->isExpanded());
    QCOMPARE(itemTexts(childItems(tree->topLevelItem(0))), (QStringList{">s1", ">s3"}));
    QVERIFY(!tree->topLevelItem(1)->isExpanded());
    tree->topLevelItem(1)->setExpanded(true);
    QCOMPARE(itemTexts(childItems(tree->topLevelItem(1))), (QStringList{">s4"}));
    // The notes column stays hidden until a note provider is set.
    QVERIFY(tree->isColumnHidden(2));

    // A site where a strain has a sequon without a hit: it is not listed.
    QVERIFY(clickSite(window, QStringLiteral("16")));
    QCOMPARE(heading->text(), QStringLiteral("Site 16: 1 peptide, 2 strains with a hit"));
    QCOMPARE(itemTexts(topItems(tree), true), (QStringList{"KAANVTRL 2"}));
    QCOMPARE(itemTexts(childItems(tree->topLevelItem(0))), (QStringList{">s2", ">s3"}));

    // Notes, when the window is told where to find them.
    window->setNoteProvider([](int strain) { return QStringLiteral("note of %1").arg(strain); });
    // Setting a provider shows the column and rebuilds the list for the site still selected.
    QVERIFY(!tree->isColumnHidden(2));
    QCOMPARE(tree->topLevelItemCount(), 1);
    const QTreeWidgetItem *s3 = tree->topLevelItem(0)->child(1);
    QCOMPARE(s3->text(0), QStringLiteral(">s3"));
    // The provider is given the strain's zero-based place in the file, 2 for s3.
    QCOMPARE(s3->text(2), QStringLiteral("note of 2"));

    // A sort keeps the site listed; a filter that hides it lists it no more (the
    // view may select a site left in its place), one that hides every site empties
    // the list.
    clickHeader(window, SiteTableModel::Hits);
    QCOMPARE(heading->text(), QStringLiteral("Site 16: 1 peptide, 2 strains with a hit"));
    auto *filter = part<QLineEdit>(window, "siteFilter");
    QTest::keyClicks(filter, QStringLiteral("ngt"));
    QCOMPARE(shownSites(window), QStringList{"9"});
    QVERIFY2(!heading->text().startsWith(QStringLiteral("Site 16")), qPrintable(heading->text()));
    QVERIFY(itemTexts(topItems(tree)) != QStringList{"KAANVTRL"});
    // keyClicks adds to the text already there, so the filter is cleared before typing.
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("w"));
    QCOMPARE(shownSites(window), QStringList());
    QCOMPARE(tree->topLevelItemCount(), 0);
    QCOMPARE(heading->text(), QStringLiteral("Select a site to list its peptides and strains."));
}

void TestSitesWindow::strainListIsCapped()
{
    // More strains share a peptide than the list shows.
    const int strains = SitesWindow::strainsListed + 3;
    QByteArray fasta;
    for (int i = 1; i <= strains; ++i)
        fasta += ">strain" + QByteArray::number(i) + "\nMAKNGSKAA\n";
    const QString file = path(QStringLiteral("many-strains.fa"));
    QVERIFY(writeFile(file, fasta));

    SitesWindow *window = readyWindow(scanFile(file));
    QVERIFY(window);
    QCOMPARE(cellRows(part<QTableView>(window, "siteTable")->model()),
             (QList<QStringList>{{"4", "1003/1003 (100.0%)", "1003/1003 (100.0%)", "1003/1003 (100.0%)",
                                  "100.0%", "1", "0"}}));
    QVERIFY(clickSite(window, QStringLiteral("4")));
    auto *tree = part<QTreeWidget>(window, "peptideTree");
    QCOMPARE(itemTexts(topItems(tree), true), QStringList{"KNGSKA 1003"});
    const QTreeWidgetItem *peptide = tree->topLevelItem(0);
    // There is one line for each listed strain plus one line for the rest.
    QCOMPARE(peptide->childCount(), SitesWindow::strainsListed + 1);
    // Strains are listed in file order, so the last listed line is strain number strainsListed.
    QCOMPARE(peptide->child(SitesWindow::strainsListed - 1)->text(0),
             QStringLiteral(">strain%1").arg(SitesWindow::strainsListed));
    QTreeWidgetItem *more = peptide->child(SitesWindow::strainsListed);
    QCOMPARE(more->text(0), QStringLiteral("… and 3 more"));

    // Neither the line of the others nor a peptide names a strain.
    QSignalSpy activated(window, &SitesWindow::strainActivated);
    // Both double clicks are on lines that stand for no single strain.
    doubleClickItem(tree, more);
    doubleClickItem(tree, tree->topLevelItem(0));
    QCOMPARE(activated.count(), 0);
}

void TestSitesWindow::doubleClickNamesStrainAndSite_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("numbering");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("strainName");
    QTest::addColumn<int>("strain");
    QTest::addColumn<int>("siteNumber");

    // The site as the hit set numbers it: position 16 is 15, column 11 is 10.
    QTest::newRow("position") << "sites-four-strains.fa" << int(Positions) << "16"
                              << ">s3" << 2 << 15;
    // s4's peptide KNGTAKA comes second and opens collapsed, so strainItem has to expand it before
    // the click.
    QTest::newRow("peptide not listed first") << "sites-four-strains.fa" << int(Positions) << "9"
                                              << ">s4" << 3 << 8;
    QTest::newRow("alignment column") << "sites-aligned-insertion.fa" << int(Columns) << "11"
                                      << ">sB" << 2 << 10;
    // 9a is the first place of the insertion after reference residue 9.
    QTest::newRow("insertion on a reference") << "sites-aligned-insertion.fa" << int(OnReference) << "9a"
                                              << ">sA" << 1 << SiteNumbering::referenceSite(8, 1);
}

void TestSitesWindow::doubleClickNamesStrainAndSite()
{
    QFETCH(QString, file);
    QFETCH(int, numbering);
    QFETCH(QString, site);
    QFETCH(QString, strainName);
    QFETCH(int, strain);
    QFETCH(int, siteNumber);

    SitesWindow *window = readyWindow(file, numbering);
    QVERIFY(window);
    QVERIFY(clickSite(window, site));
    auto *tree = part<QTreeWidget>(window, "peptideTree");
    QTreeWidgetItem *item = strainItem(tree, strainName);
    QVERIFY(item);
    QSignalSpy activated(window, &SitesWindow::strainActivated);
    doubleClickItem(tree, item);
    // Exactly one signal for one double click; the opening single click emits nothing.
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), strain);
    QCOMPARE(activated.at(0).at(1).toInt(), siteNumber);
    // The hit set's numbering turns the emitted site back into the row's label, for example 15
    // into "16".
    QCOMPARE(window->hits()->numbering().label(siteNumber), site);
}

void TestSitesWindow::exportVisibleRows_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    // With clicks at 0 the header is not touched, so the column value is not used.
    QTest::addColumn<int>("sortColumn"); // -1: as opened, by site
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("tab-separated, every site")
        << "sites.tsv"
        << "" << -1 << 0
        << tsvHeader + "9\t3\t3\t4\t75\t75\t2\t0\n10\t1\t1\t4\t25\t25\t1\t0\n16\t3\t2\t3\t75\t100\t1\t0\n";
    // The suffix picks commas for .csv, matched without regard to case; any other suffix gives
    // tabs. Only rows the filter shows are written.
    QTest::newRow("comma-separated, filtered")
        << "sites.csv"
        << "kngs" << -1 << 0 << csvHeader + "9,3,3,4,75,75,2,0\n10,1,1,4,25,25,1,0\n";
    // Two clicks on Hits sort ascending: 1, 2 and 3 hits.
    QTest::newRow("upper-case suffix, sorted by hits")
        << "SITES.CSV"
        << "" << int(SiteTableModel::Hits) << 2
        << csvHeader + "10,1,1,4,25,25,1,0\n16,3,2,3,75,100,1,0\n9,3,3,4,75,75,2,0\n";
    QTest::newRow("other suffix, sorted by site descending")
        << "sites.txt"
        << "" << int(SiteTableModel::Site) << 1
        << tsvHeader + "16\t3\t2\t3\t75\t100\t1\t0\n10\t1\t1\t4\t25\t25\t1\t0\n9\t3\t3\t4\t75\t75\t2\t0\n";
    // With every row filtered out, only the header is written.
    QTest::newRow("nothing shown") << "none.tsv"
                                   << "w" << -1 << 0 << tsvHeader;
}

void TestSitesWindow::exportVisibleRows()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(int, sortColumn);
    QFETCH(int, clicks);
    QFETCH(QByteArray, bytes);

    SitesWindow *window = readyWindow(QStringLiteral("sites-four-strains.fa"));
    QVERIFY(window);
    QTest::keyClicks(part<QLineEdit>(window, "siteFilter"), text);
    for (int i = 0; i < clicks; ++i)
        clickHeader(window, sortColumn);
    auto *button = part<QPushButton>(window, "exportButton");
    // The & that marks a keyboard shortcut is removed before comparing.
    QCOMPARE(button->text().remove(QLatin1Char('&')), QStringLiteral("Export…"));
    QVERIFY(button->isEnabled());
    const QString file = path(fileName);
    // Sets the file the next save writes to, so no dialog has to be answered here.
    ResultSaver::setNextSaveFileName(file);
    button->click();
    QCOMPARE(fileBytes(file), bytes);
}

void TestSitesWindow::exportEqualsBatchCommand_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("numbering");

    QTest::newRow("positions") << "sites-four-strains.fa" << int(Positions);
    QTest::newRow("thirds") << "results-three-strains.fa" << int(Positions);
    QTest::newRow("alignment columns") << "sites-aligned-insertion.fa" << int(Columns);
    QTest::newRow("insertion on a reference") << "sites-aligned-insertion.fa" << int(OnReference);
}

void TestSitesWindow::exportEqualsBatchCommand()
{
    QFETCH(QString, file);
    QFETCH(int, numbering);

    // The batch command writes its site report to standard output, given as "-", with the same
    // numbering arguments as the scan.
    const ReportRun run =
        runReport(QStringList{fixture(file), QStringLiteral("--sites"), QStringLiteral("-")} +
                  numberingArguments(numbering));
    QCOMPARE(run.exitCode, 0);
    SitesWindow *window = readyWindow(file, numbering);
    QVERIFY(window);
    const QString exported = path(QStringLiteral("batch.tsv"));
    ResultSaver::setNextSaveFileName(exported);
    part<QPushButton>(window, "exportButton")->click();
    // The window's export must match the batch output byte for byte, header included.
    QCOMPARE(fileBytes(exported), run.out);
}

void TestSitesWindow::exportThroughFileDialog()
{
    SitesWindow *window = readyWindow(QStringLiteral("sites-aligned-insertion.fa"), OnReference);
    QVERIFY(window);
    const QString file = path(QStringLiteral("chosen.csv"));
    // The script answers the file dialog by choosing the file, and records the title of each
    // dialog it meets.
    ModalScript script({chooseFile(file)});
    part<QPushButton>(window, "exportButton")->click();
    QVERIFY(script.done());
    // Exactly one dialog, the file dialog, is met; a further message box would add a title.
    QCOMPARE(script.titles, QStringList{"Export Sites"});
    QCOMPARE(fileBytes(file), csvHeader + "9,2,2,4,50,50,2,0\n9a,1,1,4,25,25,1,0\n10,1,1,4,25,25,1,0\n");
}

void TestSitesWindow::exportFailureWarns()
{
    SitesWindow *window = readyWindow(QStringLiteral("sites-four-strains.fa"));
    QVERIFY(window);
    // The folder does not exist, so the write fails.
    const QString file = path(QStringLiteral("missing-folder/sites.tsv"));
    ResultSaver::setNextSaveFileName(file);
    ModalAnswer answer;
    // The warning is modal. The answer is clicked once it shows, so that click() returns.
    answer.clickLater(QStringLiteral("OK"));
    part<QPushButton>(window, "exportButton")->click();
    QVERIFY(answer.seen);
    QCOMPARE(answer.title, QStringLiteral("Sites"));
    QVERIFY2(answer.text.startsWith(QStringLiteral("Cannot write file ") + file), qPrintable(answer.text));
    // A failed export leaves no file behind.
    QVERIFY(!QFile::exists(file));
}

void TestSitesWindow::exportForStructure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // the name with the ending the format takes

    // The chosen name already has the format's ending, so it is written as given.
    QTest::newRow("PyMOL") << "h3.pml"
                           << "h3.pml";
    QTest::newRow("ChimeraX") << "h3.defattr"
                              << "h3.defattr";
    // A bare name takes the ending of the dialog's first filter, PyMOL's.
    QTest::newRow("no ending: the first filter's") << "h3"
                                                   << "h3.pml";
}

// The window writes what the batch command writes, for every site, whatever the
// filter shows.
void TestSitesWindow::exportForStructure()
{
    QFETCH(QString, name);
    QFETCH(QString, written);

    // Each data row works in its own folder, named by its tag, so rows do not read each other's
    // files. The batch output goes to a subfolder under the same name.
    QDir dir(m_dir.path());
    const QString folder = QStringLiteral("structure-") + QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(dir.mkpath(folder + QStringLiteral("/batch")));
    QVERIFY(dir.cd(folder));
    const QString batch = dir.filePath(QStringLiteral("batch/") + written);
    const ReportRun run = runReport(QStringList{fixture(QStringLiteral("sites-aligned-insertion.fa")),
                                                QStringLiteral("--structure"), batch} +
                                    numberingArguments(OnReference));
    QCOMPARE(run.exitCode, 0);

    SitesWindow *window = readyWindow(QStringLiteral("sites-aligned-insertion.fa"), OnReference);
    QVERIFY(window);
    // Only 9a is shown, but the structure export still covers all 3 sites.
    part<QLineEdit>(window, "siteFilter")->setText(QStringLiteral("9a"));
    // Retries while the event loop runs, until the filtered view has one row.
    QTRY_COMPARE(part<QTableView>(window, "siteTable")->model()->rowCount(), 1);
    ResultSaver::setNextSaveFileName(dir.filePath(name));
    part<QPushButton>(window, "structureExportButton")->click();
    QCOMPARE(fileBytes(dir.filePath(written)), fileBytes(batch));
    // Either format writes the insertion 9a as 9A with 25, its percent of covering strains: 1 of
    // 4.
    QVERIFY(fileBytes(batch).contains("resi 9A, b=25\n") || fileBytes(batch).contains("\t/A:9A\t25\n"));
    const bool chimera = written.endsWith(QLatin1String(".defattr"));
    // ChimeraX also gets a command file named after the attributes file, next to it. PyMOL gets
    // none.
    QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("h3.cxc"))), chimera);
    if (chimera)
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("h3.cxc"))),
                 fileBytes(dir.filePath(QStringLiteral("batch/h3.cxc"))));
    QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
             QStringLiteral("Exported 3 sites to %1").arg(QDir::toNativeSeparators(dir.filePath(written))));
}

// The dialog offers both formats; a name typed without an ending takes the one
// of the filter chosen.
void TestSitesWindow::exportForStructureThroughFileDialog()
{
    SitesWindow *window = readyWindow(QStringLiteral("sites-four-strains.fa"));
    QVERIFY(window);
    QStringList filters;
    // Records the dialog's filters and moves its type list to the second entry, ChimeraX.
    const auto chooseChimeraX = [&filters](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        // fileTypeCombo is the type list inside Qt's widget file dialog, which initTestCase forces
        // in place of the native one.
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        // As a user picks it from the list with the keyboard.
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(types->currentIndex(), 1);
    };
    ModalScript script({[&](QWidget *w) {
        chooseChimeraX(w);
        // The name is typed without an ending, so the chosen filter supplies .defattr.
        chooseFile(path(QStringLiteral("chosen")))(w);
    }});
    part<QPushButton>(window, "structureExportButton")->click();
    QVERIFY(script.done());
    QCOMPARE(script.titles, QStringList{"Export for Structure"});
    QCOMPARE(filters, QStringList({"PyMOL script (*.pml)", "ChimeraX attributes (*.defattr)"}));
    // The values are the percent of covering strains: 75, 25 and 100 for sites 9, 10 and 16.
    QCOMPARE(fileBytes(path(QStringLiteral("chosen.defattr"))),
             QByteArray("attribute: sequon_percent\nmatch mode: 1-to-1\nrecipient: residues\n"
                        "\t/A:9\t75\n\t/A:10\t25\n\t/A:16\t100\n"));
    // The command file opens the attributes file by its bare name, beside it.
    QVERIFY(fileBytes(path(QStringLiteral("chosen.cxc"))).contains("\nopen chosen.defattr\n"));
}

void TestSitesWindow::newHitSetReplacesRows()
{
    SitesWindow *window = readyWindow(QStringLiteral("sites-four-strains.fa"));
    QVERIFY(window);
    QVERIFY(clickSite(window, QStringLiteral("9")));
    auto *tree = part<QTreeWidget>(window, "peptideTree");
    QCOMPARE(tree->topLevelItemCount(), 2);

    const std::shared_ptr<const HitSet> second =
        scanFile(fixture(QStringLiteral("sites-aligned-insertion.fa")), OnReference);
    QVERIFY(second);
    // The window already shows sites-four-strains with site 9 selected; a second set replaces it.
    window->setHits(second);
    // While it counts, nothing of the first file is shown.
    QVERIFY(window->isCounting());
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), QStringLiteral("Counting sites…"));
    QCOMPARE(shownSites(window), QStringList());
    QCOMPARE(tree->topLevelItemCount(), 0);
    // Export stays off until the new count ends, so no rows of the old set can be written.
    QVERIFY(!part<QPushButton>(window, "exportButton")->isEnabled());

    QTRY_VERIFY(!window->isCounting());
    QCOMPARE(shownSites(window), (QStringList{"9", "9a", "10"}));
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(),
             QStringLiteral("Sites in ref numbering — 4 strains"));
    QVERIFY(part<QPushButton>(window, "exportButton")->isEnabled());
    QVERIFY(clickSite(window, QStringLiteral("9")));
    // The same label, 9, now lists the new set's peptides, one strain each.
    QCOMPARE(itemTexts(topItems(tree), true), (QStringList{"KNGTKA 1", "KNGSRA 1"}));
}

// The two rows differ in when the first count's result is dropped: while it is still working, or
// after its work is done but before the window has taken it.
void TestSitesWindow::newerHitSetSupersedesCount_data()
{
    QTest::addColumn<bool>("firstCounted");
    QTest::newRow("first still counting") << false;
    QTest::newRow("first counted, not shown yet") << true;
}

void TestSitesWindow::newerHitSetSupersedesCount()
{
    const std::shared_ptr<const HitSet> first = scanFile(fixture(QStringLiteral("sites-four-strains.fa")));
    const std::shared_ptr<const HitSet> second =
        scanFile(fixture(QStringLiteral("results-three-strains.fa")));
    QVERIFY(first && second);
    // readyWindow has already counted the first set once; the count watched here is a second one.
    SitesWindow *window = readyWindow(first);
    QVERIFY(window);

    // Every table the model is given from here on.
    std::vector<const HitSet *> shown;
    // Each model reset records which hit set the new table is built from. The window is the
    // context, so the connection ends when the window is deleted.
    connect(window->siteModel(), &QAbstractItemModel::modelReset, window, [&] {
        if (const SiteTable *table = window->siteModel()->table())
            shown.push_back(&table->hits());
    });
    window->setHits(first);
    // QPointer lets the test see the job go once it deletes itself.
    const QPointer<SiteJob> firstJob = window->countingJob();
    QVERIFY(firstJob);
    QFETCH(bool, firstCounted);
    if (firstCounted) {
        // Its work is done; only the news of it is still on its way.
        firstJob->wait();
    }
    // The second set arrives while the first count is in flight or still unreported.
    window->setHits(second);
    QTRY_VERIFY(!window->isCounting());
    // The first count has ended too, deleting itself, and nothing of it came.
    QTRY_VERIFY(firstJob.isNull());
    // Only the second set ever reaches the model; the first count's result is dropped in both
    // timings.
    QCOMPARE(shown, std::vector<const HitSet *>{second.get()});
    QCOMPARE(shownSites(window), (QStringList{"7", "15"}));
}

void TestSitesWindow::noHitSetEmptiesWindow()
{
    SitesWindow *window = readyWindow(QStringLiteral("sites-four-strains.fa"));
    QVERIFY(window);
    QVERIFY(clickSite(window, QStringLiteral("16")));

    // A null set empties the window at once, with no count started.
    window->setHits(nullptr);
    QVERIFY(!window->isCounting());
    QVERIFY(!window->hits());
    QCOMPARE(window->siteModel()->rowCount(), 0);
    QCOMPARE(shownSites(window), QStringList());
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), QString());
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QString());
    QCOMPARE(part<QTreeWidget>(window, "peptideTree")->topLevelItemCount(), 0);
    QVERIFY(!part<QPushButton>(window, "exportButton")->isEnabled());

    // A count still running when the set goes shows nothing when it ends.
    window->setHits(scanFile(fixture(QStringLiteral("sites-four-strains.fa"))));
    // A new count is running on a fresh set.
    const QPointer<SiteJob> running = window->countingJob();
    QVERIFY(running);
    window->setHits(nullptr);
    // Dropping the set lets the running job end and delete itself; the window then stays empty.
    QTRY_VERIFY(running.isNull());
    QCOMPARE(window->siteModel()->rowCount(), 0);
    QCOMPARE(part<QLabel>(window, "numberingLine")->text(), QString());
}

// QTEST_MAIN creates the application and runs every private slot. The moc file included after it
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSitesWindow)
#include "tst_siteswindow.moc"
