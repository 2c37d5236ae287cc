// The table of the result windows on its own: the model over a result table, its
// tooltips, the click that shows them, the saved text and the copied selection.
// The tables come from small hand-made files, read and aggregated as the windows do.

#include "EnTableWidget.h"
#include "FileScan.h"
#include "ResultTable.h"
#include "ResultTableModel.h"
#include "TestFiles.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

// A name entry as the tooltip shows it: two blanks before its ">".
QString shownName(int n)
{
    return QStringLiteral("  >s%1").arg(n);
}

// The annotation of entries 1 to count, each ended by a line break.
QString namesAnnotation(int count)
{
    QString text;
    for (int n = 1; n <= count; ++n)
        text += QStringLiteral(">s%1\n").arg(n);
    return text;
}

// The tooltip of the given lines: every line ends in two blanks, then the sum.
QString tooltip(const QStringList &lines, int sum)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("  \n");
    return text + QStringLiteral("  SUM = %1").arg(sum);
}

// The lines of a tooltip of `count` names, 27 to a column, at most six columns.
QStringList nameLines(int count)
{
    QStringList lines;
    for (int line = 1; line <= qMin(count, 27); ++line) {
        QString text;
        for (int n = line; n <= qMin(count, 162); n += 27)
            text += shownName(n);
        lines << text;
    }
    if (count < 27)
        lines << QString(); // the empty part after the last line break
    if (count > 162)
        lines << QStringLiteral("... %1 more; the saved table lists them all").arg(count - 162);
    return lines;
}

// Strains >s1 ... >sN that all carry the peptide KANSTARL at site 3.
QByteArray sharedSiteFile(int strains)
{
    QByteArray text;
    for (int n = 1; n <= strains; ++n)
        text += ">s" + QByteArray::number(n) + "\nKANSTARL\n";
    return text;
}

// The peptide of strain n in distinctPeptidesFile(): K, two letters, NASRA.
QString distinctPeptide(int n)
{
    static const char letters[] = "ACDEFGHILMQVWY";
    return QStringLiteral("K%1%2NASRA").arg(QLatin1Char(letters[n / 14])).arg(QLatin1Char(letters[n % 14]));
}

// Strains whose peptides at site 4 all differ.
QByteArray distinctPeptidesFile(int strains)
{
    QByteArray text;
    for (int n = 0; n < strains; ++n)
        text += ">p" + QByteArray::number(n) + '\n' + distinctPeptide(n).toLatin1() + '\n';
    return text;
}

} // namespace

class TestEnTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup();

    void tooltipText_data();
    void tooltipText();
    void modelTooltips_data();
    void modelTooltips();
    void markupNamesShowAsWritten();
    void clickShowsRowTooltipAtLastMousePosition();
    void clickOutsideRowsShowsNothing();

    void modelFollowsTable();
    void viewTakesKindOfTable();

    void toTextAndWriteText_data();
    void toTextAndWriteText();
    void failingDeviceFailsWrite();

    void copySelection_data();
    void copySelection();

private:
    // The table of that kind of a file with the given content.
    std::shared_ptr<const ResultTable> tableOf(const QByteArray &content, TableKind kind);
    std::shared_ptr<const ResultTable> tableOfFile(const QString &path, TableKind kind);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestEnTableWidget::cleanup()
{
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), qPrintable(w->metaObject()->className()));
}

std::shared_ptr<const ResultTable> TestEnTableWidget::tableOf(const QByteArray &content, TableKind kind)
{
    const QString path = m_dir.filePath(QStringLiteral("table-%1.fa").arg(++m_files));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return nullptr;
    file.close();
    return tableOfFile(path, kind);
}

std::shared_ptr<const ResultTable> TestEnTableWidget::tableOfFile(const QString &path, TableKind kind)
{
    const FileScan scan = FileScan::run(path, ScanRules(), nullptr, false);
    if (scan.status != FileScan::Status::Done)
        return nullptr;
    std::optional<ResultTable> table = ResultTable::aggregate(scan.hits, kind);
    return table ? std::make_shared<const ResultTable>(std::move(*table)) : nullptr;
}

