#pragma once

#include "ChunkedVector.h"
#include "TextPool.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

// Every hit of one file's strains, in file order: a few integers a hit, with the
// strain names and the peptides each kept once. The result of a reading run, from
// which the tables are aggregated and the hit table is written.
class HitSet
{
public:
    struct Hit
    {
        int strain;    // index of the strain, in file order
        int tagPos;    // the sequon's N
        int prefixPos; // the cleavage residue before it
        int suffixPos; // the cleavage residue after it
        int peptide;   // in peptides()
    };

    // Starts the next strain; its hits follow. name is UTF-8.
    void addStrain(QByteArrayView name);
    // A hit of the strain added last; peptide is UTF-8.
    void addHit(int tagPos, int prefixPos, int suffixPos, QByteArrayView peptide);

    int strainCount() const { return int(m_strainName.size()); }
    qsizetype hitCount() const { return m_hits.size(); }
    const ChunkedVector<Hit> &hits() const { return m_hits; }
    const Hit &hit(qsizetype index) const { return m_hits[index]; }
    // The hits of one strain: hits()[firstHit(strain)] up to hits()[firstHit(strain + 1)].
    qsizetype firstHit(int strain) const
    {
        return strain < strainCount() ? qsizetype(m_strainFirstHit[strain]) : hitCount();
    }

    // Strains of one name share its number: names() holds each name once.
    int nameId(int strain) const { return m_strainName[strain]; }
    std::string_view name(int strain) const { return m_names.bytes(nameId(strain)); }
    const TextPool &names() const { return m_names; }
    const TextPool &peptides() const { return m_peptides; }

    // The three sequon letters of a hit, as UTF-8: they lie inside its peptide.
    QByteArray tag(const Hit &hit) const;

private:
    ChunkedVector<Hit> m_hits;
    ChunkedVector<int> m_strainName;
    ChunkedVector<qsizetype> m_strainFirstHit;
    TextPool m_names;
    TextPool m_peptides;
};
