#include "PeptideTable.h"

#include "Enzyme.h"
#include "PeptideMass.h"
#include "WorkControl.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

const char PeptideTable::header[] = "site\tenzyme\tmissed\tpeptide\tlength\tsequons\tstrains\tpercent_"
                                    "covered\tmass\tmz2\tmz3\tmz4\tdetectable\n";
const char PeptideTable::glycopeptideHeader[] = "site\tpeptide\tform\tcharge\tmz\n";

namespace {

constexpr int charges[] = {2, 3, 4};

std::string_view bytesOf(const HitSet &hits, int peptide)
{
    return hits.digestPeptides().bytes(peptide);
}

} // namespace

QByteArray massNumber(double mass)
{
    return std::isnan(mass) ? QByteArrayLiteral("NA") : QByteArray::number(mass, 'f', 4);
}

std::optional<PeptideTable> PeptideTable::aggregate(std::shared_ptr<const SiteTable> sites,
                                                    bool carbamidomethylC, WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    PeptideTable table(std::move(sites));
    const SiteTable &siteTable = *table.m_sites;
    const HitSet &set = siteTable.hits();
    const int strains = set.strainCount();
    std::vector<int> rowSites(static_cast<size_t>(siteTable.rowCount()));
    for (int r = 0; r < siteTable.rowCount(); ++r)
        rowSites[size_t(r)] = siteTable.row(r).site;

    // A row per site row, missed count and peptide. A peptide's letters mostly
    // belong to one sequon and one missed count: its first row is found by its id
    // alone, the rare others in a map.
    std::vector<int> firstRowOf(static_cast<size_t>(set.digestPeptides().size()), -1);
    std::unordered_map<quint64, int> rowOf;
    control->progress(0, strains);
    for (int strain = 0; strain < strains; ++strain) {
        if ((strain & 0x3fff) == 0) {
            if (control->stopRequested())
                return std::nullopt;
            control->progress(strain, strains);
        }
        const qsizetype firstSequon = set.firstSequon(strain);
        for (qsizetype i = set.firstSequonPeptide(strain); i < set.firstSequonPeptide(strain + 1); ++i) {
            const HitSet::SequonPeptide &peptide = set.sequonPeptide(i);
            const int site = set.sequonSite(firstSequon + peptide.sequon);
            const auto found = std::lower_bound(rowSites.begin(), rowSites.end(), site);
            if (found == rowSites.end() || *found != site)
                continue;
            const int siteRow = int(found - rowSites.begin());
            int &first = firstRowOf[size_t(peptide.peptide)];
            int row = first;
            if (row < 0) {
                row = first = int(table.m_rows.size());
                table.m_rows.push_back(Row{siteRow, peptide.missed, peptide.peptide, peptide.sequons, 0, 0});
            } else if (table.m_rows[size_t(row)].siteRow != siteRow ||
                       table.m_rows[size_t(row)].missed != peptide.missed) {
                const quint64 key = quint64(quint32(siteRow)) << 34 | quint64(peptide.missed & 3) << 32 |
                                    quint32(peptide.peptide);
                const auto [place, added] = rowOf.emplace(key, int(table.m_rows.size()));
                if (added)
                    table.m_rows.push_back(
                        Row{siteRow, peptide.missed, peptide.peptide, peptide.sequons, 0, 0});
                row = place->second;
            }
            ++table.m_rows[size_t(row)].strains;
        }
    }
    firstRowOf = {};
    rowOf = {};
    if (control->stopRequested())
        return std::nullopt;

    for (Row &row : table.m_rows) {
        const std::string_view letters = bytesOf(set, row.peptide);
        const std::optional<double> mass =
            PeptideMass::peptide(QByteArrayView(letters.data(), qsizetype(letters.size())), carbamidomethylC);
        row.mass = mass ? *mass : std::numeric_limits<double>::quiet_NaN();
    }
    // Sorted with each row's letters at hand, not looked up in the pool at every
    // comparison.
    std::vector<std::pair<std::string_view, Row>> sorted;
    sorted.reserve(table.m_rows.size());
    for (const Row &row : table.m_rows)
        sorted.emplace_back(bytesOf(set, row.peptide), row);
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a.second.siteRow != b.second.siteRow)
            return a.second.siteRow < b.second.siteRow;
        if (a.second.missed != b.second.missed)
            return a.second.missed < b.second.missed;
        return a.first < b.first;
    });
    for (size_t r = 0; r < sorted.size(); ++r)
        table.m_rows[r] = sorted[r].second;
    control->progress(strains, strains);
    return table;
}

QString PeptideTable::enzymeName() const
{
    const Enzyme *enzyme = hits().peptideRequest().enzyme;
    return enzyme ? enzyme->name : QString();
}

QByteArrayView PeptideTable::peptide(int row) const
{
    const std::string_view letters = bytesOf(hits(), m_rows[size_t(row)].peptide);
    return QByteArrayView(letters.data(), qsizetype(letters.size()));
}

