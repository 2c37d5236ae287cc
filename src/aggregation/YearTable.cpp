#include "YearTable.h"

#include "CollectionYear.h"
#include "WorkControl.h"

#include <QIODevice>

#include <algorithm>

const char YearTable::header[] = "site\tyear\tstrains\tcovered\tsequons\tpercent\n";

std::optional<YearTable> YearTable::aggregate(std::shared_ptr<const SiteTable> sites, WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    YearTable table(std::move(sites));
    const SiteTable &siteTable = *table.m_sites;
    const HitSet &set = siteTable.hits();
    Q_ASSERT(set.keepsSites());
    const int strains = set.strainCount();
    control->progress(0, 3);

    // The columns: the years seen, ascending, then the strains without one. A year
    // is four digits at most, so a plain array finds each strain's column.
    constexpr int yearSlots = 10000;
    std::vector<int> strainsOfYear(yearSlots + 1, 0); // the last slot: unknown
    const auto slotOf = [](int year) { return year >= 0 && year < yearSlots ? year : yearSlots; };
    for (int strain = 0; strain < strains; ++strain)
        ++strainsOfYear[size_t(slotOf(set.year(strain)))];
    std::vector<int> columnOfSlot(yearSlots + 1, -1);
    for (int slot = 0; slot <= yearSlots; ++slot) {
        if (strainsOfYear[size_t(slot)] == 0)
            continue;
        columnOfSlot[size_t(slot)] = int(table.m_years.size());
        table.m_years.push_back(slot == yearSlots ? unknownYear : slot);
        table.m_strainsInYear.push_back(strainsOfYear[size_t(slot)]);
    }
    const size_t years = table.m_years.size();
    const int rows = siteTable.rowCount();
    table.m_cells.resize(size_t(rows) * years);
    std::vector<int> rowSites(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r)
        rowSites[size_t(r)] = siteTable.row(r).site;
    control->progress(1, 3);
    if (control->stopRequested())
        return std::nullopt;

    // Sequons: a strain has at most one at a site.
    std::vector<int> columnOf(static_cast<size_t>(strains));
    for (int strain = 0; strain < strains; ++strain) {
        if ((strain & 0xffff) == 0 && control->stopRequested())
            return std::nullopt;
        const int column = columnOfSlot[size_t(slotOf(set.year(strain)))];
        columnOf[size_t(strain)] = column;
        for (qsizetype i = set.firstSequon(strain); i < set.firstSequon(strain + 1); ++i) {
            const auto found = std::lower_bound(rowSites.begin(), rowSites.end(), set.sequonSite(i));
            if (found != rowSites.end() && *found == set.sequonSite(i))
                ++table.m_cells[size_t(found - rowSites.begin()) * years + size_t(column)].sequons;
        }
    }
    control->progress(2, 3);
    if (control->stopRequested())
        return std::nullopt;

    // Covering strains, year by year: those that begin at or before a site less
    // those that end before it.
    std::vector<std::vector<int>> firsts(years);
    std::vector<std::vector<int>> lasts(years);
    for (int strain = 0; strain < strains; ++strain) {
        if (set.firstCoveredSite(strain) > set.lastCoveredSite(strain))
            continue;
        firsts[size_t(columnOf[size_t(strain)])].push_back(set.firstCoveredSite(strain));
        lasts[size_t(columnOf[size_t(strain)])].push_back(set.lastCoveredSite(strain));
    }
    for (size_t column = 0; column < years; ++column) {
        if (control->stopRequested())
            return std::nullopt;
        std::sort(firsts[column].begin(), firsts[column].end());
        std::sort(lasts[column].begin(), lasts[column].end());
        for (int r = 0; r < rows; ++r) {
            const int site = rowSites[size_t(r)];
            const auto begun = std::upper_bound(firsts[column].begin(), firsts[column].end(), site);
            const auto ended = std::lower_bound(lasts[column].begin(), lasts[column].end(), site);
            table.m_cells[size_t(r) * years + column].covered =
                int(begun - firsts[column].begin()) - int(ended - lasts[column].begin());
        }
    }
    // A strain that leaves a site's sequon undecided does not count as covering it.
    for (qsizetype i = 0; i < set.undecidedCount(); ++i) {
        const HitSet::Undecided &undecided = set.undecided(i);
        const auto found = std::lower_bound(rowSites.begin(), rowSites.end(), undecided.site);
        if (found == rowSites.end() || *found != undecided.site || !set.covers(undecided.strain, undecided.site))
            continue;
        --table.m_cells[size_t(found - rowSites.begin()) * years + size_t(columnOf[size_t(undecided.strain)])]
              .covered;
    }
    control->progress(3, 3);
    return table;
}

QString YearTable::yearLabel(int column) const
{
    return year(column) == unknownYear ? QStringLiteral("unknown") : QString::number(year(column));
}

double YearTable::percent(int row, int column) const
{
    const Cell &c = cell(row, column);
    return c.covered > 0 ? double(c.sequons) / double(c.covered) * 100 : 0;
}

QByteArray YearTable::text(const std::vector<int> *rows) const
{
    QByteArray out(header);
    const SiteNumbering &numbering = m_sites->hits().numbering();
    QByteArray label;
    const int count = rows ? int(rows->size()) : rowCount();
    for (int i = 0; i < count; ++i) {
        const int row = rows ? (*rows)[size_t(i)] : i;
        label.truncate(0);
        numbering.appendLabel(label, m_sites->row(row).site);
        for (int column = 0; column < yearCount(); ++column) {
            const Cell &c = cell(row, column);
            out += label + '\t' + yearLabel(column).toLatin1() + '\t' +
                   QByteArray::number(strainsInYear(column)) + '\t' + QByteArray::number(c.covered) + '\t' +
                   QByteArray::number(c.sequons) + '\t' + percentNumber(percent(row, column)).toLatin1() +
                   '\n';
        }
    }
    return out;
}

bool YearTable::write(QIODevice &out, const std::vector<int> *rows) const
{
    const QByteArray bytes = text(rows);
    return out.write(bytes) == bytes.size();
}
