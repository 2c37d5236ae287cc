#include "PeptideTally.h"

#include <cstring>
#include <limits>

quint32 PeptideTally::hashOf(QByteArrayView letters, int missed)
{
    // Eight letters at a time, each word mixed in by a multiply and a shift. The
    // last word is the last eight letters, overlapping the one before: loads of
    // a fixed size, as peptides are mostly some 10 to 40 letters.
    const auto mix = [](quint64 h, quint64 word) {
        h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
        return h ^ (h >> 31);
    };
    const auto load = [](const char *at) {
        quint64 word;
        std::memcpy(&word, at, 8);
        return word;
    };
    const char *at = letters.data();
    const qsizetype length = letters.size();
    quint64 h = (quint64(length) << 2 | quint64(missed & 3)) * 0x9e3779b97f4a7c15ull;
    if (length >= 8) {
        for (qsizetype i = 0; i + 8 < length; i += 8)
            h = mix(h, load(at + i));
        h = mix(h, load(at + length - 8));
    } else {
        quint64 word = 0;
        for (qsizetype i = 0; i < length; ++i)
            word |= quint64(static_cast<unsigned char>(at[i])) << (8 * i);
        h = mix(h, word);
    }
    h = (h ^ (h >> 29)) * 0x94d049bb133111ebull;
    return quint32(h >> 32);
}

PeptideTally::Site &PeptideTally::siteAt(int site)
{
    if (m_lastIndex >= 0 && site == m_lastSite)
        return m_sites[size_t(m_lastIndex)];
    const auto [place, added] = m_siteIndex.emplace(site, int(m_sites.size()));
    if (added) {
        m_sites.emplace_back();
        m_sites.back().m_site = site;
    }
    m_lastSite = site;
    m_lastIndex = place->second;
    return m_sites[size_t(m_lastIndex)];
}

const PeptideTally::Site *PeptideTally::find(int site) const
{
    const auto found = m_siteIndex.find(site);
    return found == m_siteIndex.end() ? nullptr : &m_sites[size_t(found->second)];
}

void PeptideTally::grow(Site &site)
{
    // The hash decides the first slot as well: the table regrows from its slots alone.
    std::vector<quint64> table(site.m_slots.empty() ? 16 : site.m_slots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (const quint64 entry : site.m_slots) {
        if (entry == 0)
            continue;
        size_t slot = size_t(entry >> 32) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = entry;
    }
    site.m_slots.swap(table);
}

bool PeptideTally::add(int strain, int siteNumber, int missed, int sequons, QByteArrayView letters,
                       quint32 hash)
{
    Site &site = siteAt(siteNumber);
    // Linear probing stays quick up to three quarters full.
    if (size_t(site.m_peptides.size()) * 4 >= site.m_slots.size() * 3)
        grow(site);
    const size_t mask = site.m_slots.size() - 1;
    size_t slot = size_t(hash) & mask;
    for (;; slot = (slot + 1) & mask) {
        const quint64 entry = site.m_slots[slot];
        if (entry == 0)
            break;
        if (quint32(entry >> 32) != hash)
            continue;
        Peptide &peptide = site.m_peptides[qsizetype(quint32(entry)) - 1];
        if (peptide.missed == missed && peptide.length == quint64(letters.size()) &&
            (letters.isEmpty() ||
             std::memcmp(peptide.letters, letters.data(), size_t(letters.size())) == 0)) {
            // A strain may give the same letters twice, from two places: it counts once.
            if (peptide.lastStrain != strain) {
                ++peptide.strains;
                peptide.lastStrain = strain;
            }
            return true;
        }
    }
    if (site.m_peptides.size() >= qsizetype(std::numeric_limits<quint32>::max()) - 1 ||
        letters.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return false;
    site.m_peptides.push_back(Peptide{
        site.m_letters.at(site.m_letters.keep(std::string_view(letters.data(), size_t(letters.size())))),
        quint32(letters.size()), 1, strain, quint8(missed), quint8(qMin(sequons, 255))});
    site.m_slots[slot] = quint64(hash) << 32 | quint32(site.m_peptides.size());
    return true;
}
