#pragma once

#include "SqlLink.h"
#include "TextPool.h"

#include <QString>

#include <vector>

// The hit table as read once, in id order: the columns the aggregation groups by,
// with names and peptides numbered in order of first appearance. Keeps the stamp
// of the storing it was read from, so that a later aggregation of the same stored
// state need not read the table again.
class HitRows : public HitSink
{
public:
    struct Hit
    {
        int tagPos;
        int prefixPos;
        int suffixPos;
        int truncation; // in truncations()
        int name;       // in names()
    };

    explicit HitRows(const QString &stamp) : m_stamp(stamp) {}

    void addHit(QByteArrayView upperItemName, int prefixPos, int suffixPos, int tagPos,
                QByteArrayView truncation) override;

    QString stamp() const { return m_stamp; }
    const std::vector<Hit> &hits() const { return m_hits; }
    const TextPool &names() const { return m_names; }
    const TextPool &truncations() const { return m_truncations; }

private:
    QString m_stamp;
    std::vector<Hit> m_hits;
    TextPool m_names;
    TextPool m_truncations;
};
