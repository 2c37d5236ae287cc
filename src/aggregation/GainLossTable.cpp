#include "GainLossTable.h"

#include "WorkControl.h"

#include <QIODevice>

#include <algorithm>

const char GainLossTable::header[] = "item\tgained\tlost\tnot_covered\tunknown\n";

std::optional<GainLossTable> GainLossTable::compare(std::shared_ptr<const HitSet> hits,
                                                    SequenceSites reference, WorkControl *control)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    Q_ASSERT(hits->keepsSites());
    GainLossTable table(std::move(hits), std::move(reference));
    const HitSet &set = *table.m_hits;
    const std::vector<int> &referenceSites = table.m_reference.sequons;
    const int strains = set.strainCount();
    table.m_start.reserve(size_t(strains) * changeCount + 1);
    control->progress(0, strains);
    std::vector<int> lost;
    std::vector<int> notCovered;
    std::vector<int> unknown;
    qsizetype u = 0; // in set.undecided()
    for (int strain = 0; strain < strains; ++strain) {
        if ((strain & 0x3fff) == 0) {
            if (control->stopRequested())
                return std::nullopt;
            control->progress(strain, strains);
        }
        // Both lists are ascending: one merge finds what each lacks.
        lost.clear();
        notCovered.clear();
        unknown.clear();
        // The strain's undecided sites ascend too, and are never among its sequons;
        // strains come in order, so one cursor walks them all.
        while (u < set.undecidedCount() && set.undecided(u).strain < strain)
            ++u;
        qsizetype undecidedEnd = u;
        while (undecidedEnd < set.undecidedCount() && set.undecided(undecidedEnd).strain == strain)
            ++undecidedEnd;
        table.m_start.push_back(table.m_sites.size());
        const qsizetype end = set.firstSequon(strain + 1);
        qsizetype i = set.firstSequon(strain);
        auto ref = referenceSites.begin();
        while (i < end || ref != referenceSites.end()) {
            if (ref == referenceSites.end() || (i < end && set.sequonSite(i) < *ref)) {
                table.m_sites.push_back(set.sequonSite(i++)); // gained
            } else if (i == end || *ref < set.sequonSite(i)) {
                while (u < undecidedEnd && set.undecided(u).site < *ref)
                    ++u;
                if (!set.covers(strain, *ref))
                    notCovered.push_back(*ref);
                else if (u < undecidedEnd && set.undecided(u).site == *ref)
                    unknown.push_back(*ref);
                else
                    lost.push_back(*ref);
                ++ref;
            } else {
                ++i;
                ++ref;
            }
        }
        table.m_start.push_back(table.m_sites.size());
        table.m_sites.insert(table.m_sites.end(), lost.begin(), lost.end());
        table.m_start.push_back(table.m_sites.size());
        table.m_sites.insert(table.m_sites.end(), notCovered.begin(), notCovered.end());
        table.m_start.push_back(table.m_sites.size());
        table.m_sites.insert(table.m_sites.end(), unknown.begin(), unknown.end());
    }
    table.m_start.push_back(table.m_sites.size());
    table.m_sites.shrink_to_fit();
    control->progress(strains, strains);
    return table;
}

void GainLossTable::appendLabels(QByteArray &out, int strain, Change change) const
{
    const SiteNumbering &numbering = m_hits->numbering();
    bool first = true;
    for (int site : sites(strain, change)) {
        if (!first)
            out += ',';
        first = false;
        numbering.appendLabel(out, site);
    }
}

QString GainLossTable::labels(int strain, Change change) const
{
    QByteArray out;
    appendLabels(out, strain, change);
    return QString::fromLatin1(out);
}

QByteArray GainLossTable::text(const std::vector<int> *strains) const
{
    QByteArray out(header);
    const int count = strains ? int(strains->size()) : strainCount();
    for (int i = 0; i < count; ++i) {
        const int strain = strains ? (*strains)[size_t(i)] : i;
        const std::string_view name = m_hits->name(strain);
        out.append(name.data(), qsizetype(name.size()));
        for (int change = 0; change < changeCount; ++change) {
            out += '\t';
            appendLabels(out, strain, Change(change));
        }
        out += '\n';
    }
    return out;
}

bool GainLossTable::write(QIODevice &out, const std::vector<int> *strains) const
{
    const QByteArray bytes = text(strains);
    return out.write(bytes) == bytes.size();
}
