/*
 * Builds a hit set one strain at a time and answers lookups on it. addStrain opens a strain, and
 * later calls that add hits, sites, undecided sites or enzyme bits go to the strain opened last.
 * Each per-strain list is one flat array plus the index where each strain's entries begin, so a
 * strain's range ends where the next one begins. addHit gives each peptide one shared id, first
 * checking a small cache of recent peptides for its tag position before asking the pool.
 * finishAdding frees that cache and the pool lookups.
 */
#include "HitSet.h"

#include "FastaText.h"

#include <QString>

#include <algorithm>
#include <limits>

void HitSet::addStrain(QByteArrayView name)
{
    // Strains that share a name get the same id from the name pool.
    m_strainName.push_back(m_names.idOf(name));
    // The start is recorded before any of the strain's hits arrive, so every addHit that follows
    // falls inside this strain's range.
    m_strainFirstHit.push_back(quint32(m_hits.size()));
}

void HitSet::finishAdding()
{
    m_names.dropLookup();
    m_peptides.dropLookup();
    // Swapping with an empty vector releases the cache's memory, which clear() would keep.
    std::vector<std::array<RecentPeptide, recentPeptides>>().swap(m_recentPeptidesAt);
}

void HitSet::setNumbering(const SiteNumbering &numbering)
{
    m_numbering = numbering;
}

void HitSet::setNumberingReference(SequenceSites reference)
{
    m_numberingReference = std::move(reference);
}

SequenceSites HitSet::strainSites(int strain) const
{
    SequenceSites sites;
    sites.name = QString::fromUtf8(name(strain).data(), qsizetype(name(strain).size()));
    for (qsizetype i = firstSequon(strain); i < firstSequon(strain + 1); ++i)
        sites.sequons.push_back(sequonSite(i));
    sites.firstSite = firstCoveredSite(strain);
    sites.lastSite = lastCoveredSite(strain);
    return sites;
}

void HitSet::addSequonEnzymes(const quint16 *enzymeMasks)
{
    const int strain = strainCount() - 1;
    // The range from the last strain's first sequon to the end of the array is exactly what
    // addStrainSites just added. So that call must come first, and enzymeMasks is read from index
    // 0.
    for (qsizetype i = firstSequon(strain); i < m_sequonSite.size(); ++i)
        m_sequonEnzymes.push_back(enzymeMasks[i - firstSequon(strain)]);
}

void HitSet::addStrainSites(const int *sequonSites, qsizetype count, int firstSite, int lastSite)
{
    m_strainFirstSequon.push_back(quint32(m_sequonSite.size()));
    for (qsizetype i = 0; i < count; ++i)
        m_sequonSite.push_back(sequonSites[i]);
    m_coverFirst.push_back(firstSite);
    m_coverLast.push_back(lastSite);
}

void HitSet::addStrainUndecided(const int *undecidedSites, qsizetype count)
{
    const int strain = strainCount() - 1;
    for (qsizetype i = 0; i < count; ++i)
        m_undecided.push_back(Undecided{strain, undecidedSites[i]});
}

// Finds the first pair whose strain is at or above the given one, which relies on pairs being
// added in strain order. For strains [0,2,2,5], strain 2 gives 1 and strain 3 gives 3.
qsizetype HitSet::firstUndecided(int strain) const
{
    qsizetype low = 0;
    qsizetype high = m_undecided.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (m_undecided[middle].strain < strain)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool HitSet::addHit(int tagPos, int prefixPos, int suffixPos, QByteArrayView peptide, int site)
{
    // Hits stay below 2^32 so that the quint32 start indices in m_strainFirstHit can hold them.
    if (m_hits.size() >= qsizetype(std::numeric_limits<quint32>::max()))
        return false;
    const std::string_view letters(peptide.data(), size_t(peptide.size()));
    // The cache only grows for tag positions below 2^20. Hits at higher positions skip it and
    // always look up the pool.
    if (size_t(tagPos) >= m_recentPeptidesAt.size() && tagPos < (1 << 20))
        m_recentPeptidesAt.resize(size_t(tagPos) + 1);
    int id = -1;
    std::array<RecentPeptide, recentPeptides> *recent =
        size_t(tagPos) < m_recentPeptidesAt.size() ? &m_recentPeptidesAt[size_t(tagPos)] : nullptr;
    if (recent) {
        for (const RecentPeptide &candidate : *recent) {
            // Empty slots keep id -1 and never match.
            if (candidate.id >= 0 && candidate.letters == letters) {
                id = candidate.id;
                break;
            }
        }
    }
    if (id < 0) {
        id = m_peptides.idOf(peptide);
        if (recent) {
            // The oldest goes.
            std::move_backward(recent->begin(), recent->end() - 1, recent->end());
            recent->front() = RecentPeptide{id, m_peptides.bytes(id)};
        }
    }
    m_hits.push_back(Hit{tagPos, prefixPos, suffixPos, id});
    // In position numbering m_site stays empty and site() falls back to tagPos. Otherwise there is
    // one entry for every hit.
    if (m_numbering.mode() != SiteNumbering::Mode::Position)
        m_site.push_back(site < 0 ? tagPos : site);
    return true;
}

int HitSet::strainOfHit(qsizetype hit) const
{
    // Finds the last strain whose first hit is at or before the hit, so a strain with no hits is
    // skipped. middle rounds up so that low = middle always moves. With first hits [0,3,3,7], hit
    // 5 gives strain 2.
    int low = 0;
    int high = strainCount() - 1;
    // The last strain whose first hit is at or before the hit.
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (firstHit(middle) <= hit)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

QByteArrayView HitSet::tag(const Hit &hit, QByteArray *scratch) const
{
    const std::string_view peptide = m_peptides.bytes(hit.peptide);
    // The peptide starts at prefixPos. With prefixPos 10 and tagPos 14, the tag is letters 4 to 6
    // of the peptide.
    const qsizetype from = hit.tagPos - hit.prefixPos;
    if (m_peptides.isAscii(hit.peptide))
        return QByteArrayView(peptide.data() + from, 3);
    // Positions count UTF-16 units of the decoded text.
    *scratch = fastaText(QByteArrayView(peptide.data(), qsizetype(peptide.size()))).mid(from, 3).toUtf8();
    return *scratch;
}
