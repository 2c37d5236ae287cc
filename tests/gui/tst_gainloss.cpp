// The Gain and Loss of Sites window on small hand-made files: each item's gained,
// lost and not covered sites against an item chosen in the main window and against
// the reference of the numbering, the line that names them, sorting counts as
// numbers and site lists in site order, the filter on names, the strain a
// double-click names, the TSV export, and a new hit set replacing the rows.

#include "FileScan.h"
#include "GainLossJob.h"
#include "GainLossModel.h"
#include "GainLossWindow.h"
#include "HitSet.h"
#include "ResultSaver.h"

#include "ModalScript.h"
#include "ModelCells.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

enum Numbering { Positions, OnReference };

std::shared_ptr<const HitSet> scanFile(const QString &path, int numbering = Positions)
{
    ScanSettings settings;
    settings.keepSites = true;
    if (numbering == OnReference) {
        settings.numbering.aligned = true;
        settings.numbering.reference = QStringLiteral("ref");
    }
    const FileScan scan = FileScan::run(path, settings, nullptr);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

template <class T> T *part(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

QTableView *tableOf(QWidget *window)
{
    return part<QTableView>(window, "gainLossTable");
}

// A column of the table as shown, top to bottom.
QStringList shownColumn(QWidget *window, int column)
{
    const QAbstractItemModel *model = tableOf(window)->model();
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, column).data().toString();
    return texts;
}

void clickHeader(QWidget *window, int column)
{
    QHeaderView *header = tableOf(window)->horizontalHeader();
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

const QString positions = QStringLiteral("gainloss-positions.fa");
const QString aligned = QStringLiteral("gainloss-aligned-reference.fa");
const QString elevenSites = QStringLiteral("17,20,23,26,29,32,35,38,41,44,47");

} // namespace

class TestGainLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void rows_data();
    void rows();
    void noReferenceAsksForItem();
    void toolTipsAndHeaders();
    void sortByHeader_data();
    void sortByHeader();
    void filterByName();
    void doubleClickEmitsStrain();
    void exportTable();

    void newerHitSetSupersedesCount();
    void noHitSetEmptiesWindow();

private:
    // A shown window comparing the hit set's strains, once compared, with its
    // models checked while it lives; null when the comparison never ended.
    GainLossWindow *readyWindow(std::shared_ptr<const HitSet> hits, int chosenStrain);
    GainLossWindow *readyWindow(const QString &fixtureName, int numbering, int chosenStrain)
    {
        return readyWindow(scanFile(fixture(fixtureName), numbering), chosenStrain);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    QList<QPointer<GainLossWindow>> m_windows;
};

void TestGainLoss::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestGainLoss::cleanup()
{
    m_testers.clear();
    for (const QPointer<GainLossWindow> &window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), w->metaObject()->className());
}

GainLossWindow *TestGainLoss::readyWindow(std::shared_ptr<const HitSet> hits, int chosenStrain)
{
    if (!hits)
        return nullptr;
    auto *window = new GainLossWindow;
    m_windows << window;
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
        window->gainLossModel(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
        tableOf(window)->model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
    window->setHits(std::move(hits), chosenStrain);
    window->show();
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([&] { return !window->isCounting(); }))
        return nullptr;
    return window;
}

