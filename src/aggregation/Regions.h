#pragma once

#include "SiteNumbering.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// A named stretch of the protein: the sites from first to last, both included, in
// the numbering of the file's sites. A site in an insertion (158a) lies in a region
// that spans its residue and the next one.
struct Region
{
    QString name;
    int first = 0;
    int last = 0;

    bool contains(int site) const { return first <= site && site <= last; }
    bool operator==(const Region &other) const
    {
        return name == other.name && first == other.first && last == other.last;
    }
};

// A run of consecutive sites, in the order a view shows them, that lie in one
// region, and the lane it is drawn in: runs that share a site take lanes of their
// own, side by side or stacked.
struct RegionSpan
{
    int region = 0; // in RegionList::regions()
    int first = 0;  // the index of the first site of the run among those shown
    int last = 0;   // and of its last
    int lane = 0;   // from 0
};

// The regions of a region file, in the file's order. The file is tab-separated
// text, one region a line: name, first site, last site, each site written as the
// tables write it in the numbering in use (131, 158a, -3). Blank lines and lines
// that start with # are skipped. Regions may overlap.
class RegionList
{
public:
    // The regions of the text, or none, with *error naming the file and the line
    // of the first mistake: a line without three fields, a name missing or used
    // twice, a site that is no label in the numbering, a first site after the last.
    static std::optional<RegionList> parse(QByteArrayView text, const QString &fileName,
                                           const SiteNumbering &numbering, QString *error);
    // The same for a file, with the system's words when it cannot be read.
    static std::optional<RegionList> read(const QString &path, const SiteNumbering &numbering,
                                          QString *error);

    const std::vector<Region> &regions() const { return m_regions; }
    bool operator==(const RegionList &other) const { return m_regions == other.m_regions; }
    bool isEmpty() const { return m_regions.empty(); }
    // The names of the regions a site lies in, comma-separated, in the file's order;
    // empty when it lies in none.
    QString namesAt(int site) const;

    // The runs of sites (in the order shown) that lie in each region, the regions in
    // the file's order and each region's runs from the first site on. A run takes
    // the first lane where it shares no site with a run placed before it. Sites in
    // site order give each region one run at most.
    std::vector<RegionSpan> spans(const std::vector<int> &sites) const;
    // The lanes spans take: one more than the highest lane, 0 without spans.
    static int laneCount(const std::vector<RegionSpan> &spans);

private:
    std::vector<Region> m_regions;
};

// Why a line of a site file is wrong, in the words the region and structure map
// files share: a label that names no site, a first site after the last.
QString notALabel(const QString &label, const SiteNumbering &numbering);
QString firstAfterLast(int first, int last, const SiteNumbering &numbering);
