// The Peptides window and the enzyme chosen in the main window, on hand-made files:
// the rows of each enzyme and missed cleavages, masses and m/z with and without
// carbamidomethylated C, numeric sorting, the filters, both exports, and the Enzyme
// dialog reading the file again.
// peptides-four-strains.fa (sites 7 and 19 by position, N at residues 7 and 19):
// - p1 MSKAGR|NCTAEK|LLR|EGWNETWK|G: trypsin cuts after R6, K12, R15 and K23, so
//   site 7 gets NCTAEK and site 19 EGWNETWK; lys-c cuts after K3, K12 and K23:
//   AGRNCTAEK and LLREGWNETWK. One more cleavage on either side (trypsin, 1
//   missed): AGRNCTAEK and NCTAEKLLR at 7, LLREGWNETWK and EGWNETWKG (the end
//   counts as a cut) at 19.
// - p2 has K in place of R6: NCTAEK for both enzymes, AGKNCTAEK with one missed.
// - p3 has K in place of A10: trypsin NCTK (4 residues: not detectable), lys-c
//   AGRNCTK; with one missed AGRNCTK and NCTKEK.
// - p4 has X in place of A10: NCTXEK, no mass.
// NCTAEK: residues 646.274461 + water 18.010565 = 664.285026 Da, 721.306490 with
// C carbamidomethylated (+57.021464); m/z 2+ (721.306490 + 2 x 1.007276467) / 2 =
// 361.660472, 3+ 241.442773, 4+ 181.333899; without: 333.149790, 222.435618,
// 167.078533. Deamidated (+0.984016): 2+ 362.152529, 3+ 241.770778, 4+ 181.579903.
// EGWNETWK (no C): 1048.461410.

#include "Enzyme.h"
#include "EnzymeDialog.h"
#include "FileScan.h"
#include "HitSet.h"
#include "PeptideTable.h"
#include "ProductJob.h"
#include "PeptideMass.h"
#include "PeptideTable.h"
#include "PeptideTableModel.h"
#include "PeptidesWindow.h"
#include "ResultSaver.h"

#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "ModelCells.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Bare fixture name; every test that reads it passes it through fixture() first, and the opening
// comment gives the residues and cuts behind each row the tests expect.
const QString fourStrains = QStringLiteral("peptides-four-strains.fa");

// Runs a whole scan with sites kept and the named enzyme and missed-cleavage count, and returns
// the hit set only when the scan reached Done. Any other status gives null, which readyWindow
// turns into a null window so the test's QVERIFY fails there. An unknown enzyme name still gives a
// hit set, only one read without peptides; emptyWithoutHitsOrPeptides relies on this.
std::shared_ptr<const HitSet> scanFile(const QString &path, const QString &enzyme, int missed)
{
    ScanSettings settings;
    settings.keepSites = true;
    settings.peptides.enzyme = enzymeNamed(enzyme);
    settings.peptides.missed = missed;
    const FileScan scan = FileScan::run(path, settings, nullptr);
    // Every status but Done gives null, so callers never see a hit set from a scan that stopped
    // early.
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

// Finds the child of type T with the given object name, searching the whole tree below the window.
// Callers call through the result at once, so each name used here must match an object name the
// window sets.
template <class T> T *widget(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

// The view's own model, which can differ from peptideModel(): sorting and filtering show here, so
// row checks read this one.
QAbstractItemModel *shownModel(QWidget *window)
{
    return widget<QTableView>(window, "peptideTable")->model();
}

// The columns a hand can check, of the rows as the table shows them.
QList<QStringList> shownRows(QWidget *window)
{
    // Reads the shown model, not peptideModel(), so the rows come in the order and subset the
    // current sort and filter give.
    const QAbstractItemModel *model = shownModel(window);
    QList<QStringList> rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        // Seven columns in the order of trypsinRows and lysCRows; the four mass columns are left
        // to massesOf.
        for (int column : {PeptideTableModel::Site, PeptideTableModel::Missed, PeptideTableModel::Peptide,
                           PeptideTableModel::Length, PeptideTableModel::Sequons, PeptideTableModel::Strains,
                           PeptideTableModel::Detectable})
            row << model->index(r, column).data().toString();
        rows << row;
    }
    return rows;
}

// One column's text, row by row as shown; the sort and filter tests compare its Peptide column
// with the order they expect.
QStringList shownColumn(QWidget *window, int column)
{
    const QAbstractItemModel *model = shownModel(window);
    QStringList cells;
    for (int r = 0; r < model->rowCount(); ++r)
        cells << model->index(r, column).data().toString();
    return cells;
}

// The masses and m/z of the row that shows the peptide.
QStringList massesOf(QWidget *window, const QString &peptide)
{
    // Returns the cells of the first shown row whose Peptide cell matches, so a filter that hides
    // the peptide makes the lookup fail.
    const QAbstractItemModel *model = shownModel(window);
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, PeptideTableModel::Peptide).data().toString() == peptide) {
            QStringList cells;
            // Mass through Mz4 are contiguous in the column enum: the header labels run Mass, m/z
            // 2+, m/z 3+, m/z 4+, giving four cells.
            for (int column = PeptideTableModel::Mass; column <= PeptideTableModel::Mz4; ++column)
                cells << model->index(r, column).data().toString();
            return cells;
        }
    }
    // A one-item message instead of an empty list, so a failing QCOMPARE prints which peptide had
    // no row.
    return {QStringLiteral("no row of ") + peptide};
}

// Waits until the rows follow the last sort and filter asked for, all of them given
// to the view.
bool arranged(PeptidesWindow *window)
{
    // Both conditions are needed: a finished sort may still be handing its rows to the view in
    // parts, and rowCount stays below shownCount until the last part arrives.
    const PeptideTableModel *model = window->peptideModel();
    // Tens of thousands of rows sorted under the sanitizers on a busy machine can
    // take longer than QTest's default five seconds; the wait ends when they are.
    return QTest::qWaitFor(
        [model] { return !model->isArranging() && model->rowCount() == model->shownCount(); }, 30000);
}