void TestGainLoss::rows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("numbering");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("line");

    // ref and same: sequons at 4 and 12, 16 long. two: 7, 12 and 15, 18 long.
    // short: 4, 10 long. many: as ref, then eleven more from 17 to 47, 50 long.
    QTest::newRow("against the first item")
        << positions << int(Positions) << 0
        << QList<QStringList>{{">ref", "0", "0", "0", "", "", ""},
                              {">same", "0", "0", "0", "", "", ""},
                              {">two", "2", "1", "0", "7,15", "4", ""},
                              {">short", "0", "0", "1", "", "", "12"},
                              {">many", "11", "0", "0", elevenSites, "", ""}}
        << "Compared with >ref (the item chosen in the main window) — Sites by position in each sequence — 5 "
           "strains";
    QTest::newRow("against another item")
        << positions << int(Positions) << 2
        << QList<QStringList>{{">ref", "1", "2", "0", "4", "7,15", ""},
                              {">same", "1", "2", "0", "4", "7,15", ""},
                              {">two", "0", "0", "0", "", "", ""},
                              {">short", "1", "1", "2", "4", "7", "12,15"},
                              {">many", "12", "2", "0", "4," + elevenSites, "7,15", ""}}
        << "Compared with >two (the item chosen in the main window) — Sites by position in each sequence — 5 "
           "strains";
    // ref has sequons at residues 9 and 15. sA's first is in the insertion after 9,
    // sB's at 10; sShort ends at residue 12.
    const QList<QStringList> onReference{{">ref", "0", "0", "0", "", "", ""},
                                         {">sA", "1", "1", "0", "9a", "9", ""},
                                         {">sB", "1", "2", "0", "10", "9,15", ""},
                                         {">sShort", "0", "0", "1", "", "", "15"}};
    const QString referenceLine = QStringLiteral(
        "Compared with >ref (the reference of the numbering) — Sites in ref numbering — 4 strains");
    QTest::newRow("against the numbering's reference")
        << aligned << int(OnReference) << -1 << onReference << referenceLine;
    // The numbering's reference wins over an item chosen.
    QTest::newRow("numbering's reference, an item chosen")
        << aligned << int(OnReference) << 2 << onReference << referenceLine;
}

void TestGainLoss::rows()
{
    QFETCH(QString, file);
    QFETCH(int, numbering);
    QFETCH(int, chosen);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, line);

    GainLossWindow *window = readyWindow(file, numbering, chosen);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Gain and Loss of Sites"));
    QCOMPARE(headerLabels(tableOf(window)->model()),
             (QStringList{"Item", "Gained", "Lost", "Not covered", "Gained sites", "Lost sites",
                          "Not covered sites"}));
    // Opened in file order.
    QCOMPARE(cellRows(tableOf(window)->model()), rows);
    QCOMPARE(part<QLabel>(window, "referenceLine")->text(), line);
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("%1 of %1 items").arg(rows.size()));
    QVERIFY(part<QPushButton>(window, "exportButton")->isEnabled());
}

void TestGainLoss::noReferenceAsksForItem()
{
    GainLossWindow *window = readyWindow(positions, Positions, -1);
    QVERIFY(window);
    QVERIFY(!window->countingJob());
    QCOMPARE(part<QLabel>(window, "referenceLine")->text(),
             QStringLiteral("Choose an item in the main window to compare the strains with."));
    QCOMPARE(tableOf(window)->model()->rowCount(), 0);
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QString());
    QVERIFY(!part<QPushButton>(window, "exportButton")->isEnabled());

    // Choosing an item later compares with it.
    window->setHits(window->hits(), 3);
    QVERIFY(window->isCounting());
    QTRY_VERIFY(!window->isCounting());
    QCOMPARE(shownColumn(window, GainLossModel::GainedSites),
             (QStringList{"12", "12", "7,12,15", "", "12," + elevenSites}));
    QVERIFY(
        part<QLabel>(window, "referenceLine")->text().startsWith(QStringLiteral("Compared with >short ")));
}

