#pragma once

#include "ChunkedVector.h"
#include "PeptideTally.h"
#include "SiteNumbering.h"
#include "TextPool.h"

#include <QByteArray>
#include <QByteArrayView>

#include <QString>

#include <array>
#include <vector>

struct Enzyme;

// Which peptides a reading digests besides the hits: those of one enzyme with up
// to `missed` missed cleavages, and whether each sequon's peptide is detectable
// with each known enzyme. Both need the set to keep sites.
struct PeptideRequest
{
    const Enzyme *enzyme = nullptr; // null: no peptides
    int missed = 0;                 // 0 to 2
    bool compareEnzymes = false;

    bool wanted() const { return enzyme || compareEnzymes; }
};

// Where one sequence has sequons, in a set's numbering: a reference to compare
// strains with.
struct SequenceSites
{
    QString name;             // as shown: the item's name or the reference's header
    std::vector<int> sequons; // the sites of its sequons, ascending
    int firstSite = 0;        // the site of its first residue
    int lastSite = -1;        // and of its last (below firstSite: no residues)

    bool covers(int site) const { return firstSite <= site && site <= lastSite; }
};

// Every hit of one file's strains, in file order: a few integers a hit, with the
// strain names and the peptides each kept once. The result of a reading run, from
// which the tables are aggregated and the hit table is written.
class HitSet
{
public:
    // Sixteen bytes a hit: a million strains carry some six million hits. A hit's
    // strain is where it lies: the hits of strain s are firstHit(s) up to
    // firstHit(s + 1).
    struct Hit
    {
        int tagPos;    // the sequon's N
        int prefixPos; // the cleavage residue before it
        int suffixPos; // the cleavage residue after it
        int peptide;   // in peptides()
    };

    // How the sites of the set are numbered; set before the first strain. Without
    // it a hit's site is its position.
    void setNumbering(const SiteNumbering &numbering);
    const SiteNumbering &numbering() const { return m_numbering; }
    // Whether the set also keeps every strain's sequons (peptide or not) and the
    // sites each strain covers; set before the first strain.
    void setKeepSites(bool keep) { m_keepSites = keep; }
    bool keepsSites() const { return m_keepSites; }

    // Starts the next strain; its hits follow. name is UTF-8.
    void addStrain(QByteArrayView name);
    // Frees what only adding needs, once the last strain is in: the lookups of the
    // name and peptide pools. Adding more is still allowed, and slower at first.
    void finishAdding();
    // A hit of the strain added last; peptide is UTF-8. site is the hit's site in the
    // set's numbering, or -1 for its position. False when the set is full (2^32 - 1
    // hits, far beyond any file of proteins).
    bool addHit(int tagPos, int prefixPos, int suffixPos, QByteArrayView peptide, int site = -1);
    // What the set keeps of the strain added last when it keeps sites: the site of
    // each of its sequons, ascending, and the sites of its first and last residue
    // (the first above the last for a strain without residues).
    void addStrainSites(const int *sequonSites, qsizetype count, int firstSite, int lastSite);
    // When the set keeps sites: the sites where the strain added last leaves a
    // sequon undecided (SequonScan::undecided), ascending.
    void addStrainUndecided(const int *undecidedSites, qsizetype count);
    // The collection year of the strain added last (CollectionYear.h), when the set
    // keeps sites.
    void addStrainYear(int year) { m_year.push_back(qint16(year)); }
    // The reference the sites are numbered on, with its sequons' sites: set by a
    // reading numbered on a reference.
    void setNumberingReference(SequenceSites reference);

    // What the set digests; set before the first strain.
    void setPeptideRequest(const PeptideRequest &request) { m_peptideRequest = request; }
    const PeptideRequest &peptideRequest() const { return m_peptideRequest; }
    // A peptide the request digests from a strain's sequon at a site, added once the
    // strain is; the letters are UTF-8, hash is PeptideTally::hashOf(letters, missed).
    // Strains come in ascending order. False when the set is full.
    bool addSequonPeptide(int strain, int site, int missed, int sequonsInside, QByteArrayView letters,
                          quint32 hash)
    {
        return m_peptideTally.add(strain, site, missed, sequonsInside, letters, hash);
    }
    // With compareEnzymes: the enzyme bits of each sequon of the strain added last
    // (detectableByEnzyme()), as many as it has sequons.
    void addSequonEnzymes(const quint16 *enzymeMasks);

    int strainCount() const { return int(m_strainName.size()); }
    qsizetype hitCount() const { return m_hits.size(); }
    const ChunkedVector<Hit> &hits() const { return m_hits; }
    const Hit &hit(qsizetype index) const { return m_hits[index]; }
    // The hits of one strain: hits()[firstHit(strain)] up to hits()[firstHit(strain + 1)].
    qsizetype firstHit(int strain) const
    {
        return strain < strainCount() ? qsizetype(m_strainFirstHit[strain]) : hitCount();
    }
    // The strain a hit belongs to (a search: for occasional use).
    int strainOfHit(qsizetype hit) const;
    // The site of a hit in the set's numbering.
    int site(qsizetype hit) const { return m_site.empty() ? m_hits[hit].tagPos : m_site[hit]; }
    // The strain's hit at a site, or -1: a strain has at most one sequon at a site.
    qsizetype hitAt(int strain, int site) const
    {
        const qsizetype end = firstHit(strain + 1);
        for (qsizetype h = firstHit(strain); h < end; ++h) {
            if (this->site(h) == site)
                return h;
        }
        return -1;
    }

