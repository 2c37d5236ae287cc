// Formats table text from given cells and annotations and reads it back; builds the
// result tables of a hit set made from the same input and checks their saved text.
//
// Input: one flag byte, then rows separated by 0x1E, the strings of a row by 0x1F;
// the last string of a row is its annotation, and an empty row has no strings at
// all. The strings are UTF-8, or raw little-endian UTF-16 units when bit 0 of the
// flag byte is set (so that lone surrogates reach the UTF-8 writer).
//
// For the result tables each row is a strain: its first string the name, the rest
// its sequence, line feeds taken out (the reader never hands out one). With bit 1
// of the flag byte set, the same hits moved beyond 2^24 (where the tables sort
// without buckets) must give the same tables.

#include "FileScan.h"
#include "FuzzChecks.h"
#include "HitSet.h"
#include "ResultTable.h"
#include "SavedTextReference.h"
#include "SequonScanner.h"
#include "TableText.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

using FuzzChecks::expect;
using FuzzChecks::expectEqual;
using FuzzChecks::fail;
using FuzzChecks::shown;

namespace {

constexpr int farShift = 1 << 24;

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

// The text of the rows: all strings but the last are cells, the last is the annotation.
QString formatRows(const QVector<QStringList> &rows)
{
    QVector<QStringList> cells;
    QStringList annotations;
    for (const QStringList &row : rows) {
        cells.append(row.mid(0, qMax<qsizetype>(row.size() - 1, 0)));
        annotations.append(row.isEmpty() ? QString() : row.last());
    }
    return SavedTextReference::format(cells, annotations);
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
    const QString text = formatRows({row});
    const QStringList cells = row.mid(0, qMax<qsizetype>(row.size() - 1, 0));
    const QString annotation = row.isEmpty() ? QString() : row.last();
    const QString cellText = cells.join(u'\t');
    if (!text.startsWith(cellText))
        fail("a row starts with its cells, tab-separated",
             "cells: \"" + shown(cellText) + "\"\ntext:  \"" + shown(text) + '"');
    checkAnnotationBlock(QStringView(text).sliced(cellText.size()), annotation, index);
}

void checkFormat(const QVector<QStringList> &rows)
{
    const QString text = formatRows(rows);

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
    expectEqual("four line breaks per row around its annotation, one between rows", lineBreaks,
                text.count(u'\n'));

    // A row without an annotation in the list has an empty one.
    const qsizetype given = annotations.size() / 2;
    QStringList emptied = annotations;
    for (qsizetype r = given; r < emptied.size(); ++r)
        emptied[r].clear();
    expectEqual("missing annotations are empty ones", SavedTextReference::format(cellRows, emptied),
                SavedTextReference::format(cellRows, annotations.mid(0, given)));

    // Rows stand one after the other, a line break between two; the text of both
    // tables of a window is the same join.
    QStringList rowTexts;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        checkRow(rows.at(r), r);
        rowTexts.append(formatRows({rows.at(r)}));
    }
    expectEqual("the table is its rows joined by line breaks", rowTexts.join(u'\n'), text);
    if (rows.size() >= 2) {
        const qsizetype half = rows.size() / 2;
        expectEqual("two tables combine as one", text,
                    SavedTextReference::combine(formatRows(rows.mid(0, half)), formatRows(rows.mid(half))));
    }
}

std::shared_ptr<HitSet> hitSetOf(const QVector<QStringList> &rows)
{
    auto set = std::make_shared<HitSet>();
    const SequonScanner scanner;
    SequonScan scratch;
    for (const QStringList &row : rows) {
        QString name = row.isEmpty() ? QString() : row.first();
        QString sequence = row.mid(1).join(QString());
        const QByteArray nameBytes = name.remove(u'\n').toUtf8();
        const QByteArray sequenceBytes = sequence.remove(u'\n').toUtf8();
        bool ascii = true;
        for (char c : sequenceBytes)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        addRecord(*set, scanner, nameBytes, sequenceBytes, ascii, &scratch);
    }
    return set;
}

// The saved text of a table three ways, and the order and lists of its rows.
void checkTable(const ResultTable &table)
{
    QVector<QStringList> cells;
    QStringList annotations;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table.columnCount(); ++c)
            row << TableText::cellText(table, r, c);
        cells << row;
        annotations << TableText::annotation(table, r);
    }
    const QByteArray expected = SavedTextReference::format(cells, annotations).toUtf8();
    const QByteArray utf8 = TableText::utf8(table);
    expectEqual("the saved text is the format of the cells and annotations", expected, utf8);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    expect("the table is written", TableText::write(table, buffer));
    expectEqual("the written text is the saved text", utf8, buffer.data());

    const bool detail = table.kind() == TableKind::Detail;
    const TextPool &peptides = table.hits().peptides();
    qint64 carried = 0;
    for (int r = 0; r < table.rowCount(); ++r) {
        const ResultTable::Row &row = table.row(r);
        carried += row.strains;
        expect("a row has entries and strains", table.entryCount(r) > 0 && row.strains > 0);
        if (r > 0) {
            const ResultTable::Row &last = table.row(r - 1);
            bool ordered = last.site < row.site;
            if (detail && last.site == row.site) {
                const auto before =
                    std::make_tuple(last.prefixPos, last.suffixPos, peptides.bytes(last.peptide));
                ordered = before < std::make_tuple(row.prefixPos, row.suffixPos, peptides.bytes(row.peptide));
            }
            expect("rows go by site, then window, then peptide bytes, each once", ordered,
                   [&] { return "row " + QByteArray::number(r); });
        }
        for (qsizetype i = 0; i < table.entryCount(r); ++i) {
            for (qsizetype k = 0; k < i; ++k)
                expect("a row lists each entry once", table.entryText(r, k) != table.entryText(r, i));
        }
    }
    // Every hit counts once: in one detail row, and in the summary row of its site.
    expectEqual("the rows count every hit", table.hits().hitCount(), carried);
}

void checkTables(const std::shared_ptr<HitSet> &hits, bool far)
{
    for (TableKind kind : {TableKind::Detail, TableKind::Summary}) {
        const std::optional<ResultTable> table = ResultTable::aggregate(hits, kind);
        expect("a table is made", table.has_value());
        checkTable(*table);
        if (!far)
            continue;
        const std::optional<ResultTable> moved = ResultTable::aggregate(shiftedHits(*hits, farShift), kind);
        expect("a table of far sites is made", moved.has_value());
        checkTable(*moved);
        expectEqual("far sites give as many rows", table->rowCount(), moved->rowCount());
        for (int r = 0; r < table->rowCount(); ++r) {
            const ResultTable::Row &near = table->row(r);
            const ResultTable::Row &other = moved->row(r);
            expect("far sites give the same rows",
                   other.site == near.site + farShift &&
                       other.prefixPos == near.prefixPos + (kind == TableKind::Detail ? farShift : 0) &&
                       other.strains == near.strains,
                   [&] { return "row " + QByteArray::number(r); });
            expectEqual("far sites give the same lists", TableText::annotation(*table, r),
                        TableText::annotation(*moved, r));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const QVector<QStringList> rows = parseRows(input);
    checkFormat(rows);
    checkTables(hitSetOf(rows), !input.isEmpty() && (input.front() & 2));
    return 0;
}