void TestGainLoss::toolTipsAndHeaders()
{
    GainLossWindow *window = readyWindow(positions, Positions, 2);
    QVERIFY(window);
    const QAbstractItemModel *model = window->gainLossModel();
    const QString tooltip =
        QStringLiteral(">short\nGained 1 site: 4\nLost 1 site: 7\nNot covering 2 sites: 12,15");
    for (int column = 0; column < GainLossModel::ColumnCount; ++column) {
        QCOMPARE(model->index(3, column).data(Qt::ToolTipRole).toString(), tooltip);
        QVERIFY(!model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }
    QCOMPARE(model->index(2, 0).data(Qt::ToolTipRole).toString(),
             QStringLiteral(">two\nGained 0 sites\nLost 0 sites\nNot covering 0 sites"));
    // Counts are numbers, right-aligned.
    QCOMPARE(model->index(4, GainLossModel::Gained).data().typeId(), QMetaType::Int);
    QCOMPARE(model->index(4, GainLossModel::Gained).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
}

void TestGainLoss::sortByHeader_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("values");

    // Against two: gained 1, 1, 0, 1, 12; lost 2, 2, 0, 1, 2. A count sorts most
    // first on the first click; ties keep the order they had, file order here.
    QTest::newRow("gained once") << 2 << int(GainLossModel::Gained) << 1
                                 << QStringList{">many", ">ref", ">same", ">short", ">two"}
                                 << QStringList{"12", "1", "1", "1", "0"};
    QTest::newRow("gained twice") << 2 << int(GainLossModel::Gained) << 2
                                  << QStringList{">two", ">ref", ">same", ">short", ">many"}
                                  << QStringList{"0", "1", "1", "1", "12"};
    // Against ref: 2 gained sorts below 11, as a number.
    QTest::newRow("two below eleven")
        << 0 << int(GainLossModel::Gained) << 1 << QStringList{">many", ">two", ">ref", ">same", ">short"}
        << QStringList{"11", "2", "0", "0", "0"};
    QTest::newRow("not covered once")
        << 2 << int(GainLossModel::NotCovered) << 1 << QStringList{">short", ">ref", ">same", ">two", ">many"}
        << QStringList{"2", "0", "0", "0", "0"};
    // Site lists in site order: 7 before 17, however the texts compare.
    QTest::newRow("gained sites once") << 0 << int(GainLossModel::GainedSites) << 1
                                       << QStringList{">ref", ">same", ">short", ">two", ">many"}
                                       << QStringList{"", "", "", "7,15", elevenSites};
    QTest::newRow("gained sites twice") << 0 << int(GainLossModel::GainedSites) << 2
                                        << QStringList{">many", ">two", ">ref", ">same", ">short"}
                                        << QStringList{elevenSites, "7,15", "", "", ""};
    // A longer list after the one it begins with: "4" before "4,17,...".
    QTest::newRow("lists sharing a start") << 2 << int(GainLossModel::GainedSites) << 1
                                           << QStringList{">two", ">ref", ">same", ">short", ">many"}
                                           << QStringList{"", "4", "4", "4", "4," + elevenSites};
    QTest::newRow("names twice") << 0 << int(GainLossModel::Item) << 2
                                 << QStringList{">two", ">short", ">same", ">ref", ">many"}
                                 << QStringList{">two", ">short", ">same", ">ref", ">many"};
}

void TestGainLoss::sortByHeader()
{
    QFETCH(int, chosen);
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, items);
    QFETCH(QStringList, values);

    GainLossWindow *window = readyWindow(positions, Positions, chosen);
    QVERIFY(window);
    for (int i = 0; i < clicks; ++i)
        clickHeader(window, column);
    QCOMPARE(tableOf(window)->horizontalHeader()->sortIndicatorSection(), column);
    QCOMPARE(shownColumn(window, GainLossModel::Item), items);
    QCOMPARE(shownColumn(window, column), values);
}

void TestGainLoss::filterByName()
{
    GainLossWindow *window = readyWindow(positions, Positions, 0);
    QVERIFY(window);
    auto *filter = part<QLineEdit>(window, "itemFilter");
    QTest::keyClicks(filter, QStringLiteral("S"));
    QCOMPARE(shownColumn(window, GainLossModel::Item), (QStringList{">same", ">short"}));
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("2 of 5 items"));
    QTest::keyClicks(filter, QStringLiteral("h"));
    QCOMPARE(shownColumn(window, GainLossModel::Item), QStringList{">short"});
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("w"));
    QCOMPARE(shownColumn(window, GainLossModel::Item), QStringList{">two"});
    filter->clear();
    QCOMPARE(part<QLabel>(window, "shownCount")->text(), QStringLiteral("5 of 5 items"));
}

void TestGainLoss::doubleClickEmitsStrain()
{
    GainLossWindow *window = readyWindow(positions, Positions, 0);
    QVERIFY(window);
    // Sorted, the row shown first is the last strain of the file.
    clickHeader(window, GainLossModel::Gained);
    QTableView *table = tableOf(window);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral(">many"));
    QSignalSpy activated(window, &GainLossWindow::strainActivated);
    for (int row : {0, 1}) {
        const QPoint middle = table->visualRect(table->model()->index(row, GainLossModel::Lost)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, middle);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, middle);
    }
    QCOMPARE(activated.count(), 2);
    QCOMPARE(activated.at(0).at(0).toInt(), 4);
    QCOMPARE(activated.at(1).at(0).toInt(), 2);
}