void TestEnTableWidget::tooltipText_data()
{
    QTest::addColumn<QString>("annotation");
    QTest::addColumn<int>("total"); // -1: as many as the annotation holds
    QTest::addColumn<QString>("expected");

    QTest::newRow("no entries") << QString() << -1 << tooltip({QString()}, 0);
    QTest::newRow("two names") << namesAnnotation(2) << -1
                               << tooltip({shownName(1), shownName(2), QString()}, 2);

    // 26 entries: 27 lines, the last one empty.
    QStringList lines26;
    for (int n = 1; n <= 26; ++n)
        lines26 << shownName(n);
    lines26 << QString();
    QTest::newRow("26 names") << namesAnnotation(26) << -1 << tooltip(lines26, 26);

    // 27 entries: one per line; the empty last part lands in line 1.
    QStringList lines27;
    for (int n = 1; n <= 27; ++n)
        lines27 << shownName(n);
    QTest::newRow("27 names") << namesAnnotation(27) << -1 << tooltip(lines27, 27);

    // 28 entries: entry 28 stands beside entry 1.
    QStringList lines28 = lines27;
    lines28[0] += shownName(28);
    QTest::newRow("28 names") << namesAnnotation(28) << -1 << tooltip(lines28, 28);

    // 60 entries: three columns, the third holding entries 55 to 60 in lines 1 to 6.
    QStringList lines60;
    for (int line = 1; line <= 27; ++line)
        lines60 << shownName(line) + shownName(line + 27) + (line <= 6 ? shownName(line + 54) : QString());
    QTest::newRow("60 names") << namesAnnotation(60) << -1 << tooltip(lines60, 60);

    // More entries than six columns hold: the first 162 are shown, then how many
    // more there are; the sum counts them all.
    QStringList lines1000;
    for (int line = 1; line <= 27; ++line) {
        QString text;
        for (int column = 0; column < 6; ++column)
            text += shownName(line + column * 27);
        lines1000 << text;
    }
    lines1000 << QStringLiteral("... 838 more; the saved table lists them all");
    QTest::newRow("1,000 names") << namesAnnotation(1000) << -1 << tooltip(lines1000, 1000);
    // The same from the first 162 entries and the number of all of them, as the
    // model asks for it.
    QTest::newRow("162 of 1,000 names") << namesAnnotation(162) << 1000 << tooltip(lines1000, 1000);
    QStringList lines1000000 = lines1000;
    lines1000000.last() =
        QStringLiteral("... %1 more; the saved table lists them all").arg(QLocale().toString(999838));
    QTest::newRow("162 of 1,000,000 names")
        << namesAnnotation(162) << 1000000 << tooltip(lines1000000, 1000000);

    // Peptides have no ">": no blanks between entries that share a line.
    QTest::newRow("two peptides") << QStringLiteral("KAANGSTARL\nRQAANGSTARL\n") << -1
                                  << tooltip({QStringLiteral("KAANGSTARL"), QStringLiteral("RQAANGSTARL"),
                                              QString()},
                                             2);
    QString peptides28;
    QStringList peptideLines;
    for (int n = 1; n <= 28; ++n) {
        peptides28 += QStringLiteral("P%1\n").arg(n);
        if (n <= 27)
            peptideLines << QStringLiteral("P%1").arg(n);
    }
    peptideLines[0] = QStringLiteral("P1P28");
    QTest::newRow("28 peptides") << peptides28 << -1 << tooltip(peptideLines, 28);

    // Text after the last line break counts as a part but not in the sum.
    QTest::newRow("unterminated entry")
        << QStringLiteral(">a\n>b") << -1 << tooltip({QStringLiteral("  >a"), QStringLiteral("  >b")}, 1);
    // Every ">" of a name gets its blanks.
    QTest::newRow("name with two >") << QStringLiteral(">a>b\n") << -1
                                     << tooltip({QStringLiteral("  >a  >b"), QString()}, 1);
}

void TestEnTableWidget::tooltipText()
{
    QFETCH(QString, annotation);
    QFETCH(int, total);
    QFETCH(QString, expected);
    QCOMPARE(ResultTableModel::tooltipText(annotation, total), expected);
}

void TestEnTableWidget::modelTooltips_data()
{
    QTest::addColumn<int>("strains");
    for (int strains : {1, 26, 27, 28, 161, 162, 163, 1000})
        QTest::addRow("%d strains", strains) << strains;
}