// The lines of a table's text (or its glycopeptides), by the row they are of, in
// the table's order; the header first.
QList<QByteArray> linesByRow(const PeptideTable &table, bool glycopeptides)
{
    // Both texts end in a newline, so the split leaves an empty last element, which the next line
    // drops.
    QList<QByteArray> lines = (glycopeptides ? table.glycopeptideText() : table.text()).split('\n');
    lines.removeLast();
    // The glycopeptide text has one line per glycan form and charge (2+, 3+, 4+). With the six
    // forms exportedLines counts, that is 18 lines per table row; the plain text has one.
    const int perRow = glycopeptides ? int(PeptideMass::glycanForms().size()) * 3 : 1;
    // The header is taken first and gets its newline back, so joining entries rebuilds the file
    // bytes exactly.
    QList<QByteArray> byRow{lines.takeFirst() + '\n'};
    // Each group of perRow lines becomes one entry ending in a newline, so entry r after the
    // header is table row r. Four rows of glycopeptide text, 1 + 72 lines, become 1 + 4 entries.
    for (qsizetype at = 0; at < lines.size(); at += perRow)
        byRow << lines.mid(at, perRow).join('\n') + '\n';
    return byRow;
}

void clickHeader(QWidget *window, int column)
{
    // Clicks the middle of the column's section through the header viewport, as a user would, so
    // sorting goes through the header's own click handling and sort indicator.
    QHeaderView *header = widget<QTableView>(window, "peptideTable")->horizontalHeader();
    // sectionViewportPosition is already relative to the header viewport, the widget the click is
    // sent to.
    const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
}

using Rows = QList<QStringList>;

// Trypsin without missed cleavages, in the table's own order (site, then missed, then peptide).
// NCTAEK is in p1 and p2, hence 2/4. NCTK is not detectable at 4 residues, and NCTXEK is not
// because X has no mass.
const Rows trypsinRows{{"7", "0", "NCTAEK", "6", "1", "2/4 (50.0%)", "yes"},
                       {"7", "0", "NCTK", "4", "1", "1/4 (25.0%)", "no"},
                       {"7", "0", "NCTXEK", "6", "1", "1/4 (25.0%)", "no"},
                       {"19", "0", "EGWNETWK", "8", "1", "4/4 (100.0%)", "yes"}};
// Lys-C leaves R6 uncut, so p1, p3 and p4 each give their own AGR... peptide at site 7. Only p2,
// with K6, gives NCTAEK, so every site-7 row counts 1/4.
const Rows lysCRows{{"7", "0", "AGRNCTAEK", "9", "1", "1/4 (25.0%)", "yes"},
                    {"7", "0", "AGRNCTK", "7", "1", "1/4 (25.0%)", "yes"},
                    {"7", "0", "AGRNCTXEK", "9", "1", "1/4 (25.0%)", "no"},
                    {"7", "0", "NCTAEK", "6", "1", "1/4 (25.0%)", "yes"},
                    {"19", "0", "LLREGWNETWK", "11", "1", "4/4 (100.0%)", "yes"}};

} // namespace

class TestPeptidesWindow : public QObject
{
    Q_OBJECT

private slots:
    // One store for the whole run; every test shares m_main.
    void initTestCase() { QVERIFY(m_main.openStore()); }

    void cleanup()
    {
        // Testers go first, while the models they watch still exist.
        m_testers.clear();
        // A window already closed and destroyed reads as null here, and deleting null does
        // nothing.
        for (const QPointer<PeptidesWindow> &window : std::as_const(m_windows))
            delete window.data();
        m_windows.clear();
        // The fixture reports what it still shows once the windows are gone; an empty string means
        // nothing was left open.
        QCOMPARE(m_main.shownAfterClosing(), QString());
    }

    void rowsOfEachDigest_data()
    {
        QTest::addColumn<QString>("enzyme");
        QTest::addColumn<int>("missed");
        QTest::addColumn<Rows>("rows");
        // Same rows as trypsin: no K or R in the fixture is followed by P, so the two differ only
        // in the enzyme name each line writes.
        QTest::newRow("as the hit tables") << "trypsin-as-specified" << 0 << trypsinRows;
        QTest::newRow("trypsin") << "trypsin" << 0 << trypsinRows;
        QTest::newRow("lys-c") << "lys-c" << 0 << lysCRows;
        // One missed cleavage adds each peptide that runs over one more cut. p2 gives AGKNCTAEK,
        // over K3 to K12 past K6. p1 and p2 give NCTAEKLLR (2/4). p3 gives AGRNCTK and NCTKEK,
        // which at 6 residues is detectable where NCTK is not.
        QTest::newRow("trypsin, 1 missed")
            << "trypsin" << 1
            << Rows{{"7", "0", "NCTAEK", "6", "1", "2/4 (50.0%)", "yes"},
                    {"7", "0", "NCTK", "4", "1", "1/4 (25.0%)", "no"},
                    {"7", "0", "NCTXEK", "6", "1", "1/4 (25.0%)", "no"},
                    {"7", "1", "AGKNCTAEK", "9", "1", "1/4 (25.0%)", "yes"},
                    {"7", "1", "AGRNCTAEK", "9", "1", "1/4 (25.0%)", "yes"},
                    {"7", "1", "AGRNCTK", "7", "1", "1/4 (25.0%)", "yes"},
                    {"7", "1", "AGRNCTXEK", "9", "1", "1/4 (25.0%)", "no"},
                    {"7", "1", "NCTAEKLLR", "9", "1", "2/4 (50.0%)", "yes"},
                    {"7", "1", "NCTKEK", "6", "1", "1/4 (25.0%)", "yes"},
                    {"7", "1", "NCTXEKLLR", "9", "1", "1/4 (25.0%)", "no"},
                    {"19", "0", "EGWNETWK", "8", "1", "4/4 (100.0%)", "yes"},
                    {"19", "1", "EGWNETWKG", "9", "1", "4/4 (100.0%)", "yes"},
                    {"19", "1", "LLREGWNETWK", "11", "1", "4/4 (100.0%)", "yes"}};
    }

