#pragma once

#include "SqlLink.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Groups the rows of the hit table, read once in id order, into the rows of the
// detail table (mode 1: one per prefixPos, suffixPos, truncation and tagPos) or of
// the summary table (mode 2: one per tagPos).
//
// Rows come ordered by tagPos ascending; detail rows of one tagPos by prefixPos,
// suffixPos and truncation (compared as UTF-8 bytes), as the database's grouping
// delivers them. The names of a detail row are the distinct names of all rows with
// its truncation and tagPos (also those of other groups), the truncations of a
// summary row the distinct ones at its tagPos; both in the order of their first row.
class Aggregator : public HitSink
{
public:
    explicit Aggregator(int mode);

    void addHit(QByteArrayView upperItemName, int prefixPos, int suffixPos, int tagPos,
                QByteArrayView truncation) override;

    // Puts the groups in row order; call once, after the last addHit().
    void finish();
    int rowCount() const { return int(m_groups.size()); }
    // The strings of row index (from 0), numbered index + 1, with the share of
    // itemCount strains; the last string is the row's annotation.
    QStringList row(int index, int itemCount);

    // "%1(%2)": nums / itemCount * 100 with six significant digits, then nums.
    static QString percentText(int nums, int itemCount);
    // The truncation with its first and last residue in parentheses: (K)AANGSTAR(L).
    static QString markedTruncation(const QString &truncation);

private:
    // Texts seen so far, numbered in order of first appearance.
    class Interner
    {
    public:
        int idOf(QByteArrayView text);
        const std::string &bytes(int id) const { return m_texts[size_t(id)]; }
        const QString &text(int id);

    private:
        std::deque<std::string> m_texts; // a deque never moves its elements: the views stay valid
        std::unordered_map<std::string_view, int> m_ids;
        std::vector<QString> m_converted;
        int m_last = -1;
    };

    struct GroupKey
    {
        int tagPos;
        int prefixPos;
        int suffixPos;
        int truncation;
        bool operator==(const GroupKey &other) const
        {
            return tagPos == other.tagPos && prefixPos == other.prefixPos && suffixPos == other.suffixPos &&
                   truncation == other.truncation;
        }
    };
    struct GroupKeyHash
    {
        size_t operator()(const GroupKey &key) const;
    };
    struct Group
    {
        GroupKey key;
        int nums;
        int list; // the list whose entries form the row's annotation
    };
    struct List
    {
        std::vector<int> entries; // interned names (detail) or truncations (summary)
        QString text;             // built on first use, shared by every row that shows it
        bool built = false;
    };

    int listFor(unsigned long long key);
    void addToList(int list, int entry);
    const QString &listText(int list);

    int m_mode;
    Interner m_names;
    Interner m_truncations;
    std::vector<Group> m_groups;
    std::vector<List> m_lists;
    std::unordered_map<GroupKey, int, GroupKeyHash> m_groupIndex;
    std::unordered_map<unsigned long long, int> m_listIndex;
    std::unordered_set<unsigned long long> m_listed; // (list, entry) pairs already in a list
};
