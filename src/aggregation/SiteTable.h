#pragma once

#include "HitSet.h"
#include "NumberText.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class RegionList;
class WorkControl;

// One row per site where at least one strain has a sequon, in site order: how many
// strains have a sequon there, how many a hit (a sequon with its peptide), how many
// cover the site, how many distinct peptides it has, and how many strains leave
// the sequon undecided (an X or B where it would be; these do not count as
// covering it). Unlike the detail and
// summary tables it counts every sequon, also one whose peptide holds another.
class SiteTable
{
public:
    struct Row
    {
        int site; // in the hit set's numbering
        int sequons;
        int hits;
        int covered; // strains that cover the site and read as having a sequon there or not
        int peptides;
        int unknown = 0; // strains that cover the site but leave its sequon undecided
    };
    // The strains that carry one peptide at a site, in file order.
    struct PeptideStrains
    {
        int peptide; // in hits().peptides()
        std::vector<int> strains;
    };

    // Aggregates a hit set that keeps sites (HitSet::keepsSites()); nullopt when
    // control asked to stop first.
    static std::optional<SiteTable> aggregate(std::shared_ptr<const HitSet> hits,
                                              WorkControl *control = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    const Row &row(int index) const { return m_rows[size_t(index)]; }
    int strainTotal() const { return m_hits->strainCount(); }
    const HitSet &hits() const { return *m_hits; }
    std::shared_ptr<const HitSet> hitSet() const { return m_hits; }

    QString label(int row) const { return m_hits->numbering().label(m_rows[size_t(row)].site); }
    // sequons / strains * 100 and sequons / covered * 100.
    double percentSequons(int row) const;
    double percentCovered(int row) const;

    // The distinct peptides at a row's site (ids in hits().peptides()), in order of
    // their first strain: from the aggregate, without a pass over the strains.
    const int *peptideIds(int row) const { return m_peptideIds.data() + m_peptideStart[size_t(row)]; }
    int peptideCount(int row) const { return m_rows[size_t(row)].peptides; }

    // The peptides at a row's site in order of their first strain, each with its
    // strains.
    std::vector<PeptideStrains> peptidesAt(int row) const;

    // The fields of a row as the tables write them, one per column of header.
    static constexpr int fieldCount = 8;
    std::array<QByteArray, fieldCount> fields(int row) const;

    // The tab-separated table: a header line, then one line per row. With regions,
    // a last column names the regions each site lies in (RegionList::namesAt()).
    QByteArray text(const RegionList *regions = nullptr) const;
    bool write(QIODevice &out, const RegionList *regions = nullptr) const;

    static const char header[];

private:
    explicit SiteTable(std::shared_ptr<const HitSet> hits) : m_hits(std::move(hits)) {}

    std::shared_ptr<const HitSet> m_hits;
    std::vector<Row> m_rows;
    std::vector<int> m_peptideIds;      // each row's distinct peptides, row after row
    std::vector<size_t> m_peptideStart; // rowCount() + 1 offsets into m_peptideIds
};

// A percent as the views show it: one decimal, rounded half away from zero. Their
// minimum-percent filters compare this value, so a row that shows 98.3% stays at a
// minimum of 98.3.
double shownPercent(double percent);