// A row's tooltip lists its strains (detail) or peptides (summary) by the rules
// above, whatever the number of entries, in every column of the row.
void TestEnTableWidget::modelTooltips()
{
    QFETCH(int, strains);

    const auto detail = tableOf(sharedSiteFile(strains), TableKind::Detail);
    QVERIFY(detail);
    ResultTableModel detailModel(TableKind::Detail);
    detailModel.setTable(detail);
    QCOMPARE(detailModel.rowCount(), 1);
    QCOMPARE(detailModel.index(0, 3).data().toString(), QStringLiteral("100(%1)").arg(strains));
    const QString names = tooltip(nameLines(strains), strains);
    for (int c = 0; c < detailModel.columnCount(); ++c)
        QCOMPARE(detailModel.index(0, c).data(Qt::ToolTipRole).toString(), names);
    QCOMPARE(detailModel.annotation(0), namesAnnotation(strains));

    // The summary row of the same file has the one peptide.
    const auto shared = tableOf(sharedSiteFile(strains), TableKind::Summary);
    QVERIFY(shared);
    ResultTableModel sharedModel(TableKind::Summary);
    sharedModel.setTable(shared);
    QCOMPARE(sharedModel.index(0, 2).data(Qt::ToolTipRole).toString(),
             tooltip({QStringLiteral("KANSTARL"), QString()}, 1));

    // Distinct peptides at one site: 27 to a column, without blanks between them.
    const int peptides = qMin(strains, 14 * 14);
    const auto summary = tableOf(distinctPeptidesFile(peptides), TableKind::Summary);
    QVERIFY(summary);
    ResultTableModel summaryModel(TableKind::Summary);
    summaryModel.setTable(summary);
    QCOMPARE(summaryModel.rowCount(), 1);
    QStringList lines;
    for (int line = 0; line < qMin(peptides, 27); ++line) {
        QString text;
        for (int n = line; n < qMin(peptides, 162); n += 27)
            text += distinctPeptide(n);
        lines << text;
    }
    if (peptides < 27)
        lines << QString();
    if (peptides > 162)
        lines << QStringLiteral("... %1 more; the saved table lists them all").arg(peptides - 162);
    for (int c = 0; c < summaryModel.columnCount(); ++c)
        QCOMPARE(summaryModel.index(0, c).data(Qt::ToolTipRole).toString(), tooltip(lines, peptides));
}

// A name that looks like markup shows as written: the tooltip is handed over
// escaped, and displayed it reads as the plain tooltip text.
void TestEnTableWidget::markupNamesShowAsWritten()
{
    const auto table = tableOf("><b>bold</b>&amp; /x\nKANSTARL\n>plain\nKANSTARL\n", TableKind::Detail);
    QVERIFY(table);
    ResultTableModel model(TableKind::Detail);
    model.setTable(table);
    const QString plain =
        tooltip({QStringLiteral("  ><b  >bold</b  >&amp;"), QStringLiteral("  >plain"), QString()}, 2);
    const QString shown = model.index(0, 0).data(Qt::ToolTipRole).toString();
    QVERIFY(Qt::mightBeRichText(shown));
    QTextDocument document;
    document.setHtml(shown);
    QCOMPARE(document.toPlainText(), plain);
    // A text that is no markup is handed over unchanged.
    QCOMPARE(ResultTableModel::tooltipDisplayText(tooltip({shownName(1)}, 1)), tooltip({shownName(1)}, 1));
}

void TestEnTableWidget::clickShowsRowTooltipAtLastMousePosition()
{
    EnTableWidget table(nullptr);
    table.setTable(tableOfFile(fixture("worked-example-three-strains.fa"), TableKind::Detail));
    QCOMPARE(table.model()->rowCount(), 3);
    table.resize(700, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCOMPARE(table.lastMousePosition(), QPoint(0, 0));
    const QString row1 = tooltip({shownName(1), shownName(2), QString()}, 2);
    const QString row0 = tooltip({QStringLiteral("  >s3"), QString()}, 1);

    // Every column of a row shows the row's tooltip, where the mouse last moved to.
    for (int column = 0; column < table.model()->columnCount(); ++column) {
        const QModelIndex index = table.model()->index(1, column);
        table.scrollTo(index);
        const QPoint cell = table.visualRect(index).center();
        QTest::mouseMove(table.viewport(), cell);
        QTRY_COMPARE(table.lastMousePosition(), table.viewport()->mapToGlobal(cell));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), row1);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // The tooltip opens just below and right of the recorded position, not at the
    // click: move elsewhere without clicking, then show row 0 through the slot.
    const QPoint away = table.visualRect(table.model()->index(2, 1)).center();
    QTest::mouseMove(table.viewport(), away);
    QTRY_COMPARE(table.lastMousePosition(), table.viewport()->mapToGlobal(away));
    table.printToolTip(0, 0);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), row0);
    QWidget *label = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            label = w;
    QVERIFY(label);
    const QPoint offset = label->pos() - table.lastMousePosition();
    QVERIFY2(offset.x() >= 0 && offset.x() <= 32 && offset.y() >= 0 && offset.y() <= 32,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

    // From the first tooltip on, every tooltip uses the fixed-width font.
    QCOMPARE(QToolTip::font().family(), QStringLiteral("Courier New"));
    QCOMPARE(QToolTip::font().pointSize(), 10);
    QCOMPARE(QToolTip::font().weight(), QFont::Normal);
    QVERIFY(!QToolTip::font().italic());
    table.close();
}

