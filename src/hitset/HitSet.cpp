#include "HitSet.h"

#include "FastaText.h"

#include <QString>

void HitSet::addStrain(QByteArrayView name)
{
    m_strainName.push_back(m_names.idOf(name));
    m_strainFirstHit.push_back(m_hits.size());
}

void HitSet::addHit(int tagPos, int prefixPos, int suffixPos, QByteArrayView peptide)
{
    m_hits.push_back(Hit{strainCount() - 1, tagPos, prefixPos, suffixPos, m_peptides.idOf(peptide)});
}

QByteArray HitSet::tag(const Hit &hit) const
{
    const std::string_view peptide = m_peptides.bytes(hit.peptide);
    const qsizetype from = hit.tagPos - hit.prefixPos;
    if (m_peptides.isAscii(hit.peptide))
        return QByteArray(peptide.data() + from, 3);
    // Positions count UTF-16 units of the decoded text.
    return fastaText(QByteArrayView(peptide.data(), qsizetype(peptide.size()))).mid(from, 3).toUtf8();
}

