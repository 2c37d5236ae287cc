#pragma once

#include "PeptideTable.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class WorkControl;

// What orders the rows of a peptide table: the table's own order (site, missed
// cleavages, peptide), or one of a row's values: a count, the peptide's letters
// (as bytes) or its mass (rows without one first; the m/z go as the mass). Ties
// keep the table's order.
struct PeptideSort
{
    enum Key { TableOrder, Missed, Peptide, Length, Sequons, Strains, Mass, Detectable };
    Key key = TableOrder;
    bool descending = false;

    bool operator==(const PeptideSort &other) const
    {
        return key == other.key && descending == other.descending;
    }
    bool operator!=(const PeptideSort &other) const { return !(*this == other); }
};

// Which rows of a peptide table are shown: those whose site label or peptide holds
// the text (ignoring case), and when asked only the detectable ones.
struct PeptideFilter
{
    QString text;
    bool detectableOnly = false;

    bool isEmpty() const { return text.isEmpty() && !detectableOnly; }
    bool operator==(const PeptideFilter &other) const
    {
        return text == other.text && detectableOnly == other.detectableOnly;
    }
    bool operator!=(const PeptideFilter &other) const { return !(*this == other); }
};

// The rows a view of a peptide table shows, top to bottom.
struct PeptideRows
{
    // The rows the filter keeps, in sort order.
    std::vector<int> shown;
    // Every row in sort order: lets a later filter of the same sort skip the sort.
    std::shared_ptr<const std::vector<int>> sorted;

    // Sorts (unless sorted, every row in that sort's order, is given) and filters
    // the table's rows. Nullopt when control asked to stop first.
    static std::optional<PeptideRows> arrange(const PeptideTable &table, PeptideSort sort,
                                              const PeptideFilter &filter,
                                              std::shared_ptr<const std::vector<int>> sorted = nullptr,
                                              WorkControl *control = nullptr);
};
