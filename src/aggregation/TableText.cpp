#include "TableText.h"

#include "FastaText.h"
#include "NumberText.h"
#include "ParallelWork.h"

#include <QIODevice>

namespace TableText {

namespace {

QByteArrayView view(std::string_view bytes)
{
    return QByteArrayView(bytes.data(), qsizetype(bytes.size()));
}

// Formats rows as UTF-8; shares are made once per count.
class RowWriter
{
public:
    explicit RowWriter(const ResultTable &table) : m_table(table) {}

    void appendRow(QByteArray &out, int r)
    {
        const ResultTable::Row &row = m_table.row(r);
        if (r > 0)
            out += '\n';
        appendInteger(out, r + 1);
        out += '\t';
        m_table.hits().numbering().appendLabel(out, row.site);
        out += '\t';
        if (m_table.kind() == TableKind::Detail) {
            appendInteger(out, qint64(row.prefixPos) + 1);
            out += '-';
            appendInteger(out, qint64(row.suffixPos) + 1);
            out += '\t';
            out += share(row.strains);
            out += '\t';
            appendMarkedPeptide(out, row.peptide);
        } else {
            out += share(row.strains);
        }
        appendAnnotationBlock(out, r);
    }

private:
    const QByteArray &share(int count)
    {
        if (m_shares.size() <= size_t(count))
            m_shares.resize(size_t(count) + 1);
        QByteArray &text = m_shares[size_t(count)];
        if (text.isNull())
            text = percentText(count, m_table.strainTotal()).toLatin1();
        return text;
    }

    void appendMarkedPeptide(QByteArray &out, int peptide)
    {
        const TextPool &pool = m_table.hits().peptides();
        const std::string_view bytes = pool.bytes(peptide);
        if (!pool.isAscii(peptide) || bytes.size() < 2) {
            out += markedPeptide(pool.text(peptide)).toUtf8();
            return;
        }
        out += '(';
        out += bytes.front();
        out += ')';
        out.append(bytes.data() + 1, qsizetype(bytes.size()) - 2);
        out += '(';
        out += bytes.back();
        out += ')';
    }

    // The row's entries below its cells, each on a line of its own. Names of
    // sequences keep the ">" of their header: two tabs go before each ">". Entries
    // without one (peptides) get two tabs after every line break.
    void appendAnnotationBlock(QByteArray &out, int r)
    {
        const qsizetype count = m_table.entryCount(r);
        bool marked = false;
        for (qsizetype i = 0; i < count && !marked; ++i)
            marked = m_table.entryText(r, i).find('>') != std::string_view::npos;
        const QByteArrayView lineBreak = marked ? QByteArrayView("\n") : QByteArrayView("\n\t\t");
        out += '\n';
        out += lineBreak;
        const bool names = m_table.kind() == TableKind::Detail;
        const HitSet &set = m_table.hits();
        for (qsizetype i = 0; i < count; ++i) {
            // The names of a row's strains lie far apart in a large file: each is
            // fetched a few entries ahead, in three steps (its number, its place, its
            // letters).
            if (names && i + 48 < count)
                set.prefetchNameId(m_table.entryId(r, i + 48));
            if (names && i + 24 < count)
                set.prefetchName(m_table.entryId(r, i + 24));
            if (names && i + 8 < count)
                set.prefetchNameText(m_table.entryId(r, i + 8));
            const std::string_view entry = m_table.entryText(r, i);
            if (!marked) {
                out += view(entry);
            } else {
                // A name begins with its header's ">": that one needs no search.
                size_t from = 0;
                if (!entry.empty() && entry.front() == '>') {
                    out += "\t\t>";
                    from = 1;
                }
                for (;;) {
                    const size_t at = entry.find('>', from);
                    out += view(entry.substr(from, at == std::string_view::npos ? at : at - from));
                    if (at == std::string_view::npos)
                        break;
                    out += "\t\t>";
                    from = at + 1;
                }
            }
            out += lineBreak;
        }
        out += lineBreak;
        out += '\n';
    }

