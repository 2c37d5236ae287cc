#include "PeptideTable.h"

#include "Enzyme.h"
#include "NumberText.h"
#include "ParallelWork.h"
#include "PeptideMass.h"
#include "WorkControl.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

const char PeptideTable::header[] = "site\tenzyme\tmissed\tpeptide\tlength\tsequons\tstrains\tpercent_"
                                    "covered\tmass\tmz2\tmz3\tmz4\tdetectable\n";
const char PeptideTable::glycopeptideHeader[] = "site\tpeptide\tform\tcharge\tmz\n";

namespace {

constexpr int charges[] = {2, 3, 4};
// How many rows ahead the letters of a peptide are fetched.
constexpr int prefetchAhead = 8;

// A site's peptide while the site's peptides are put in order.
struct Sorted
{
    const char *letters;
    quint32 length;
    quint32 index; // in the site
    int missed;
};

// The byte at depth of the key a peptide is ordered by: its missed cleavages, then
// its letters as unsigned bytes; -1 past the end, as a prefix sorts first.
int keyByte(const Sorted &peptide, size_t depth)
{
    if (depth == 0)
        return peptide.missed;
    return depth - 1 < peptide.length ? static_cast<unsigned char>(peptide.letters[depth - 1]) : -1;
}

// Whether a comes before b, the two alike before depth.
bool before(const Sorted &a, const Sorted &b, size_t depth)
{
    if (depth == 0 && a.missed != b.missed)
        return a.missed < b.missed;
    const size_t from = depth == 0 ? 0 : depth - 1;
    return std::string_view(a.letters + from, a.length - from) <
           std::string_view(b.letters + from, b.length - from);
}

// Orders peptides by missed cleavages and then letters: a three-way radix
// quicksort, which looks at each byte of the long prefixes that a site's
// peptides share only a few times, where comparing whole peptides would look at
// them at every comparison.
void sortPeptides(Sorted *first, size_t count, size_t depth)
{
    while (count > 1) {
        if (count < 16) {
            for (size_t i = 1; i < count; ++i) {
                for (size_t j = i; j > 0 && before(first[j], first[j - 1], depth); --j)
                    std::swap(first[j], first[j - 1]);
            }
            return;
        }
        // The median of three bytes as the pivot.
        int a = keyByte(first[0], depth);
        int b = keyByte(first[count / 2], depth);
        int c = keyByte(first[count - 1], depth);
        const int pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        // Three parts: below the pivot, at it, above it.
        size_t less = 0;
        size_t i = 0;
        size_t more = count;
        while (i < more) {
            const int byte = keyByte(first[i], depth);
            if (byte < pivot)
                std::swap(first[less++], first[i++]);
            else if (byte > pivot)
                std::swap(first[i], first[--more]);
            else
                ++i;
        }
        // The two smaller parts are sorted by a call, the largest by the loop, so
        // that calls nest no deeper than the log of the count. Peptides alike to
        // their end are one peptide, which a site holds once: that part needs
        // no sorting.
        struct Part
        {
            Sorted *first;
            size_t count;
            size_t depth;
        };
        std::array<Part, 3> parts{Part{first, less, depth}, Part{first + more, count - more, depth},
                                  Part{first + less, pivot < 0 ? 0 : more - less, depth + 1}};
        std::sort(parts.begin(), parts.end(), [](const Part &x, const Part &y) { return x.count < y.count; });
        sortPeptides(parts[0].first, parts[0].count, parts[0].depth);
        sortPeptides(parts[1].first, parts[1].count, parts[1].depth);
        first = parts[2].first;
        count = parts[2].count;
        depth = parts[2].depth;
    }
}

} // namespace

