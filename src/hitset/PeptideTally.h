#pragma once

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
        quint32 letters; // where its letters begin in its site's letters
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
        const std::vector<Peptide> &peptides() const { return m_peptides; }
        std::string_view letters(const Peptide &peptide) const
        {
            return std::string_view(m_letters.data() + peptide.letters, peptide.length);
        }

    private:
        friend class PeptideTally;
        int m_site = 0;
        std::vector<Peptide> m_peptides;
        std::vector<char> m_letters;
        // Open addressing, a power of two slots: each holds a peptide's hash (high
        // half) and its index + 1 (low half; 0 for a free slot).
        std::vector<quint64> m_slots;
    };

    // The hash that add() takes, which a reading thread may work out beforehand.
    static quint32 hashOf(QByteArrayView letters, int missed);

    // Counts a peptide of a strain's sequon at a site; strains come in ascending
    // order. sequons: how many of the strain's sequons have their N inside it. False
    // when a site holds more peptides or letters than it can number (2^32).
    bool add(int strain, int site, int missed, int sequons, QByteArrayView letters, quint32 hash);

    // The sites with peptides, in the order they were first met.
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
