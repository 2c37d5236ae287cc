#pragma once

#include <QString>

// One sequon that has a cleavage residue (K or R) on both sides within its window.
// Positions are 0-based character positions in the item's sequence text as read.
class SequonHit
{
public:
    SequonHit(const QString &upperItemName, int indexNo, int prefixPos, int suffixPos, const QString &tag,
              int tagPos, const QString &truncation);

    QString upperItemName() const { return m_upperItemName; }
    int indexNo() const { return m_indexNo; }      // running number of the hit in its item, from 1
    int prefixPos() const { return m_prefixPos; }  // the K or R before the sequon
    int suffixPos() const { return m_suffixPos; }  // the K or R after the sequon
    QString tag() const { return m_tag; }          // the three sequon letters
    int tagPos() const { return m_tagPos; }        // the sequon's N
    QString truncation() const { return m_truncation; }

private:
    QString m_upperItemName;
    int m_indexNo;
    int m_prefixPos;
    int m_suffixPos;
    QString m_tag;
    int m_tagPos;
    QString m_truncation;
};