    // The rows worked out by hand; every cell as the table's own text has it.
    void rowsOfEachDigest()
    {
        QFETCH(QString, enzyme);
        QFETCH(int, missed);
        QFETCH(Rows, rows);
        // Each data row scans the fixture again with its own enzyme and missed count.
        PeptidesWindow *window = readyWindow(scanFile(fixture(fourStrains), enzyme, missed));
        QVERIFY(window);
        QCOMPARE(shownRows(window), rows);
        QCOMPARE(headerLabels(window->peptideModel()),
                 QStringList({"Site", "Missed", "Peptide", "Length", "Sequons", "Strains", "Mass", "m/z 2+",
                              "m/z 3+", "m/z 4+", "Detectable"}));

        // The table's text must carry the same values the model shows, row for row.
        const PeptideTable &table = *window->peptideModel()->table();
        QList<QByteArray> lines = table.text().split('\n');
        // The first line is the header constant, newline included.
        QCOMPARE(lines.takeFirst() + '\n', QByteArray(PeptideTable::header));
        // The text ends with a newline, so the split's last element is empty.
        QCOMPARE(lines.takeLast(), QByteArray());
        const QList<QStringList> cells = cellRows(window->peptideModel());
        QCOMPARE(lines.size(), cells.size());
        for (int r = 0; r < cells.size(); ++r) {
            const QStringList fields = QString::fromLatin1(lines.at(r)).split(QLatin1Char('\t'));
            // Field 1 is the enzyme name as chosen, so trypsin-as-specified is written even though
            // its rows equal trypsin's.
            QCOMPARE(fields.value(1), enzyme);
            // Text fields 0 to 5 and 8 to 12 line up with the model's ten other columns. Field 6
            // is the strain count, and field 7 the percent (50 in exportedLines), which the
            // Strains cell joins into one text.
            const QStringList fromText{fields.value(0),  fields.value(2), fields.value(3), fields.value(4),
                                       fields.value(5),  fields.value(8), fields.value(9), fields.value(10),
                                       fields.value(11), fields.value(12)};
            QStringList shown = cells.at(r);
            // The Strains cell is taken out and checked on its own: "2/4 (50.0%)" must start with
            // the text's count 2 followed by a slash.
            QVERIFY(shown.takeAt(PeptideTableModel::Strains).startsWith(fields.value(6) + QLatin1Char('/')));
            QCOMPARE(shown, fromText);
        }
        // The digest line names the enzyme and the missed count. Only 0 and 1 occur in this data,
        // so the phrase has two forms here.
        QCOMPARE(widget<QLabel>(window, "digestLine")->text(),
                 QStringLiteral("Peptides of %1, %2 — Sites by position in each sequence — 4 strains")
                     .arg(enzyme, missed == 0 ? QStringLiteral("no missed cleavage")
                                              : QStringLiteral("up to 1 missed cleavage")));
    }

    void massesWithAndWithoutCarbamidomethyl()
    {
        PeptidesWindow *window = readyWindow(scanFile(fixture(fourStrains), QStringLiteral("trypsin"), 0));
        QVERIFY(window);
        auto *carbamidomethyl = widget<QCheckBox>(window, "carbamidomethylC");
        // Carbamidomethylation of C is on by default.
        QVERIFY(carbamidomethyl->isChecked());
        // The opening comment's NCTAEK values rounded to four decimals: 721.306490 gives 721.3065.
        QCOMPARE(massesOf(window, "NCTAEK"), QStringList({"721.3065", "361.6605", "241.4428", "181.3339"}));
        // X has no mass, so every mass and m/z cell reads NA.
        QCOMPARE(massesOf(window, "NCTXEK"), QStringList({"NA", "NA", "NA", "NA"}));
        QCOMPARE(massesOf(window, "EGWNETWK").first(), QStringLiteral("1048.4614"));

        // The glycan forms' m/z as the row's tooltip.
        const QAbstractItemModel *model = shownModel(window);
        // The tooltip is read on row 0's Length column. Two lines come first, then one line per
        // glycan form.
        const QStringList tip = model->index(0, PeptideTableModel::Length)
                                    .data(Qt::ToolTipRole)
                                    .toString()
                                    .split(QLatin1Char('\n'));
        QCOMPARE(tip.size(), 2 + 6);
        QCOMPARE(tip.first(), QStringLiteral("Site 7: NCTAEK"));
        QCOMPARE(tip.at(2), QStringLiteral("deamidated: 362.1525 / 241.7708 / 181.5799"));
        // Row 2 in the default order is NCTXEK, whose tooltip ends with the no-mass note.
        QVERIFY(model->index(2, PeptideTableModel::Peptide)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .endsWith(QStringLiteral("No mass: a letter of the peptide has none.")));

        // Counted again off the GUI thread, from the sites counted already.
        const SiteTable *sites = &window->peptideModel()->table()->sites();
        // Unchecking starts a recount at once: isCounting is already true on the next line, before
        // the event loop runs.
        carbamidomethyl->setChecked(false);
        QVERIFY(window->isCounting());
        QTRY_VERIFY(!window->isCounting());
        // The same SiteTable object after the recount, so only the masses were counted again, not
        // the sites.
        QCOMPARE(&window->peptideModel()->table()->sites(), sites);
        QCOMPARE(massesOf(window, "NCTAEK"), QStringList({"664.2850", "333.1498", "222.4356", "167.0785"}));
        // EGWNETWK has no C, so its mass is the same either way.
        QCOMPARE(massesOf(window, "EGWNETWK").first(), QStringLiteral("1048.4614"));
        // Checking it again recounts back to the carbamidomethylated masses.
        carbamidomethyl->setChecked(true);
        QTRY_VERIFY(!window->isCounting());
        QCOMPARE(massesOf(window, "NCTAEK").first(), QStringLiteral("721.3065"));
    }