std::optional<PeptideTable> PeptideTable::aggregate(std::shared_ptr<const SiteTable> sites,
                                                    bool carbamidomethylC, WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    PeptideTable table(std::move(sites));
    const SiteTable &siteTable = *table.m_sites;
    const PeptideTally &tally = siteTable.hits().peptideTally();
    // The reading counted the peptides at each site; here each site's are put in
    // order, which stays within the site's own part of memory. Every peptide of a
    // site of the table makes a row: the rows of each site have their place before
    // they are made, and the cores make the sites' rows side by side.
    const int siteRows = siteTable.rowCount();
    std::vector<const PeptideTally::Site *> siteOf(size_t(siteRows) + 1, nullptr);
    std::vector<size_t> firstRow(size_t(siteRows) + 1, 0);
    for (int r = 0; r < siteRows; ++r) {
        siteOf[size_t(r)] = tally.find(siteTable.row(r).site);
        firstRow[size_t(r) + 1] =
            firstRow[size_t(r)] + (siteOf[size_t(r)] ? size_t(siteOf[size_t(r)]->peptideCount()) : 0);
    }
    table.m_rowCount = int(firstRow.back());
    table.m_rows = std::shared_ptr<Row[]>(new Row[firstRow.back()]);
    const auto makeRows = [&](qsizetype from, qsizetype to) {
        std::vector<Sorted> order;
        for (int r = int(from); r < int(to); ++r) {
            const PeptideTally::Site *site = siteOf[size_t(r)];
            if (!site)
                continue;
            const auto peptides = [site](quint32 i) -> const PeptideTally::Peptide & {
                return site->peptide(i);
            };
            order.resize(size_t(site->peptideCount()));
            for (quint32 i = 0; i < quint32(order.size()); ++i) {
                const PeptideTally::Peptide &peptide = peptides(i);
                order[i] = Sorted{peptide.letters, peptide.length, i, peptide.missed};
            }
            sortPeptides(order.data(), order.size(), 0);
            Row *out = table.m_rows.get() + firstRow[size_t(r)];
            for (size_t k = 0; k < order.size(); ++k) {
                if (k + prefetchAhead < order.size())
                    __builtin_prefetch(site->letters(peptides(order[k + prefetchAhead].index)).data());
                const PeptideTally::Peptide &peptide = peptides(order[k].index);
                const std::string_view letters = site->letters(peptide);
                const std::optional<qint64> mass = PeptideMass::peptide(
                    QByteArrayView(letters.data(), qsizetype(letters.size())), carbamidomethylC);
                *out++ = Row{r,
                             peptide.missed,
                             letters.data(),
                             int(letters.size()),
                             peptide.sequons,
                             int(peptide.strains),
                             mass ? *mass : noMass};
            }
        }
    };
    // A site a chunk: sites give many peptides or few, and a thread takes the next
    // site as it finishes one.
    if (!parallelFor(siteRows, 1, control, makeRows, LoopProgress::Reported) || control->stopRequested())
        return std::nullopt;
    return table;
}

QString PeptideTable::enzymeName() const
{
    const Enzyme *enzyme = hits().peptideRequest().enzyme;
    return enzyme ? enzyme->name : QString();
}

QByteArrayView PeptideTable::peptide(int row) const
{
    const Row &r = m_rows[size_t(row)];
    return QByteArrayView(r.letters, r.length);
}

double PeptideTable::percentCovered(int row) const
{
    const Row &r = m_rows[size_t(row)];
    const int covered = m_sites->row(r.siteRow).covered;
    return covered > 0 ? double(r.strains) / double(covered) * 100 : 0;
}

bool PeptideTable::hasMass(int row) const
{
    return m_rows[size_t(row)].mass != noMass;
}

PeptideMass::Mz PeptideTable::mz(int row, int charge) const
{
    return PeptideMass::mz(m_rows[size_t(row)].mass, charge);
}

bool PeptideTable::detectable(int row) const
{
    return hasMass(row) && length(row) >= 5 && length(row) <= 40;
}

