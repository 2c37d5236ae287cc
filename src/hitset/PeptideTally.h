#pragma once

#include "ChunkedVector.h"
#include "TextBlocks.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <string_view>
#include <unordered_map>
#include <vector>

// The peptides digested at each site across strains, counted as they are read:
// each distinct peptide of a site (missed cleavages and letters) once, with how
// many strains give it. A site's peptides and their letters lie together, so that
// counting the peptides of many strains at one site stays within a small part of
// memory, and so does listing a site's peptides afterwards.
class PeptideTally
{
public:
    struct Peptide
    {
        const char *letters; // kept by its site
        quint32 length;
        quint32 strains;   // strains that give it
        qint32 lastStrain; // the last of them, which a strain's second copy meets
        quint8 missed;
        quint8 sequons; // sequons with their N inside, in the first strain that gives it
    };

    class Site
    {
    public:
        int site() const { return m_site; }
        qsizetype peptideCount() const { return m_peptides.size(); }
        const Peptide &peptide(qsizetype i) const { return m_peptides[i]; }
        static std::string_view letters(const Peptide &peptide)
        {
            return std::string_view(peptide.letters, peptide.length);
        }

    private:
        friend class PeptideTally;
        int m_site = 0;
        // Both grow a block at a time, never copying what they hold.
        ChunkedVector<Peptide, 12> m_peptides;
        TextBlocks m_letters{1 << 16}; // blocks of 64 KiB
        // Open addressing, a power of two slots: each holds a peptide's hash (high
        // half) and its index + 1 (low half; 0 for a free slot).
        std::vector<quint64> m_slots;
    };

    // The hash that add() takes, which a reading thread may work out beforehand.
    static quint32 hashOf(QByteArrayView letters, int missed);

    // Counts a peptide of a strain's sequon at a site; strains come in ascending
    // order. sequons: how many of the strain's sequons have their N inside it. False
    // when a site holds more peptides than it can number (2^32 - 1).
    bool add(int strain, int site, int missed, int sequons, QByteArrayView letters, quint32 hash);

    // The sites with peptides, in no particular order.
    const std::vector<Site> &sites() const { return m_sites; }
    // The peptides at a site, or null when it has none.
    const Site *find(int site) const;

private:
    Site &siteAt(int site);
    static void grow(Site &site);

    std::vector<Site> m_sites;
    std::unordered_map<int, int> m_siteIndex;
    int m_lastSite = 0;
    int m_lastIndex = -1;
};