void TestGainLoss::exportTable()
{
    GainLossWindow *window = readyWindow(aligned, OnReference, -1);
    QVERIFY(window);
    // Sorting and filtering change what is shown, not what is written.
    clickHeader(window, GainLossModel::Lost);
    QTest::keyClicks(part<QLineEdit>(window, "itemFilter"), QStringLiteral("sB"));
    const QString file = path(QStringLiteral("changes.tsv"));
    ModalScript script({chooseFile(file)});
    part<QPushButton>(window, "exportButton")->click();
    QVERIFY(script.done());
    QCOMPARE(script.titles, QStringList{"Export Gain and Loss"});
    QCOMPARE(fileBytes(file), QByteArray("item\tgained\tlost\tnot_covered\n"
                                         ">ref\t\t\t\n"
                                         ">sA\t9a\t9\t\n"
                                         ">sB\t10\t9,15\t\n"
                                         ">sShort\t\t\t15\n"));
    QCOMPARE(fileBytes(file), window->gainLossModel()->table()->text());
    QCOMPARE(part<QLabel>(window, "exportedLine")->text(),
             QStringLiteral("Exported 4 items to %1").arg(QDir::toNativeSeparators(file)));

    // Without an ending, the name gets ".tsv".
    ResultSaver::setNextSaveFileName(path(QStringLiteral("plain")));
    part<QPushButton>(window, "exportButton")->click();
    QCOMPARE(fileBytes(path(QStringLiteral("plain.tsv"))), fileBytes(file));
}

void TestGainLoss::newerHitSetSupersedesCount()
{
    const std::shared_ptr<const HitSet> first = scanFile(fixture(positions));
    const std::shared_ptr<const HitSet> second = scanFile(fixture(aligned), OnReference);
    QVERIFY(first && second);
    GainLossWindow *window = readyWindow(first, 0);
    QVERIFY(window);

    std::vector<const HitSet *> shown;
    connect(window->gainLossModel(), &QAbstractItemModel::modelReset, window, [&] {
        if (const std::shared_ptr<const GainLossTable> table = window->gainLossModel()->table())
            shown.push_back(&table->hits());
    });
    window->setHits(first, 1);
    const QPointer<GainLossJob> firstJob = window->countingJob();
    QVERIFY(firstJob);
    QVERIFY(part<QLabel>(window, "referenceLine")->text().endsWith(QStringLiteral(" — comparing…")));
    QCOMPARE(tableOf(window)->model()->rowCount(), 0);
    window->setHits(second, 0);
    QTRY_VERIFY(!window->isCounting());
    QTRY_VERIFY(firstJob.isNull());
    QCOMPARE(shown, std::vector<const HitSet *>{second.get()});
    QCOMPARE(shownColumn(window, GainLossModel::Item), (QStringList{">ref", ">sA", ">sB", ">sShort"}));
}

void TestGainLoss::noHitSetEmptiesWindow()
{
    GainLossWindow *window = readyWindow(positions, Positions, 0);
    QVERIFY(window);
    window->setHits(nullptr, 0);
    QVERIFY(!window->isCounting());
    QVERIFY(!window->hits());
    QCOMPARE(tableOf(window)->model()->rowCount(), 0);
    QCOMPARE(part<QLabel>(window, "referenceLine")->text(), QString());
    QVERIFY(!part<QPushButton>(window, "exportButton")->isEnabled());

    // A comparison still running when the set goes shows nothing when it ends.
    window->setHits(scanFile(fixture(positions)), 1);
    const QPointer<GainLossJob> running = window->countingJob();
    QVERIFY(running);
    window->setHits(nullptr, -1);
    QTRY_VERIFY(running.isNull());
    QCOMPARE(window->gainLossModel()->rowCount(), 0);
    QCOMPARE(part<QLabel>(window, "referenceLine")->text(), QString());
}

QTEST_MAIN(TestGainLoss)
#include "tst_gainloss.moc"