namespace {

// Room enough for a line but its peptide, label, enzyme and glycan form: its
// numbers and masses.
constexpr size_t rowRoom = 4096;
constexpr size_t glycopeptideRoom = 512;

char *putText(char *at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The rows of a part of the table as text, into a buffer of its own: the parts of
// a large table are written on several threads at once. Either the peptide table, a
// line a row, or the glycopeptides, a line for each glycan form and charge.
class RowWriter
{
public:
    // order: the rows to write, by their place in the table; null for every row in
    // the table's order.
    RowWriter(const PeptideTable &table, bool glycopeptides, const std::vector<int> *order)
        : m_table(table), m_enzyme(table.enzymeName().toUtf8()), m_glycopeptides(glycopeptides),
          m_order(order ? order->data() : nullptr)
    {
        for (const PeptideMass::GlycanForm &form : PeptideMass::glycanForms())
            m_forms.push_back(Form{form.name.toStdString(), form.added});
    }

    // The rows of the order from up to to, handing the text to flush(const char *,
    // qsizetype) a buffer at a time when flushAll, else keeping all of it; false
    // when a flush failed.
    template <class Flush> bool write(int from, int to, Flush flush, bool flushAll)
    {
        for (int i = from; i < to; ++i) {
            // A site's peptides lie in the order they were first read, not in the
            // table's: their letters are asked for a few rows ahead.
            if (i + prefetchAhead < to)
                __builtin_prefetch(m_table.row(rowAt(i + prefetchAhead)).letters);
            const int r = rowAt(i);
            const PeptideTable::Row &row = m_table.row(r);
            if (row.siteRow != m_siteRow)
                startSite(row.siteRow);
            const size_t need = m_glycopeptides
                                    ? m_forms.size() * std::size(charges) *
                                          (glycopeptideRoom + size_t(row.length) + m_label.size())
                                    : rowRoom + size_t(row.length) + m_label.size() + size_t(m_enzyme.size());
            if (m_buffer.size() - m_used < need) {
                if (flushAll && m_used > 0) {
                    if (!flush(m_buffer.data(), qsizetype(m_used)))
                        return false;
                    m_used = 0;
                }
                if (m_buffer.size() - m_used < need)
                    m_buffer.resize(std::max(m_buffer.size() * 2, m_used + need));
            }
            char *at = m_buffer.data() + m_used;
            at = m_glycopeptides ? putGlycopeptides(at, row) : putRow(at, r, row);
            m_used = size_t(at - m_buffer.data());
        }
        return !flushAll || m_used == 0 || flush(m_buffer.data(), qsizetype(m_used));
    }
    std::string_view text() const { return std::string_view(m_buffer.data(), m_used); }
    void clear() { m_used = 0; }

private:
    int rowAt(int i) const { return m_order ? m_order[i] : i; }
    void startSite(int siteRow)
    {
        m_siteRow = siteRow;
        QByteArray label;
        m_table.sites().hits().numbering().appendLabel(label, m_table.sites().row(siteRow).site);
        m_label.assign(label.constData(), size_t(label.size()));
        m_percents.clear();
    }
    // The percent of a count of strains at the site: rows of a site mostly share a
    // few small counts, whose text is kept.
    std::string_view percent(int row, int strains)
    {
        if (strains < 0 || strains >= 1024) {
            m_largePercent = percentText(row);
            return m_largePercent;
        }
        if (size_t(strains) >= m_percents.size())
            m_percents.resize(size_t(strains) + 1);
        std::string &text = m_percents[size_t(strains)];
        if (text.empty())
            text = percentText(row);
        return text;
    }
    std::string percentText(int row) const
    {
        return percentNumber(m_table.percentCovered(row)).toStdString();
    }
    char *putRow(char *at, int r, const PeptideTable::Row &row)
    {
        at = putText(at, m_label);
        *at++ = '\t';
        at = putText(at, std::string_view(m_enzyme.constData(), size_t(m_enzyme.size())));
        *at++ = '\t';
        at = writeInteger(at, row.missed);
        *at++ = '\t';
        at = putText(at, std::string_view(row.letters, size_t(row.length)));
        *at++ = '\t';
        at = writeInteger(at, row.length);
        *at++ = '\t';
        at = writeInteger(at, row.sequons);
        *at++ = '\t';
        at = writeInteger(at, row.strains);
        *at++ = '\t';
        at = putText(at, percent(r, row.strains));
        *at++ = '\t';
        const bool hasMass = row.mass != PeptideTable::noMass;
        at = hasMass ? writeMass(at, row.mass) : putText(at, noNumber);
        for (int charge : charges) {
            *at++ = '\t';
            at = hasMass ? writeMass(at, PeptideMass::mz(row.mass, charge)) : putText(at, noNumber);
        }
        return putText(at, m_table.detectable(r) ? "\tyes\n" : "\tno\n");
    }
    char *putGlycopeptides(char *at, const PeptideTable::Row &row) const
    {
        const std::string_view letters(row.letters, size_t(row.length));
        for (const Form &form : m_forms) {
            for (int charge : charges) {
                at = putText(at, m_label);
                *at++ = '\t';
                at = putText(at, letters);
                *at++ = '\t';
                at = putText(at, form.name);
                *at++ = '\t';
                at = writeInteger(at, charge);
                *at++ = '\t';
                at = row.mass == PeptideTable::noMass
                         ? putText(at, noNumber)
                         : writeMass(at, PeptideMass::mz(row.mass + form.added, charge));
                *at++ = '\n';
            }
        }
        return at;
    }

    struct Form
    {
        std::string name;
        qint64 added;
    };

    const PeptideTable &m_table;
    const QByteArray m_enzyme;
    const bool m_glycopeptides;
    const int *m_order;
    std::vector<Form> m_forms;
    int m_siteRow = -1;
    std::string m_label;
    std::vector<std::string> m_percents;
    std::string m_largePercent; // the text percent() last gave for a count beyond m_percents
    std::vector<char> m_buffer = std::vector<char>(1 << 20);
    size_t m_used = 0;
};

} // namespace

template <class Flush>
bool PeptideTable::writeRows(Flush flush, bool glycopeptides, const std::vector<int> *order) const
{
    const int count = order ? int(order->size()) : rowCount();
    const std::string_view heading = glycopeptides ? glycopeptideHeader : header;
    if (!flush(heading.data(), qsizetype(heading.size())))
        return false;
    // The rows go out a part at a time: the cores write the text of the next parts
    // while this thread hands over the part before them. A row gives eighteen
    // glycopeptide lines: their parts hold fewer rows.
    const int part = glycopeptides ? 1 << 10 : 1 << 14;
    if (count <= part)
        return RowWriter(*this, glycopeptides, order).write(0, count, flush, true);
    struct Part
    {
        RowWriter writer;
        int from = 0;
        int to = 0;
        void clear() { writer.clear(); }
    };
    const int workers = workCores();
    std::vector<Part> parts;
    parts.reserve(size_t(workers) + 1);
    for (int i = 0; i <= workers; ++i)
        parts.push_back(Part{RowWriter(*this, glycopeptides, order)});
    int next = 0;
    const PipelineEnd end = BatchPipeline::run(
        parts, workers, nullptr,
        [&next, part, count](Part &p) {
            p.from = next;
            p.to = next = std::min(next + part, count);
            return next < count;
        },
        [](Part &p) {
            p.writer.write(
                p.from, p.to, [](const char *, qsizetype) { return true; }, false);
        },
        [&flush](Part &p) {
            const std::string_view text = p.writer.text();
            return text.empty() || flush(text.data(), qsizetype(text.size()));
        });
    return end == PipelineEnd::Done;
}

QByteArray PeptideTable::textOf(bool glycopeptides) const
{
    QByteArray all;
    writeRows(
        [&all](const char *text, qsizetype length) {
            all.append(text, length);
            return true;
        },
        glycopeptides);
    return all;
}

bool PeptideTable::writeTo(QIODevice &out, bool glycopeptides, const std::vector<int> *order) const
{
    return writeRows([&out](const char *text, qsizetype length) { return out.write(text, length) == length; },
                     glycopeptides, order);
}
