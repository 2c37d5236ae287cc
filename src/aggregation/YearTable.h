#pragma once

#include "SiteTable.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class WorkControl;

// How the sites of a site table are carried year by year: for each site and each
// collection year, how many strains of that year cover the site and how many have
// a sequon there. The years are those of the strains, ascending, with the strains
// without a year in a last "unknown" column when there are any.
class YearTable
{
public:
    struct Cell
    {
        int covered = 0; // strains of the year covering the site
        int sequons = 0; // of them, those with a sequon at the site
    };

    // Aggregates the years of a site table's hit set (which keeps sites); nullopt
    // when control asked to stop first.
    static std::optional<YearTable> aggregate(std::shared_ptr<const SiteTable> sites,
                                              WorkControl *control = nullptr);

    const SiteTable &sites() const { return *m_sites; }
    std::shared_ptr<const SiteTable> siteTable() const { return m_sites; }
    // Rows are the site table's rows.
    int rowCount() const { return m_sites->rowCount(); }
    int yearCount() const { return int(m_years.size()); }
    // The year of a column, or unknownYear for the last column of strains without one.
    int year(int column) const { return m_years[size_t(column)]; }
    // "2024", or "unknown".
    QString yearLabel(int column) const;
    // The number of strains of a column's year.
    int strainsInYear(int column) const { return m_strainsInYear[size_t(column)]; }
    const Cell &cell(int row, int column) const
    {
        return m_cells[size_t(row) * m_years.size() + size_t(column)];
    }
    // sequons / covered * 100; 0 where no strain of the year covers the site.
    double percent(int row, int column) const;

    // The tidy tab-separated table: a header line, then one line per site and year,
    // sites in site order (or the given rows in their order) and years ascending
    // within a site, "unknown" last.
    QByteArray text(const std::vector<int> *rows = nullptr) const;
    bool write(QIODevice &out, const std::vector<int> *rows = nullptr) const;

    static const char header[];

private:
    explicit YearTable(std::shared_ptr<const SiteTable> sites) : m_sites(std::move(sites)) {}

    std::shared_ptr<const SiteTable> m_sites;
    std::vector<int> m_years;
    std::vector<int> m_strainsInYear;
    std::vector<Cell> m_cells; // row after row, a cell per column
};
