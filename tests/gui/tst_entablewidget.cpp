#include "EnTableWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTest>
#include <QToolTip>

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

// A table of rows x columns whose cells read "r<row>c<column>".
void fillCells(QTableWidget *table, int rows, int columns)
{
    table->setRowCount(rows);
    table->setColumnCount(columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
}

} // namespace

class TestEnTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void tooltipText_data();
    void tooltipText();
    void clickShowsRowTooltipAtLastMousePosition();
    void clickWithoutAnnotationShowsNothing();

    void toText_data();
    void toText();

    void copySelection_data();
    void copySelection();
};

void TestEnTableWidget::cleanup()
{
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        QVERIFY2(!w->isVisible(), qPrintable(w->metaObject()->className()));
}

void TestEnTableWidget::tooltipText_data()
{
    QTest::addColumn<QString>("annotation");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no entries") << QString() << tooltip({QString()}, 0);
    QTest::newRow("two names") << namesAnnotation(2) << tooltip({shownName(1), shownName(2), QString()}, 2);

    // 26 entries: 27 lines, the last one empty.
    QStringList lines26;
    for (int n = 1; n <= 26; ++n)
        lines26 << shownName(n);
    lines26 << QString();
    QTest::newRow("26 names") << namesAnnotation(26) << tooltip(lines26, 26);

    // 27 entries: one per line; the empty last part lands in line 1.
    QStringList lines27;
    for (int n = 1; n <= 27; ++n)
        lines27 << shownName(n);
    QTest::newRow("27 names") << namesAnnotation(27) << tooltip(lines27, 27);

    // 28 entries: entry 28 stands beside entry 1.
    QStringList lines28 = lines27;
    lines28[0] += shownName(28);
    QTest::newRow("28 names") << namesAnnotation(28) << tooltip(lines28, 28);

    // 60 entries: three columns, the third holding entries 55 to 60 in lines 1 to 6.
    QStringList lines60;
    for (int line = 1; line <= 27; ++line)
        lines60 << shownName(line) + shownName(line + 27) + (line <= 6 ? shownName(line + 54) : QString());
    QTest::newRow("60 names") << namesAnnotation(60) << tooltip(lines60, 60);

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
    QTest::newRow("1,000 names") << namesAnnotation(1000) << tooltip(lines1000, 1000);

    // Peptides have no ">": no blanks between entries that share a line.
    QTest::newRow("two peptides") << QStringLiteral("KAANGSTARL\nRQAANGSTARL\n")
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
    QTest::newRow("28 peptides") << peptides28 << tooltip(peptideLines, 28);

    // Text after the last line break counts as a part but not in the sum.
    QTest::newRow("unterminated entry")
        << QStringLiteral(">a\n>b") << tooltip({QStringLiteral("  >a"), QStringLiteral("  >b")}, 1);
}

void TestEnTableWidget::tooltipText()
{
    QFETCH(QString, annotation);
    QFETCH(QString, expected);
    QCOMPARE(EnTableWidget::tooltipText(annotation), expected);
}

void TestEnTableWidget::clickShowsRowTooltipAtLastMousePosition()
{
    EnTableWidget table(nullptr);
    fillCells(&table, 3, 2);
    QStringList annotations{QStringLiteral(">a\n"), QStringLiteral(">b\n>c\n"), QStringLiteral("PEP\n")};
    table.setAnnotations(&annotations);
    table.resize(400, 300);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QCOMPARE(table.lastMousePosition(), QPoint(0, 0));

    // Every column of a row shows the row's tooltip, where the mouse last moved to.
    for (int column = 0; column < 2; ++column) {
        const QPoint cell = table.visualItemRect(table.item(1, column)).center();
        QTest::mouseMove(table.viewport(), cell);
        QTRY_COMPARE(table.lastMousePosition(), table.viewport()->mapToGlobal(cell));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), EnTableWidget::tooltipText(annotations.at(1)));
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // The tooltip opens just below and right of the recorded position, not at the
    // click: move elsewhere without clicking, then click through the slot.
    const QPoint away = table.visualItemRect(table.item(2, 1)).center();
    QTest::mouseMove(table.viewport(), away);
    QTRY_COMPARE(table.lastMousePosition(), table.viewport()->mapToGlobal(away));
    table.printToolTip(0, 0);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), EnTableWidget::tooltipText(annotations.at(0)));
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
}