double PeptideTable::percentCovered(int row) const
{
    const Row &r = m_rows[size_t(row)];
    const int covered = m_sites->row(r.siteRow).covered;
    return covered > 0 ? double(r.strains) / double(covered) * 100 : 0;
}

bool PeptideTable::hasMass(int row) const
{
    return !std::isnan(m_rows[size_t(row)].mass);
}

double PeptideTable::mz(int row, int charge) const
{
    return PeptideMass::mz(m_rows[size_t(row)].mass, charge);
}

bool PeptideTable::detectable(int row) const
{
    return hasMass(row) && length(row) >= 5 && length(row) <= 40;
}

namespace {

void appendNumber(QByteArray &out, qint64 n)
{
    char digits[24];
    char *end = digits + sizeof digits;
    char *at = end;
    const bool negative = n < 0;
    quint64 rest = negative ? 0 - quint64(n) : quint64(n);
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (negative)
        *--at = '-';
    out.append(at, end - at);
}

// Four decimals, as "%.4f" writes them, without its cost: masses of peptides stay
// far below the 2^53 / 10^4 where the rounded ten-thousandths stop being exact.
void appendMass(QByteArray &out, double mass)
{
    if (std::isnan(mass)) {
        out += "NA";
        return;
    }
    // Near a tie the rounding of the product may differ from that of the value.
    const double scaled = mass * 10000;
    if (!(mass >= 0 && mass < 1e11) || std::abs(scaled - std::floor(scaled) - 0.5) < 1e-6) {
        char digits[64];
        out.append(digits, std::snprintf(digits, sizeof digits, "%.4f", mass));
        return;
    }
    const auto units = static_cast<qint64>(std::llround(scaled));
    appendNumber(out, units / 10000);
    char fraction[6] = {'.', 0, 0, 0, 0, 0};
    qint64 rest = units % 10000;
    for (int i = 4; i >= 1; --i) {
        fraction[i] = char('0' + rest % 10);
        rest /= 10;
    }
    out.append(fraction, 5);
}

} // namespace

template <class Flush> bool PeptideTable::writeRows(Flush flush) const
{
    QByteArray out(header);
    const QByteArray enzyme = enzymeName().toUtf8();
    const SiteNumbering &numbering = hits().numbering();
    for (int r = 0; r < rowCount(); ++r) {
        const Row &row = m_rows[size_t(r)];
        numbering.appendLabel(out, m_sites->row(row.siteRow).site);
        out += '\t';
        out += enzyme;
        out += '\t';
        appendNumber(out, row.missed);
        out += '\t';
        const QByteArrayView letters = peptide(r);
        out += letters;
        out += '\t';
        appendNumber(out, letters.size());
        out += '\t';
        appendNumber(out, row.sequons);
        out += '\t';
        appendNumber(out, row.strains);
        out += '\t';
        out += percentNumber(percentCovered(r)).toLatin1();
        out += '\t';
        appendMass(out, row.mass);
        for (int charge : charges) {
            out += '\t';
            appendMass(out, hasMass(r) ? mz(r, charge) : row.mass);
        }
        const bool detectableRow = hasMass(r) && letters.size() >= 5 && letters.size() <= 40;
        out += detectableRow ? "\tyes\n" : "\tno\n";
        if (out.size() >= (1 << 16) && !flush(out))
            return false;
    }
    return flush(out);
}

QByteArray PeptideTable::text() const
{
    QByteArray all;
    writeRows([&all](QByteArray &part) {
        all += part;
        part.truncate(0);
        return true;
    });
    return all;
}

bool PeptideTable::write(QIODevice &out) const
{
    return writeRows([&out](QByteArray &part) {
        const bool written = out.write(part) == part.size();
        part.truncate(0);
        return written;
    });
}

QByteArray PeptideTable::glycopeptideText() const
{
    QByteArray out(glycopeptideHeader);
    const SiteNumbering &numbering = hits().numbering();
    QByteArray label;
    for (int r = 0; r < rowCount(); ++r) {
        const Row &row = m_rows[size_t(r)];
        label.truncate(0);
        numbering.appendLabel(label, m_sites->row(row.siteRow).site);
        for (const PeptideMass::GlycanForm &form : PeptideMass::glycanForms()) {
            for (int charge : charges) {
                out += label + '\t';
                out += peptide(r);
                out += '\t' + form.name.toUtf8() + '\t' + QByteArray::number(charge) + '\t' +
                       massNumber(hasMass(r) ? PeptideMass::mz(row.mass + form.added, charge) : row.mass) +
                       '\n';
            }
        }
    }
    return out;
}

bool PeptideTable::writeGlycopeptides(QIODevice &out) const
{
    const QByteArray bytes = glycopeptideText();
    return out.write(bytes) == bytes.size();
}
