#include "ShownItem.h"

#include "Gaps.h"
#include "HitSet.h"

#include <algorithm>

void ShownItem::show(const DataProcess &data, int index)
{
    if (m_index == index)
        return;
    m_record = data.item(index);
    m_index = index;
    m_withoutGaps = data.hits()->numbering().mode() != SiteNumbering::Mode::Position;
    if (m_withoutGaps) {
        removeGaps(QStringView(m_record.sequence), &m_residues, &m_columns);
    } else {
        m_residues.clear();
        m_columns.clear();
    }
    SequonScanner().scan(QStringView(scannedText()), &m_scan);
}

void ShownItem::clear()
{
    m_index = -1;
    m_record = SequenceRecord();
    m_scan = SequonScan();
    m_residues.clear();
    m_columns.clear();
}

QString ShownItem::highlighted() const
{
    return m_withoutGaps ? highlightedGappedSequence(m_record.sequence, m_scan.sequons, m_columns)
                         : highlightedSequence(m_record.sequence, m_scan.sequons);
}

qsizetype ShownItem::letterOf(qsizetype position) const
{
    return m_withoutGaps ? qsizetype(m_columns[size_t(position)]) : position;
}

qsizetype ShownItem::positionAtSite(const HitSet &hits, int site) const
{
    if (m_index < 0 || m_index >= hits.strainCount())
        return -1;
    const qsizetype hit = hits.hitAt(m_index, site);
    if (hit >= 0)
        return hits.hit(hit).tagPos;
    // A sequon without a peptide: the set keeps the sites of the item's sequons in
    // the order of the scan.
    if (hits.keepsSites()) {
        const qsizetype first = hits.firstSequon(m_index);
        for (qsizetype i = first; i < hits.firstSequon(m_index + 1); ++i) {
            if (hits.sequonSite(i) == site) {
                const size_t rank = size_t(i - first);
                return rank < m_scan.sequons.size() ? m_scan.sequons[rank] : -1;
            }
        }
    }
    switch (hits.numbering().mode()) {
    case SiteNumbering::Mode::Position:
        return site >= 0 && site < m_record.sequence.size() ? site : -1;
    case SiteNumbering::Mode::Column: {
        // The residue at that column, or the next one after a gap.
        const auto column = std::lower_bound(m_columns.begin(), m_columns.end(), site);
        return column != m_columns.end() ? column - m_columns.begin() : -1;
    }
    case SiteNumbering::Mode::Reference:
        break;
    }
    return -1;
}