    // Worked orders for trypsin, no missed cleavage. Length ascending gives NCTK 4, then NCTAEK
    // and NCTXEK at 6, then EGWNETWK 8. Mass ascending puts NCTXEK's NA first, and m/z 4+
    // descending puts it last. One click on Strains already gives most first.
    void sortsNumbers_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("peptides");
        // As text, "19" sorts before "7". Two clicks give descending, so EGWNETWK at site 19 first
        // shows that the sort is numeric.
        QTest::newRow("site, descending")
            << int(PeptideTableModel::Site) << 2 << QStringList{"EGWNETWK", "NCTXEK", "NCTK", "NCTAEK"};
        QTest::newRow("peptide") << int(PeptideTableModel::Peptide) << 1
                                 << QStringList{"EGWNETWK", "NCTAEK", "NCTK", "NCTXEK"};
        QTest::newRow("length") << int(PeptideTableModel::Length) << 1
                                << QStringList{"NCTK", "NCTAEK", "NCTXEK", "EGWNETWK"};
        QTest::newRow("strains, most first")
            << int(PeptideTableModel::Strains) << 1 << QStringList{"EGWNETWK", "NCTAEK", "NCTK", "NCTXEK"};
        // As text, "1048.4614" would come before "721.3065"; as numbers EGWNETWK is last.
        QTest::newRow("mass, none first")
            << int(PeptideTableModel::Mass) << 1 << QStringList{"NCTXEK", "NCTK", "NCTAEK", "EGWNETWK"};
        QTest::newRow("m/z 4+, descending")
            << int(PeptideTableModel::Mz4) << 2 << QStringList{"EGWNETWK", "NCTAEK", "NCTK", "NCTXEK"};
    }

    // As numbers, not as text: "19" after "7", "1048.4614" after "721.3065".
    void sortsNumbers()
    {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, peptides);
        PeptidesWindow *window = readyWindow(scanFile(fixture(fourStrains), QStringLiteral("trypsin"), 0));
        QVERIFY(window);
        // Site is clicked after another column, so its two clicks start from a sort on a different
        // column, as the other data rows' do.
        if (column == PeptideTableModel::Site)
            clickHeader(window, PeptideTableModel::Length);
        for (int i = 0; i < clicks; ++i)
            clickHeader(window, column);
        // Sorting may run off the GUI thread; the wait covers it before the column is read.
        QVERIFY(arranged(window));
        QCOMPARE(shownColumn(window, PeptideTableModel::Peptide), peptides);
    }

    // Filter text matches the peptide in any case, or the site label. "ctK" matches only NCTK,
    // since NCTAEK and NCTXEK hold no "CTK". "19" can match only a site, since peptides hold no
    // digits.
    void filters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("detectableOnly");
        QTest::addColumn<QStringList>("peptides");
        QTest::addColumn<QString>("count");
        QTest::newRow("all") << "" << false << QStringList{"NCTAEK", "NCTK", "NCTXEK", "EGWNETWK"}
                             << "4 of 4 peptides";
        QTest::newRow("peptide, any case") << "ctK" << false << QStringList{"NCTK"} << "1 of 4 peptides";
        QTest::newRow("site label") << "19" << false << QStringList{"EGWNETWK"} << "1 of 4 peptides";
        // Detectable only keeps NCTAEK and EGWNETWK; NCTK is too short, and NCTXEK has no mass.
        QTest::newRow("detectable only")
            << "" << true << QStringList{"NCTAEK", "EGWNETWK"} << "2 of 4 peptides";
        QTest::newRow("text and detectable") << "nct" << true << QStringList{"NCTAEK"} << "1 of 4 peptides";
        QTest::newRow("W, detectable") << "W" << true << QStringList{"EGWNETWK"} << "1 of 4 peptides";
        // The count label still names the total when nothing matches.
        QTest::newRow("no match") << "Q" << false << QStringList{} << "0 of 4 peptides";
    }

    void filters()
    {
        QFETCH(QString, text);
        QFETCH(bool, detectableOnly);
        QFETCH(QStringList, peptides);
        QFETCH(QString, count);
        PeptidesWindow *window = readyWindow(scanFile(fixture(fourStrains), QStringLiteral("trypsin"), 0));
        QVERIFY(window);
        // Both filters are set before one wait, so the rows must follow their combination.
        widget<QLineEdit>(window, "peptideFilter")->setText(text);
        widget<QCheckBox>(window, "detectableOnly")->setChecked(detectableOnly);
        QVERIFY(arranged(window));
        QCOMPARE(shownColumn(window, PeptideTableModel::Peptide), peptides);
        QCOMPARE(widget<QLabel>(window, "shownCount")->text(), count);
    }

    // Two clicks on Mass give heaviest first: NCTAEK, NCTK, then NCTXEK, whose NA sorts last when
    // descending.
    void exports_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("detectableOnly");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("peptides");
        QTest::newRow("everything") << "" << false << int(PeptideTableModel::Site) << 0
                                    << QStringList{"NCTAEK", "NCTK", "NCTXEK", "EGWNETWK"};
        QTest::newRow("detectable only")
            << "" << true << int(PeptideTableModel::Site) << 0 << QStringList{"NCTAEK", "EGWNETWK"};
        QTest::newRow("sorted by strains") << "" << false << int(PeptideTableModel::Strains) << 1
                                           << QStringList{"EGWNETWK", "NCTAEK", "NCTK", "NCTXEK"};
        QTest::newRow("filtered and sorted by mass, heaviest first")
            << "nct" << false << int(PeptideTableModel::Mass) << 2 << QStringList{"NCTAEK", "NCTK", "NCTXEK"};
        // Nothing shown: the files hold only their headers, and the label counts "0 peptides".
        QTest::newRow("nothing shown") << "Q" << false << int(PeptideTableModel::Site) << 0 << QStringList{};
    }

    // Both exports write the rows the view shows, filtered and in the order shown,
    // each line as the table's own text has it.
    void exports()
    {
        QFETCH(QString, text);
        QFETCH(bool, detectableOnly);
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, peptides);
        PeptidesWindow *window = readyWindow(scanFile(fixture(fourStrains), QStringLiteral("trypsin"), 0));
        QVERIFY(window);
        widget<QLineEdit>(window, "peptideFilter")->setText(text);
        widget<QCheckBox>(window, "detectableOnly")->setChecked(detectableOnly);
        for (int i = 0; i < clicks; ++i)
            clickHeader(window, column);
        QVERIFY(arranged(window));
        QCOMPARE(shownColumn(window, PeptideTableModel::Peptide), peptides);

        // The expected file is built from the table's own text: the header, then for each peptide
        // in shown order the lines of every table row with that peptide. Peptides are unique here,
        // so each adds one row.
        const PeptideTable &table = *window->peptideModel()->table();
        for (bool glycopeptides : {false, true}) {
            QList<QByteArray> byRow = linesByRow(table, glycopeptides);
            const QByteArray header = byRow.takeFirst();
            QByteArray expected = header;
            for (const QString &peptide : std::as_const(peptides)) {
                for (int r = 0; r < table.rowCount(); ++r) {
                    if (table.peptide(r) == peptide.toLatin1())
                        expected += byRow.at(r);
                }
            }
            const QString file = m_main.filePath(glycopeptides ? "glycopeptides.tsv" : "peptides.tsv");
            // The next save goes to this path without a file dialog, so the click below writes the
            // file at once.
            ResultSaver::setNextSaveFileName(file);
            widget<QPushButton>(window, glycopeptides ? "exportGlycopeptidesButton" : "exportButton")
                ->click();
            QCOMPARE(fileBytes(file), expected);
            // Singular only for exactly one: "1 peptide", but "0 peptides" and "4 peptides".
            const QString count =
                QStringLiteral("%1 %2")
                    .arg(peptides.size())
                    .arg(peptides.size() == 1 ? QStringLiteral("peptide") : QStringLiteral("peptides"));
            // The glycopeptide export's label puts "the glycopeptides of " before the count; the
            // path is shown with native separators.
            QCOMPARE(widget<QLabel>(window, "exportedLine")->text(),
                     QStringLiteral("Exported %1 to %2")
                         .arg(glycopeptides ? QStringLiteral("the glycopeptides of ") + count : count,
                              QDir::toNativeSeparators(file)));
        }
    }

    // The lines by hand, carbamidomethylation included, as the table writes them.
    void exportedLines()
    {
        PeptidesWindow *window = readyWindow(scanFile(fixture(fourStrains), QStringLiteral("trypsin"), 0));
        QVERIFY(window);
        // "NCT" leaves NCTAEK, NCTK and NCTXEK, in that order.
        widget<QLineEdit>(window, "peptideFilter")->setText(QStringLiteral("NCT"));
        QVERIFY(arranged(window));
        const QString peptides = m_main.filePath(QStringLiteral("peptides.tsv"));
        ResultSaver::setNextSaveFileName(peptides);
        widget<QPushButton>(window, "exportButton")->click();
        const QList<QByteArray> lines = fileBytes(peptides).split('\n');
        // Header, three rows, and the empty element after the final newline.
        QCOMPARE(lines.size(), 1 + 3 + 1);
        QCOMPARE(lines.at(0) + '\n', QByteArray(PeptideTable::header));
        // Fields: site, enzyme, missed, peptide, length, sequons, strain count, strain percent,
        // mass, m/z 2+, 3+, 4+, detectable. "2" and "50" are NCTAEK's 2 of 4 strains.
        QCOMPARE(lines.at(1),
                 QByteArray("7\ttrypsin\t0\tNCTAEK\t6\t1\t2\t50\t721.3065\t361.6605\t241.4428\t181."
                            "3339\tyes"));
        QCOMPARE(lines.at(3), QByteArray("7\ttrypsin\t0\tNCTXEK\t6\t1\t1\t25\tNA\tNA\tNA\tNA\tno"));

        // The glycopeptide export after unchecking must use the masses without
        // carbamidomethylation.
        widget<QCheckBox>(window, "carbamidomethylC")->setChecked(false);
        QTRY_VERIFY(!window->isCounting());
        QVERIFY(arranged(window));
        const QString glycopeptides = m_main.filePath(QStringLiteral("glycopeptides.tsv"));
        ResultSaver::setNextSaveFileName(glycopeptides);
        widget<QPushButton>(window, "exportGlycopeptidesButton")->click();
        const QList<QByteArray> glycoLines = fileBytes(glycopeptides).split('\n');
        // Three peptides, six forms, three charges.
        QCOMPARE(glycoLines.size(), 1 + 3 * 6 * 3 + 1);
        QCOMPARE(glycoLines.at(0) + '\n', QByteArray(PeptideTable::glycopeptideHeader));
        // 664.285026 + 0.984016, at 2+.
        QCOMPARE(glycoLines.at(1), QByteArray("7\tNCTAEK\tdeamidated\t2\t333.6418"));
        QCOMPARE(glycoLines.at(1 + 2 * 18), QByteArray("7\tNCTXEK\tdeamidated\t2\tNA"));
    }

    // A table of more rows than a view gets at once: the rows come a part at a time,
    // a sort asked for meanwhile orders every row, and the selection follows its row.
    void manyRowsComeInParts()
    {
        // A peptide of its own in each strain: five letters that cut nowhere spell
        // the strain's number before the sequon.
        const int strains = ArrangedRowsModel::rowsAtATime + 5000;
        // Twelve letters, none of them K, R, P, N or C, so the code adds no cut, no sequon and no
        // cysteine.
        const char letters[] = "ADEFGHILMQVW";
        QByteArray text;
        for (int i = 0; i < strains; ++i) {
            QByteArray code;
            // Five base-12 digits of i, lowest first: i = 13 gives "DDAAA". Codes differ for every
            // i below 12^5 = 248832.
            for (int n = i, digit = 0; digit < 5; ++digit, n /= 12)
                code += letters[n % 12];
            // Trypsin cuts after K2 and at the final K, leaving the code plus NGSAAK, 11 residues
            // with the sequon's N at residue 8.
            text += ">s" + QByteArray::number(i) + "\nMK" + code + "NGSAAK\n";
        }
        const QString file = m_main.filePath(QStringLiteral("many.fa"));
        QVERIFY(writeFile(file, text));
        PeptidesWindow *window = readyWindow(scanFile(file, QStringLiteral("trypsin"), 0));
        QVERIFY(window);
        PeptideTableModel *model = window->peptideModel();
        // The filter already counts every row while the view may have only some, until the parts
        // have all been handed over.
        QCOMPARE(model->shownCount(), strains);
        QVERIFY(model->rowCount() <= strains);
        QVERIFY(arranged(window));
        QCOMPARE(model->rowCount(), strains);

        // Select the first row, then sort by peptide, descending.
        auto *view = widget<QTableView>(window, "peptideTable");
        view->selectRow(0);
        const QString selected = model->index(0, PeptideTableModel::Peptide).data().toString();
        // Sorting from the view, not the header, still starts the model's arranging; the label
        // says so meanwhile.
        view->sortByColumn(PeptideTableModel::Peptide, Qt::DescendingOrder);
        QVERIFY(model->isArranging());
        QVERIFY(widget<QLabel>(window, "shownCount")->text().endsWith(QStringLiteral(" — sorting…")));
        QVERIFY(arranged(window));
        QCOMPARE(widget<QLabel>(window, "shownCount")->text(),
                 QStringLiteral("%1 of %1 peptides").arg(strains));
        QStringList shown;
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r, PeptideTableModel::Peptide).data().toString();
        // The peptides are all distinct, so the descending order is fully fixed and can be checked
        // against std::sort.
        QStringList expected = shown;
        std::sort(expected.begin(), expected.end(), std::greater<QString>());
        QCOMPARE(shown, expected);
        // The selection stays on the same peptide after the sort moved its row.
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().siblingAtColumn(PeptideTableModel::Peptide).data().toString(), selected);

        // The same table read again: in the table's order at once, sorted after.
        window->setHits(scanFile(file, QStringLiteral("trypsin"), 0));
        QTRY_VERIFY(!window->isCounting());
        QVERIFY(arranged(window));
        QCOMPARE(model->index(0, PeptideTableModel::Peptide).data().toString(), expected.first());
    }

    // Every cell of every column fits its column, wherever the row is; the peptide
    // column takes the room the others leave, and the yes/no column is as wide as
    // its header.
    void columnsFitTheirCells()
    {
        // Forty short peptides at site 4 (ANGS, A.., K), then one of 123 residues at
        // site 37, far down the table: no view shows it at first.
        QByteArray text;
        // Strain i gives ANGS plus i A's plus K, cut after K2 and at the end: 5 to 44 residues,
        // sequon N at residue 4.
        for (int i = 0; i < 40; ++i)
            text += ">s" + QByteArray::number(i) + "\nMKANGS" + QByteArray(i, 'A') + "K\n";
        // No K or R after K6, so the peptide runs to the end: 30 + 3 + 90 = 123 residues, with N
        // at 6 + 30 + 1 = 37. Site 37 sorts last.
        text += ">long\nMKAAAK" + QByteArray(30, 'W') + "NGS" + QByteArray(90, 'W') + "\n";
        const QString file = m_main.filePath(QStringLiteral("long.fa"));
        QVERIFY(writeFile(file, text));
        PeptidesWindow *window = readyWindow(scanFile(file, QStringLiteral("trypsin"), 0));
        QVERIFY(window);
        auto *view = widget<QTableView>(window, "peptideTable");
        const QAbstractItemModel *model = view->model();
        // The last row lies below the visible rows, so widths must come from cells the view has
        // not shown.
        QVERIFY(view->rowAt(view->viewport()->height() - 1) < model->rowCount() - 1 &&
                view->rowAt(view->viewport()->height() - 1) >= 0);
        // The long peptide's mass text, the widest number the columns must hold; at least 9
        // characters.
        const QString heaviest =
            model->index(model->rowCount() - 1, PeptideTableModel::Mass).data().toString();
        QVERIFY2(heaviest.size() >= 9, qPrintable(heaviest));
        // Every column but Peptide must be as wide as every row's size hint, off-screen rows
        // included.
        for (int column = 0; column < PeptideTableModel::ColumnCount; ++column) {
            if (column == PeptideTableModel::Peptide)
                continue;
            for (int r = 0; r < model->rowCount(); ++r) {
                const int needed = view->sizeHintForIndex(model->index(r, column)).width();
                QVERIFY2(needed <= view->columnWidth(column),
                         qPrintable(QStringLiteral("column %1, row %2: %3 > %4")
                                        .arg(column)
                                        .arg(r)
                                        .arg(needed)
                                        .arg(view->columnWidth(column))));
            }
        }
        // The peptide column takes the room left, which holds more than 25 residues
        // of the long peptide, not all of its 123: every column is in sight.
        const QFontMetrics metrics = view->fontMetrics();
        const int peptide = view->columnWidth(PeptideTableModel::Peptide);
        const QString longest =
            model->index(model->rowCount() - 1, PeptideTableModel::Peptide).data().toString();
        QCOMPARE(longest.size(), 123);
        // Bounds on width rather than an exact value: at least 25 W of the long peptide, but fewer
        // than 60.
        QVERIFY(peptide >= metrics.horizontalAdvance(longest.left(25)));
        QVERIFY(peptide < metrics.horizontalAdvance(longest.left(60)));
        int total = 0;
        for (int column = 0; column < PeptideTableModel::ColumnCount; ++column)
            total += view->columnWidth(column);
        // The columns together fit the viewport, so no horizontal scrolling is needed to see any
        // column.
        QVERIFY2(total <= view->viewport()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(total).arg(view->viewport()->width())));
        QHeaderView *header = view->horizontalHeader();
        // Without a stretched last section, Detectable keeps its header's size and Peptide takes
        // the spare room.
        QVERIFY(!header->stretchLastSection());
        QCOMPARE(header->sectionSize(PeptideTableModel::Detectable),
                 header->sectionSizeHint(PeptideTableModel::Detectable));
    }

    void emptyWithoutHitsOrPeptides()
    {
        auto *window = new PeptidesWindow;
        m_windows << window;
        // Null hits: nothing to count, no rows, and export stays disabled.
        window->setHits(nullptr);
        QVERIFY(!window->isCounting());
        QCOMPARE(window->peptideModel()->rowCount(), 0);
        QVERIFY(!widget<QPushButton>(window, "exportButton")->isEnabled());
        // A set read without a peptide request has no peptides to show.
        window->setHits(scanFile(fixture(fourStrains), QStringLiteral("no such enzyme"), 0));
        QVERIFY(window->hits());
        QVERIFY(!window->isCounting());
        QCOMPARE(widget<QLabel>(window, "digestLine")->text(),
                 QStringLiteral("The file was read without the peptides of its sequons."));
    }

    void enzymeDialogState()
    {
        PeptideRequest current;
        current.enzyme = enzymeNamed(QStringLiteral("glu-c"));
        current.missed = 2;
        current.compareEnzymes = true;
        // The dialog starts from the request it is given: enzyme, missed count and the compare
        // flag.
        EnzymeDialog dialog(current);
        auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget_enzymes"));
        QVERIFY(list);
        // One list item per known enzyme, with trypsin-as-specified first.
        QCOMPARE(list->topLevelItemCount(), int(enzymes().size()));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("glu-c"));
        auto *missed = dialog.findChild<QSpinBox *>(QStringLiteral("spinBox_missed"));
        QCOMPARE(missed->value(), 2);
        QCOMPARE(missed->minimum(), 0);
        // The missed-cleavage box allows 0 to 2.
        QCOMPARE(missed->maximum(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("trypsin-as-specified"));

        // The name matches in any case. An unknown name returns false and leaves the Asp-N choice
        // in place.
        QVERIFY(dialog.chooseEnzyme(QStringLiteral("Asp-N")));
        QVERIFY(!dialog.chooseEnzyme(QStringLiteral("pepsin")));
        dialog.setMissedCleavages(1);
        const PeptideRequest request = dialog.request();
        QCOMPARE(request.enzyme, enzymeNamed(QStringLiteral("asp-n")));
        QCOMPARE(request.missed, 1);
        // compareEnzymes is carried from the starting request, though nothing here sets it again.
        QVERIFY(request.compareEnzymes);
    }

    void cutsText_data()
    {
        QTest::addColumn<QString>("enzyme");
        QTest::addColumn<QString>("text");
        QTest::newRow("as the hit tables") << "trypsin-as-specified"
                                           << "after K or R, also before P; the peptides of the hit tables";
        QTest::newRow("trypsin") << "trypsin"
                                 << "after K or R, not before P";
        QTest::newRow("lys-c") << "lys-c"
                               << "after K, also before P";
        QTest::newRow("asp-n") << "asp-n"
                               << "before D";
        QTest::newRow("chymotrypsin") << "chymotrypsin"
                                      << "after F, W or Y, not before P";
    }

    void cutsText()
    {
        QFETCH(QString, enzyme);
        QFETCH(QString, text);
        // enzymeNamed finds each of these names, so the dereference has an enzyme.
        QCOMPARE(EnzymeDialog::cutsText(*enzymeNamed(enzyme)), text);
    }

    // The Tools menu's Enzyme… reads the file again with the enzyme chosen; the
    // Peptides window follows it and names it.
    void enzymeDialogReadsTheFileAgain()
    {
        QVERIFY(m_main.showWindow());
        QVERIFY(m_main.open(fixture(fourStrains)));
        // The chooser's item index must survive every read below; it is checked again after each
        // one.
        m_main.chooser()->setCurrentIndex(2);
        // The file was opened without its peptides: the view asks for them, and the
        // file is read again with them, once, keeping the item shown.
        Openings reread(m_main);
        m_main.action("action_Peptides")->trigger();
        // The Peptides view asks for a read with peptides; the wait ends once that read is done
        // and the window is idle.
        QVERIFY(QTest::qWaitFor([&] { return reread.count() > 0 && !m_main.isBusy(); }, 10000));
        QCOMPARE(reread.count(), 1);
        // A second trigger finds the peptides already read and reads nothing.
        m_main.action("action_Peptides")->trigger();
        QVERIFY(!m_main.isBusy());
        QCOMPARE(reread.count(), 1);
        QCOMPARE(m_main.chooser()->currentIndex(), 2);
        QPointer<PeptidesWindow> window = m_main->findChild<PeptidesWindow *>();
        QVERIFY(window);
        QTRY_VERIFY(!window->isCounting());
        // The default enzyme, trypsin-as-specified, gives the trypsin rows here, as
        // rowsOfEachDigest's first data row does.
        QCOMPARE(shownRows(window), trypsinRows);
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Peptides — trypsin-as-specified, no missed cleavage"));

        // A new enzyme reads the file again and updates the same Peptides window rather than
        // opening another.
        QVERIFY(changeDigest(chooseInDialog(QStringLiteral("lys-c"), 0)));
        QCOMPARE(m_main.peptideRequest().enzyme, enzymeNamed(QStringLiteral("lys-c")));
        QCOMPARE(m_main.chooser()->currentIndex(), 2);
        QCOMPARE(m_main->findChildren<PeptidesWindow *>().size(), 1);
        QTRY_VERIFY(!window->isCounting());
        QCOMPARE(shownRows(window), lysCRows);
        QCOMPARE(window->windowTitle(), QStringLiteral("Peptides — lys-c, no missed cleavage"));

        QVERIFY(changeDigest(chooseInDialog(QStringLiteral("trypsin"), 2)));
        QTRY_VERIFY(!window->isCounting());
        QCOMPARE(window->windowTitle(), QStringLiteral("Peptides — trypsin, up to 2 missed cleavages"));
        const QStringList missed = shownColumn(window, PeptideTableModel::Missed);
        // With up to 2 missed cleavages, rows of 0, 1 and 2 missed all occur.
        QCOMPARE(QSet<QString>(missed.cbegin(), missed.cend()), QSet<QString>({"0", "1", "2"}));

        // Cancelled, or the same choice: nothing is read.
        Openings finished(m_main);
        {
            // Rejecting the dialog changes nothing.
            ModalScript script({rejectDialog()});
            m_main.action("action_Enzyme")->trigger();
            QVERIFY(script.done());
        }
        {
            // Choosing the enzyme and count already in use reads nothing either.
            ModalScript script({chooseInDialog(QStringLiteral("trypsin"), 2)});
            m_main.action("action_Enzyme")->trigger();
            QVERIFY(script.done());
        }
        QVERIFY(!m_main.isBusy());
        QCOMPARE(finished.count(), 0);
        window->close();
        // The QPointer turns null: closing destroys the window.
        QTRY_VERIFY(window.isNull());
    }

    // Chosen before any file, the enzyme is kept for the next one.
    void enzymeChosenBeforeAFile()
    {
        QVERIFY(m_main.showWindow());
        Openings finished(m_main);
        // With no file open, the choice is only stored; no read starts.
        ModalScript script({chooseInDialog(QStringLiteral("lys-c"), 0)});
        m_main.action("action_Enzyme")->trigger();
        QVERIFY(script.done());
        QVERIFY(!m_main.isBusy());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(m_main.peptideRequest().enzyme, enzymeNamed(QStringLiteral("lys-c")));

        QVERIFY(m_main.open(fixture(fourStrains)));
        // The first file's peptides are counted with the stored lys-c.
        m_main.action("action_Peptides")->trigger();
        auto *window = m_main->findChild<PeptidesWindow *>();
        QVERIFY(window);
        QTRY_VERIFY(!window->isCounting());
        QCOMPARE(shownRows(window), lysCRows);
    }

    void viewsNeedAFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("peptides") << QStringLiteral("action_Peptides");
        QTest::newRow("enzyme comparison") << QStringLiteral("action_EnzymeComparison");
    }

    void viewsNeedAFile()
    {
        QFETCH(QString, action);
        QVERIFY(m_main.showWindow());
        // Without a file, either action shows a "Choose File" message, which OK dismisses, and
        // opens no Peptides window.
        ModalScript script({clickButton(QStringLiteral("OK"))});
        m_main->findChild<QAction *>(action)->trigger();
        QTRY_VERIFY(script.done());
        QCOMPARE(script.titles, QStringList({"Choose File"}));
        QVERIFY(!m_main->findChild<PeptidesWindow *>());
    }

