#pragma once

#include "HitSet.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class WorkControl;

// How each strain's sites differ from a reference's. A strain has a site when it
// has a sequon there, with or without a peptide:
// - gained: sites the strain has and the reference lacks;
// - lost: sites the reference has, the strain covers and lacks;
// - not covered: sites the reference has that the strain does not cover;
// - unknown: sites the reference has that the strain covers but leaves undecided,
//   with an X or B where the sequon would be (HitSet::undecided()).
class GainLossTable
{
public:
    enum Change { Gained, Lost, NotCovered, Unknown };
    static constexpr int changeCount = 4;

    // The sites of one strain that changed one way, ascending.
    struct Sites
    {
        const int *first = nullptr;
        const int *last = nullptr;
        const int *begin() const { return first; }
        const int *end() const { return last; }
        int size() const { return int(last - first); }
        bool empty() const { return first == last; }
    };

    // Compares every strain of a hit set that keeps sites with the reference, whose
    // sites are in the set's numbering; nullopt when control asked to stop first.
    static std::optional<GainLossTable> compare(std::shared_ptr<const HitSet> hits, SequenceSites reference,
                                                WorkControl *control = nullptr);

    const HitSet &hits() const { return *m_hits; }
    std::shared_ptr<const HitSet> hitSet() const { return m_hits; }
    const SequenceSites &reference() const { return m_reference; }
    int strainCount() const { return m_hits->strainCount(); }
    Sites sites(int strain, Change change) const
    {
        const size_t at = size_t(strain) * changeCount + size_t(change);
        return Sites{m_sites.data() + m_start[at], m_sites.data() + m_start[at + 1]};
    }
    int count(int strain, Change change) const { return sites(strain, change).size(); }
    // The sites' labels in the set's numbering, comma-separated: "158,165a".
    QString labels(int strain, Change change) const;

    // The tab-separated table: a header line, then one line per strain in file
    // order, or per given strain in their order.
    QByteArray text(const std::vector<int> *strains = nullptr) const;
    bool write(QIODevice &out, const std::vector<int> *strains = nullptr) const;

    static const char header[];

private:
    GainLossTable(std::shared_ptr<const HitSet> hits, SequenceSites reference)
        : m_hits(std::move(hits)), m_reference(std::move(reference))
    {
    }
    void appendLabels(QByteArray &out, int strain, Change change) const;

    std::shared_ptr<const HitSet> m_hits;
    SequenceSites m_reference;
    std::vector<int> m_sites;    // each strain's sites, change after change, strain after strain
    std::vector<size_t> m_start; // strainCount() * changeCount + 1 offsets into m_sites
};