    // When the set keeps sites: the sites of a strain's sequons, sequonSite(i) for i
    // from firstSequon(strain) up to firstSequon(strain + 1), and the span of sites
    // it covers.
    qsizetype firstSequon(int strain) const
    {
        return strain < strainCount() ? qsizetype(m_strainFirstSequon[strain]) : m_sequonSite.size();
    }
    int sequonSite(qsizetype i) const { return m_sequonSite[i]; }
    int firstCoveredSite(int strain) const { return m_coverFirst[strain]; }
    int lastCoveredSite(int strain) const { return m_coverLast[strain]; }
    bool covers(int strain, int site) const
    {
        return m_coverFirst[strain] <= site && site <= m_coverLast[strain];
    }

    // When the set keeps sites: where strains leave a sequon undecided, strain by
    // strain, each strain's sites ascending. Few strains have any, so they are kept
    // as pairs rather than a list for every strain. Such a strain does not count as
    // covering the site.
    struct Undecided
    {
        int strain;
        int site;
    };
    qsizetype undecidedCount() const { return m_undecided.size(); }
    const Undecided &undecided(qsizetype i) const { return m_undecided[i]; }
    // The first of the strain's undecided sites, or where they would be: they run
    // up to firstUndecided(strain + 1).
    qsizetype firstUndecided(int strain) const;

    // When the set keeps sites: the strain's collection year, or -1 (unknownYear)
    // when its header gives none or none was added.
    int year(int strain) const { return strain < m_year.size() ? m_year[strain] : -1; }
    // A strain's sequons and covered span, as a reference to compare others with.
    SequenceSites strainSites(int strain) const;
    // The reference of a numbering on a reference, else null.
    const SequenceSites *numberingReference() const
    {
        return m_numberingReference.firstSite <= m_numberingReference.lastSite ? &m_numberingReference
                                                                               : nullptr;
    }

    // The peptides of the request at each site, counted across strains.
    const PeptideTally &peptideTally() const { return m_peptideTally; }
    // With compareEnzymes: the enzymes whose peptide at sequon i (as sequonSite(i)) is
    // detectable, a bit per enzyme of enzymes().
    quint16 sequonEnzymes(qsizetype i) const { return m_sequonEnzymes[i]; }

    // Strains of one name share its number: names() holds each name once.
    int nameId(int strain) const { return m_strainName[strain]; }
    std::string_view name(int strain) const { return m_names.bytes(nameId(strain)); }
    const TextPool &names() const { return m_names; }
    const TextPool &peptides() const { return m_peptides; }

    // Asks the processor to fetch what name() of the strain will read: for loops
    // that walk strains far apart.
    void prefetchNameId(int strain) const { __builtin_prefetch(&m_strainName[strain]); }
    void prefetchName(int strain) const { m_names.prefetch(nameId(strain)); }
    void prefetchNameText(int strain) const { m_names.prefetchText(nameId(strain)); }

    // The three sequon letters of a hit, as UTF-8: they lie inside its peptide. The
    // view points into the pool, or into scratch when the peptide is not ASCII.
    QByteArrayView tag(const Hit &hit, QByteArray *scratch) const;

private:
    // The peptides last added at each site: strains of a few lineages mostly share
    // them, which spares most lookups in the peptide pool.
    struct RecentPeptide
    {
        int id = -1;
        std::string_view letters; // in the pool, whose texts never move
    };
    static constexpr int recentPeptides = 4;
    std::vector<std::array<RecentPeptide, recentPeptides>> m_recentPeptidesAt;
    ChunkedVector<Hit> m_hits;
    ChunkedVector<int> m_site; // empty in the numbering by position
    SiteNumbering m_numbering = SiteNumbering::positions();
    bool m_keepSites = false;
    ChunkedVector<int> m_sequonSite;
    ChunkedVector<quint32> m_strainFirstSequon;
    ChunkedVector<int> m_coverFirst;
    ChunkedVector<int> m_coverLast;
    ChunkedVector<qint16> m_year;
    ChunkedVector<Undecided> m_undecided;
    PeptideRequest m_peptideRequest;
    PeptideTally m_peptideTally;
    ChunkedVector<quint16> m_sequonEnzymes;
    SequenceSites m_numberingReference;
    ChunkedVector<int> m_strainName;
    ChunkedVector<quint32> m_strainFirstHit; // hits stay below 2^32
    TextPool m_names;
    TextPool m_peptides;
};