private:
    // A shown window on the hit set once its peptides are counted, with its models
    // checked while it lives; null when the count never ended.
    PeptidesWindow *readyWindow(std::shared_ptr<const HitSet> hits)
    {
        // A failed scan makes the caller's QVERIFY(window) fail.
        if (!hits)
            return nullptr;
        // Kept in m_windows so cleanup deletes it whichever way the test ends.
        auto *window = new PeptidesWindow;
        m_windows << window;
        // Both models are checked from before setHits, so the reset and every part of rows handed
        // over are tested; a broken model rule fails the current test.
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            window->peptideModel(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            shownModel(window), QAbstractItemModelTester::FailureReportingMode::QtTest));
        window->setHits(std::move(hits));
        window->show();
        // Waits up to 30 s for the window to be shown and its count to end.
        if (!QTest::qWaitForWindowExposed(window) ||
            !QTest::qWaitFor([&] { return !window->isCounting(); }, 30000))
            return nullptr;
        // Null when counting ended without a peptide table, as for hits read without peptides.
        return window->peptideModel()->table() ? window : nullptr;
    }

    // Fills in the Enzyme dialog and accepts it.
    static ModalScript::Step chooseInDialog(const QString &enzyme, int missed)
    {
        // Runs on the modal widget, failing the test if it is not the Enzyme dialog or the enzyme
        // is unknown. OK is then pressed through the button box.
        return [enzyme, missed](QWidget *w) {
            auto *dialog = qobject_cast<EnzymeDialog *>(w);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Enzyme"));
            QVERIFY(dialog->chooseEnzyme(enzyme));
            dialog->setMissedCleavages(missed);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        };
    }

    // Opens the Enzyme dialog from the Tools menu, answers it, and waits until the
    // file is read (and stored) again; true when it was shown so.
    bool changeDigest(const ModalScript::Step &answer)
    {
        ModalScript script({answer});
        // True only when the file was read again and the scripted step ran on the dialog.
        return m_main.readAfter([this] { m_main.action("action_Enzyme")->trigger(); }) && script.done();
    }

    // One pair per window from readyWindow, the base model and the shown model; cleanup clears
    // them before the windows.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    // QPointer, so a window already destroyed on close reads as null.
    QList<QPointer<PeptidesWindow>> m_windows;
    // One main window fixture for the whole run, its store opened in initTestCase.
    MainWindowFixture m_main;
};

// Runs every private slot in order, and each data function's rows, with cleanup after each test.
QTEST_MAIN(TestPeptidesWindow)
#include "tst_peptideswindow.moc"
