/*
 * Holds one hit's values exactly as passed in; the constructor checks nothing and derives nothing
 * from them.
 */
#include "SequonHit.h"

SequonHit::SequonHit(const QString &upperItemName, int indexNo, int prefixPos, int suffixPos,
                     const QString &tag, int tagPos, const QString &truncation)
    : m_upperItemName(upperItemName), m_indexNo(indexNo), m_prefixPos(prefixPos), m_suffixPos(suffixPos),
      m_tag(tag), m_tagPos(tagPos), m_truncation(truncation)
{
}
