#pragma once

#include "HitSet.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct SiteOrder;
class WorkControl;

enum class TableKind {
    Detail, // one row per site, cleavage window and peptide
    Summary // one row per site
};

// One aggregated result table: typed rows with their counts and entry lists. The
// windows, the batch command and the saved text all format these tables.
//
// Rows come ordered by site; detail rows of one site by the two cleavage residues
// and then the peptide (compared as UTF-8 bytes). A detail row's entries are the
// strains of distinct names that carry its peptide at its site (also in other
// windows), a summary row's the distinct peptides at its site; both in file order.
class ResultTable
{
public:
    struct Row
    {
        int site;      // in the hit set's numbering (the position of the sequon's N, from 0, by default)
        int prefixPos; // detail only: the cleavage residues, from 0
        int suffixPos;
        int peptide; // detail only: in hits().peptides()
        int strains; // how many strains carry the row's site (and peptide)
        int list;    // the row's entries; detail rows of one site and peptide share them
    };

    // Aggregates the hit set; nullopt when control asked to stop first.
    static std::optional<ResultTable> aggregate(std::shared_ptr<const HitSet> hits, TableKind kind,
                                                WorkControl *control = nullptr);

    // The summary table of the hit set a detail table was made from, without a
    // second pass over the hits: a site's count is the sum of its detail rows', its
    // peptides those of its rows in order of their first strain.
    static ResultTable summaryOf(const ResultTable &detail);

    TableKind kind() const { return m_kind; }
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_kind == TableKind::Detail ? 5 : 3; }
    const Row &row(int index) const { return m_rows[index]; }
    // The strains of the file: the base of every share.
    int strainTotal() const { return m_hits->strainCount(); }
    const HitSet &hits() const { return *m_hits; }

    qsizetype entryCount(int row) const
    {
        const int list = m_rows[row].list;
        return qsizetype(m_listStart[list + 1]) - qsizetype(m_listStart[list]);
    }
    // Entry i of a row: a strain index (detail) or a peptide number (summary).
    int entryId(int row, qsizetype i) const
    {
        return int(m_entries[size_t(m_listStart[m_rows[row].list]) + size_t(i)]);
    }
    // Its text, UTF-8: the strain's name or the peptide.
    std::string_view entryText(int row, qsizetype i) const;

private:
    ResultTable(std::shared_ptr<const HitSet> hits, TableKind kind) : m_hits(std::move(hits)), m_kind(kind) {}
    bool formDetailRows(SiteOrder &order, WorkControl *control);
    bool formSummaryRows(const SiteOrder &order, WorkControl *control);

    std::shared_ptr<const HitSet> m_hits;
    TableKind m_kind;
    ChunkedVector<Row> m_rows;
    // List l is m_entries[m_listStart[l]] up to m_entries[m_listStart[l + 1]].
    ChunkedVector<quint32> m_listStart;
    std::vector<quint32> m_entries;
};
