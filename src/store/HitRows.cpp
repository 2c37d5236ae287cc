/*
 * Records each hit row handed in, storing its name and truncation as pool ids.
 */
#include "HitRows.h"

void HitRows::addHit(QByteArrayView upperItemName, int prefixPos, int suffixPos, int tagPos,
                     QByteArrayView truncation)
{
    m_hits.push_back(
        Hit{tagPos, prefixPos, suffixPos, m_truncations.idOf(truncation), m_names.idOf(upperItemName)});
}
