#pragma once

#include "HitRows.h"

#include <QString>
#include <QStringList>

#include <vector>

// Groups the hit table, as read into HitRows, into the rows of the detail table
// (mode 1: one per prefixPos, suffixPos, truncation and tagPos) or of the summary
// table (mode 2: one per tagPos).
//
// Rows come ordered by tagPos ascending; detail rows of one tagPos by prefixPos,
// suffixPos and truncation (compared as UTF-8 bytes), as the database's grouping
// delivers them. The names of a detail row are the distinct names of all rows with
// its truncation and tagPos (also those of other groups), the truncations of a
// summary row the distinct ones at its tagPos; both in the order of their first row.
class Aggregator
{
public:
    // Forms the groups and their lists; hits must outlive the aggregator.
    Aggregator(const HitRows &hits, int mode);

    int rowCount() const { return int(m_groups.size()); }
    // The strings of row index (from 0), numbered index + 1, with the share of
    // itemCount strains; the last string is the row's annotation.
    QStringList row(int index, int itemCount);

    // "%1(%2)": nums / itemCount * 100 with six significant digits, then nums.
    static QString percentText(int nums, int itemCount);
    // The truncation with its first and last residue in parentheses: (K)AANGSTAR(L).
    static QString markedTruncation(const QString &truncation);

private:
    struct Group
    {
        int tagPos;
        int prefixPos;
        int suffixPos;
        int truncation;
        int nums;
        int list; // the list whose entries form the row's annotation
    };

    // Hit indexes grouped by site (and, for the detail, by truncation), each group
    // in id order.
    std::vector<unsigned> hitsBySite() const;
    void formDetailGroups(const std::vector<unsigned> &order);
    void formSummaryGroups(const std::vector<unsigned> &order);
    // Appends the entry to the list being built unless it is in it already.
    void listOnce(int entry, std::vector<int> &seenIn);
    const QString &listText(int list);
    const QString &percent(int nums, int itemCount);
    const QString &siteText(int tagPos);
    static QString markedTruncation(const TextPool &truncations, int id);

    const HitRows &m_rows;
    int m_mode;
    std::vector<Group> m_groups;
    // The lists, one after the other: list l holds m_entries[m_listStart[l]] up to
    // m_entries[m_listStart[l + 1]].
    std::vector<int> m_entries;
    std::vector<size_t> m_listStart;
    std::vector<QString> m_listTexts;
    std::vector<QString> m_percents; // by nums, for the item count of the last row() call
    int m_percentItems = -1;
    int m_site = -1; // the site of the last row, whose text rows of the same site share
    QString m_siteText;
};