void TestEnTableWidget::clickOutsideRowsShowsNothing()
{
    EnTableWidget table(nullptr);
    table.resize(500, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QPoint low(40, table.viewport()->height() - 10);

    // No table yet: no rows to click.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, low);
    table.printToolTip(0, 0);
    QVERIFY(!QToolTip::isVisible());

    // Below the last row, and rows the table does not have.
    table.setTable(tableOfFile(fixture("worked-example-three-strains.fa"), TableKind::Summary));
    QCOMPARE(table.model()->rowCount(), 2);
    QVERIFY(!table.indexAt(low).isValid());
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, low);
    table.printToolTip(-1, 0);
    table.printToolTip(2, 0);
    QVERIFY(!QToolTip::isVisible());
    table.close();
}

// The model keeps its columns and headers whatever table it holds, and tells its
// views of every change.
void TestEnTableWidget::modelFollowsTable()
{
    ResultTableModel detail(TableKind::Detail);
    QAbstractItemModelTester detailTester(&detail, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(detail.rowCount(), 0);
    QCOMPARE(detail.columnCount(), 5);
    QCOMPARE(detail.headerData(4, Qt::Horizontal).toString(), QStringLiteral("amino acid\nsequence"));
    QCOMPARE(detail.annotation(0), QString());

    QSignalSpy resets(&detail, &QAbstractItemModel::modelReset);
    detail.setTable(tableOfFile(fixture("worked-example-three-strains.fa"), TableKind::Detail));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(detail.rowCount(), 3);
    QCOMPARE(detail.index(2, 4).data().toString(), QStringLiteral("(R)LLNETYK(A)"));
    QCOMPARE(detail.annotation(1), QStringLiteral(">s1\n>s2\n"));
    QCOMPARE(detail.annotation(3), QString());
    QVERIFY(!detail.index(3, 0).data().isValid());
    QVERIFY(!detail.index(0, 5).data().isValid());
    QVERIFY(!detail.index(0, 0).data(Qt::DecorationRole).isValid());

    detail.setTable(tableOfFile(fixture("results-no-sites.fa"), TableKind::Detail));
    QCOMPARE(resets.count(), 2);
    QCOMPARE(detail.rowCount(), 0);
    detail.setTable(nullptr);
    QCOMPARE(detail.rowCount(), 0);
    QCOMPARE(detail.columnCount(), 5);

    ResultTableModel summary(TableKind::Summary);
    QAbstractItemModelTester summaryTester(&summary, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(summary.columnCount(), 3);
    QCOMPARE(summary.headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("percent(number)\nstrains with \nsequence conserved"));
    summary.setTable(tableOfFile(fixture("worked-example-three-strains.fa"), TableKind::Summary));
    QCOMPARE(summary.rowCount(), 2);
    QCOMPARE(summary.index(1, 2).data().toString(), QStringLiteral("33.3333(1)"));
    QCOMPARE(summary.annotation(0), QStringLiteral("KAANGSTARL\nRQAANGSTARL\n"));
}

// The view shows the columns of the table it is given.
void TestEnTableWidget::viewTakesKindOfTable()
{
    EnTableWidget view(nullptr);
    QCOMPARE(view.model(), view.resultModel());
    QCOMPARE(view.model()->columnCount(), 5);
    view.setTableKind(TableKind::Summary);
    QCOMPARE(view.model()->columnCount(), 3);
    QCOMPARE(view.model()->rowCount(), 0);
    view.setTable(tableOfFile(fixture("worked-example-three-strains.fa"), TableKind::Detail));
    QCOMPARE(view.resultModel()->kind(), TableKind::Detail);
    QCOMPARE(view.model(), view.resultModel());
    QCOMPARE(view.model()->columnCount(), 5);
    QCOMPARE(view.model()->rowCount(), 3);
    QCOMPARE(view.horizontalHeader()->count(), 5);
    view.setTable(tableOfFile(fixture("worked-example-three-strains.fa"), TableKind::Summary));
    QCOMPARE(view.model()->columnCount(), 3);
    QCOMPARE(view.model()->rowCount(), 2);
    QCOMPARE(view.horizontalHeader()->count(), 3);
}

void TestEnTableWidget::toTextAndWriteText_data()
{
    QTest::addColumn<QString>("input"); // empty: no table at all
    QTest::addColumn<bool>("detail");
    QTest::addColumn<QByteArray>("expected");

    const QString example = fixture("worked-example-three-strains.fa");
    QTest::newRow("detail") << example << true
                            << fileBytes(fixture("worked-example-three-strains.detail.txt"));
    QTest::newRow("summary") << example << false
                             << fileBytes(fixture("worked-example-three-strains.summary.txt"));
    QTest::newRow("no sites") << fixture("results-no-sites.fa") << true << QByteArray();
    QTest::newRow("no table") << QString() << true << QByteArray();
}

// The text of a table is the saved text of the batch command; a table without
// rows writes nothing.
void TestEnTableWidget::toTextAndWriteText()
{
    QFETCH(QString, input);
    QFETCH(bool, detail);
    QFETCH(QByteArray, expected);

    EnTableWidget table(nullptr);
    if (!input.isEmpty()) {
        const auto result = tableOfFile(input, detail ? TableKind::Detail : TableKind::Summary);
        QVERIFY(result);
        table.setTable(result);
    }
    QCOMPARE(table.toText().toUtf8(), expected);
    QBuffer out;
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(table.writeText(out));
    QCOMPARE(out.data(), expected);
}

void TestEnTableWidget::failingDeviceFailsWrite()
{
    EnTableWidget table(nullptr);
    table.setTable(tableOfFile(fixture("worked-example-three-strains.fa"), TableKind::Detail));
    QByteArray bytes;
    QBuffer readOnly(&bytes);
    QVERIFY(readOnly.open(QIODevice::ReadOnly));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ReadOnly device")));
    QVERIFY(!table.writeText(readOnly));
    QVERIFY(bytes.isEmpty());
}

void TestEnTableWidget::copySelection_data()
{
    QTest::addColumn<QList<QRect>>("ranges"); // each x = column, y = row; none: nothing selected
    QTest::addColumn<QString>("expected");

    QTest::newRow("one cell") << QList<QRect>{QRect(2, 1, 1, 1)} << QStringLiteral("4-12");
    QTest::newRow("two rows, three columns")
        << QList<QRect>{QRect(2, 1, 3, 2)}
        << QStringLiteral("4-12\t66.6667(2)\t(K)AANGSTAR(L)\n12-19\t33.3333(1)\t(R)LLNETYK(A)");
    QTest::newRow("whole table") << QList<QRect>{QRect(0, 0, 5, 3)}
                                 << QStringLiteral("1\t7\t3-12\t33.3333(1)\t(R)QAANGSTAR(L)\n"
                                                   "2\t7\t4-12\t66.6667(2)\t(K)AANGSTAR(L)\n"
                                                   "3\t15\t12-19\t33.3333(1)\t(R)LLNETYK(A)");
    // The selection model may keep one block as several ranges.
    QTest::newRow("a block in two ranges")
        << QList<QRect>{QRect(0, 0, 2, 1), QRect(0, 1, 2, 1)} << QStringLiteral("1\t7\n2\t7");
    QTest::newRow("nothing selected") << QList<QRect>() << QString();
}

void TestEnTableWidget::copySelection()
{
    QFETCH(QList<QRect>, ranges);
    QFETCH(QString, expected);

    EnTableWidget table(nullptr);
    table.setTable(tableOfFile(fixture("worked-example-three-strains.fa"), TableKind::Detail));
    QCOMPARE(table.model()->rowCount(), 3);
    QItemSelection selection;
    for (const QRect &range : std::as_const(ranges))
        selection.select(table.model()->index(range.top(), range.left()),
                         table.model()->index(range.bottom(), range.right()));
    table.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    table.copySelection();
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

QTEST_MAIN(TestEnTableWidget)
#include "tst_entablewidget.moc"