    const ResultTable &m_table;
    std::vector<QByteArray> m_shares;
};

} // namespace

QString percentText(int count, int total)
{
    return percentNumber(double(count) / double(total) * 100) + QLatin1Char('(') + QString::number(count) +
           QLatin1Char(')');
}

QString markedPeptide(const QString &peptide)
{
    const qsizetype length = peptide.size();
    if (length < 2) {
        // Too short to hold a sequon; the parentheses go where they would anyway.
        QString marked = peptide;
        marked.insert(0, QLatin1Char('('));
        marked.insert(2, QLatin1Char(')'));
        marked.insert(marked.size() - 1, QLatin1Char('('));
        marked.append(QLatin1Char(')'));
        return marked;
    }
    const QStringView text(peptide);
    QString marked;
    marked.reserve(length + 4);
    marked += QLatin1Char('(');
    marked += text.first(1);
    marked += QLatin1Char(')');
    marked += text.sliced(1, length - 2);
    marked += QLatin1Char('(');
    marked += text.last(1);
    marked += QLatin1Char(')');
    return marked;
}

QString cellText(const ResultTable &table, int row, int column)
{
    const ResultTable::Row &r = table.row(row);
    const bool detail = table.kind() == TableKind::Detail;
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 1:
        return table.hits().numbering().label(r.site);
    case 2:
        return detail ? QStringLiteral("%1-%2").arg(qint64(r.prefixPos) + 1).arg(qint64(r.suffixPos) + 1)
                      : percentText(r.strains, table.strainTotal());
    case 3:
        return detail ? percentText(r.strains, table.strainTotal()) : QString();
    case 4:
        return detail ? markedPeptide(table.hits().peptides().text(r.peptide)) : QString();
    default:
        return QString();
    }
}

QString annotation(const ResultTable &table, int row, qsizetype limit)
{
    qsizetype count = table.entryCount(row);
    if (limit >= 0)
        count = qMin(count, limit);
    QString text;
    for (qsizetype i = 0; i < count; ++i) {
        const std::string_view entry = table.entryText(row, i);
        text += fastaText(QByteArrayView(entry.data(), qsizetype(entry.size())));
        text += QLatin1Char('\n');
    }
    return text;
}

QByteArray utf8(const ResultTable &table)
{
    QByteArray out;
    RowWriter writer(table);
    for (int r = 0; r < table.rowCount(); ++r)
        writer.appendRow(out, r);
    return out;
}

bool write(const ResultTable &table, QIODevice &out, WorkControl *control)
{
    // The text of a large table is made on the cores, a piece of rows each, and
    // written in order: most of the work is fetching the names of strains that lie
    // far apart, which several cores do faster than one. A piece ends after so many
    // entries, so that a few rows of a hundred thousand strains each do not make a
    // piece of many megabytes.
    constexpr qsizetype entriesPerPiece = 1 << 16;
    constexpr int rowsPerPiece = 4096;
    const int rows = table.rowCount();
    struct Piece
    {
        int begin = 0;
        int end = 0;
        QByteArray text;
        void clear() { text.truncate(0); }
    };
    const int workers = workCores();
    std::vector<Piece> pieces(size_t(workers) + 1);
    int next = 0;
    const PipelineEnd end = BatchPipeline::run(
        pieces, workers, control,
        [&table, &next, rows](Piece &piece) {
            qsizetype entries = 0;
            piece.begin = next;
            while (next < rows && next - piece.begin < rowsPerPiece && entries < entriesPerPiece)
                entries += table.entryCount(next++);
            piece.end = next;
            return next < rows;
        },
        [&table](Piece &piece) {
            RowWriter writer(table);
            for (int r = piece.begin; r < piece.end; ++r)
                writer.appendRow(piece.text, r);
        },
        [&out](Piece &piece) { return out.write(piece.text) == piece.text.size(); });
    return end == PipelineEnd::Done;
}

} // namespace TableText
