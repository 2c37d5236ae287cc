// Formats result rows as table text and reads the text back.
//
// Input: one flag byte, then rows separated by 0x1E, the strings of a row by 0x1F;
// the last string of a row is its annotation, and an empty row has no strings at
// all. The strings are UTF-8, or raw little-endian UTF-16 units when bit 0 of the
// flag byte is set (so that lone surrogates reach the UTF-8 writer).

#include "FuzzChecks.h"
#include "TableText.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <cstdint>

using FuzzChecks::expect;
using FuzzChecks::expectEqual;
using FuzzChecks::fail;
using FuzzChecks::shown;

namespace {

QVector<QStringList> parseRows(QByteArrayView input)
{
    QVector<QStringList> rows;
    if (input.isEmpty())
        return rows;
    const bool utf16 = input.front() & 1;
    for (const QByteArray &row : input.sliced(1).toByteArray().split('\x1e')) {
        QStringList strings;
        if (!row.isEmpty()) {
            for (const QByteArray &string : row.split('\x1f'))
                strings.append(utf16 ? FuzzChecks::utf16Units(string) : QString::fromUtf8(string));
        }
        rows.append(strings);
    }
    return rows;
}

// The annotation as the text gives it back: block is what follows the row's cells.
// Two tabs went before each ">" of an annotation that has one, else after each of
// its line breaks and the two line breaks around it.
void checkAnnotationBlock(QStringView block, const QString &annotation, qsizetype row)
{
    const auto detail = [&] {
        return "row " + QByteArray::number(row) + ", annotation \"" + shown(annotation) + "\"\nblock: \"" +
               shown(block) + '"';
    };
    expect("the annotation block stands between two empty lines",
           block.size() >= 4 && block.startsWith(u"\n") && block.endsWith(u"\n"), detail);
    QString inner = block.sliced(1, block.size() - 2).toString();
    const bool names = annotation.contains(u'>');
    const qsizetype addedTabs = 2 * (names ? annotation.count(u'>') : annotation.count(u'\n') + 2);
    expectEqual("two tabs per name, or per line of a peptide list", annotation.count(u'\t') + addedTabs,
                inner.count(u'\t'));
    if (names)
        inner.replace(QStringLiteral("\t\t>"), QStringLiteral(">"));
    else
        inner.replace(QStringLiteral("\n\t\t"), QStringLiteral("\n"));
    expectEqual("the annotation reads back from its block", QString(u'\n' + annotation + u'\n'), inner);
}

void checkRow(const QStringList &row, qsizetype index)
{
    const QString text = TableText::formatRows({row});
    const QStringList cells = row.mid(0, qMax<qsizetype>(row.size() - 1, 0));
    const QString annotation = row.isEmpty() ? QString() : row.last();
    const QString cellText = cells.join(u'\t');
    if (!text.startsWith(cellText))
        fail("a row starts with its cells, tab-separated",
             "cells: \"" + shown(cellText) + "\"\ntext:  \"" + shown(text) + '"');
    checkAnnotationBlock(QStringView(text).sliced(cellText.size()), annotation, index);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVector<QStringList> rows = parseRows(QByteArrayView(data, qsizetype(size)));
    const QString text = TableText::formatRows(rows);

    const QByteArray utf8 = TableText::formatRowsUtf8(rows);
    if (utf8 != text.toUtf8())
        fail("the UTF-8 text built row by row differs from the whole text in UTF-8",
             "whole:  \"" + shown(QString::fromUtf8(text.toUtf8())) + "\"\nby row: \"" +
                 shown(QString::fromUtf8(utf8)) + '"');

    QVector<QStringList> cellRows;
    QStringList annotations;
    qsizetype lineBreaks = rows.isEmpty() ? 0 : rows.size() - 1;
    for (const QStringList &row : rows) {
        cellRows.append(row.mid(0, qMax<qsizetype>(row.size() - 1, 0)));
        annotations.append(row.isEmpty() ? QString() : row.last());
        for (const QString &string : row)
            lineBreaks += string.count(u'\n');
        lineBreaks += 4;
    }
    expectEqual("aggregation rows format as their cells and annotations",
                TableText::format(cellRows, annotations), text);
    expectEqual("four line breaks per row around its annotation, one between rows", lineBreaks,
                text.count(u'\n'));

    // A row without an annotation in the list has an empty one.
    const qsizetype given = annotations.size() / 2;
    QStringList emptied = annotations;
    for (qsizetype r = given; r < emptied.size(); ++r)
        emptied[r].clear();
    expectEqual("missing annotations are empty ones", TableText::format(cellRows, emptied),
                TableText::format(cellRows, annotations.mid(0, given)));

    // Rows stand one after the other, a line break between two; the text of both
    // tables of a window is the same join.
    QStringList rowTexts;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        checkRow(rows.at(r), r);
        rowTexts.append(TableText::formatRows({rows.at(r)}));
    }
    expectEqual("the table is its rows joined by line breaks", rowTexts.join(u'\n'), text);
    if (rows.size() >= 2) {
        const qsizetype half = rows.size() / 2;
        expectEqual("two tables combine as one", text,
                    TableText::combine(TableText::formatRows(rows.mid(0, half)),
                                       TableText::formatRows(rows.mid(half))));
    }
    return 0;
}