void TestEnTableWidget::clickWithoutAnnotationShowsNothing()
{
    EnTableWidget table(nullptr);
    fillCells(&table, 2, 2);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    const QPoint cell = table.visualItemRect(table.item(1, 0)).center();

    // No list attached yet.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());

    // A list that ends before the clicked row.
    QStringList annotations{QStringLiteral(">a\n")};
    table.setAnnotations(&annotations);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
}

void TestEnTableWidget::toText_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QStringList>("annotations");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty table") << 0 << 5 << QStringList() << QString();
    // Names: two tabs before every ">", then two empty lines.
    QTest::newRow("names") << 1 << 2 << QStringList{QStringLiteral(">a\n>b\n")}
                           << QStringLiteral("r0c0\tr0c1\n\n\t\t>a\n\t\t>b\n\n\n");
    // Peptides: two tabs after every line break.
    QTest::newRow("peptides") << 1 << 2 << QStringList{QStringLiteral("KAN\nRQN\n")}
                              << QStringLiteral("r0c0\tr0c1\n\n\t\tKAN\n\t\tRQN\n\t\t\n\t\t\n");
    // Rows are separated by one more line break.
    QTest::newRow("two rows of names")
        << 2 << 1 << QStringList{QStringLiteral(">a\n"), QStringLiteral(">b\n")}
        << QStringLiteral("r0c0\n\n\t\t>a\n\n\n\nr1c0\n\n\t\t>b\n\n\n");
    QTest::newRow("two rows of peptides")
        << 2 << 1 << QStringList{QStringLiteral("KAN\n"), QStringLiteral("RQN\n")}
        << QStringLiteral("r0c0\n\n\t\tKAN\n\t\t\n\t\t\n\nr1c0\n\n\t\tRQN\n\t\t\n\t\t\n");
    // The branch is chosen per row.
    QTest::newRow("names then peptides")
        << 2 << 1 << QStringList{QStringLiteral(">a\n"), QStringLiteral("KAN\n")}
        << QStringLiteral("r0c0\n\n\t\t>a\n\n\n\nr1c0\n\n\t\tKAN\n\t\t\n\t\t\n");
}

void TestEnTableWidget::toText()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QStringList, annotations);
    QFETCH(QString, expected);

    EnTableWidget table(nullptr);
    fillCells(&table, rows, columns);
    table.setAnnotations(&annotations);
    QCOMPARE(table.toText(), expected);
}

void TestEnTableWidget::copySelection_data()
{
    QTest::addColumn<QRect>("block"); // an empty rect selects nothing
    QTest::addColumn<QString>("expected");

    QTest::newRow("one cell") << QRect(2, 1, 1, 1) << QStringLiteral("r1c2");
    QTest::newRow("two rows, three columns")
        << QRect(1, 2, 3, 2) << QStringLiteral("r2c1\tr2c2\tr2c3\nr3c1\tr3c2\tr3c3");
    QTest::newRow("nothing selected") << QRect() << QString();
}

void TestEnTableWidget::copySelection()
{
    QFETCH(QRect, block);
    QFETCH(QString, expected);

    EnTableWidget table(nullptr);
    fillCells(&table, 5, 4);
    QStringList annotations(5, QStringLiteral(">never copied\n"));
    table.setAnnotations(&annotations);
    if (!block.isEmpty())
        table.setRangeSelected(
            QTableWidgetSelectionRange(block.top(), block.left(), block.bottom(), block.right()), true);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    table.copySelection();
    QCOMPARE(QApplication::clipboard()->text(), expected);
}

QTEST_MAIN(TestEnTableWidget)
#include "tst_entablewidget.moc"
