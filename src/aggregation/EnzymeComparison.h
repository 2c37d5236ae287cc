#pragma once

#include "SiteTable.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QIODevice;
class WorkControl;

// Which enzymes give each site a detectable peptide (5 to 40 residues with a
// defined mass, no missed cleavage), across strains: for each site and each set of
// enzymes, the percent of the covering strains for which at least one enzyme of
// the set does. Drawn from a hit set read with compareEnzymes.
class EnzymeComparison
{
public:
    // Aggregates; nullopt when control asked to stop first.
    static std::optional<EnzymeComparison> aggregate(std::shared_ptr<const SiteTable> sites,
                                                     WorkControl *control = nullptr);

    const SiteTable &sites() const { return *m_sites; }
    std::shared_ptr<const SiteTable> siteTable() const { return m_sites; }
    // Rows are the site table's rows; enzymes those of enzymes(), in its order.
    int rowCount() const { return m_sites->rowCount(); }
    static int enzymeCount();
    static QString enzymeName(int enzyme);

    // The strains at a row's site for which one of the enzymes (a bit per enzyme)
    // gives a detectable peptide.
    int reached(int row, quint32 enzymes) const;
    // reached / covering strains x 100; 0 where no strain covers the site.
    double percent(int row, quint32 enzymes) const;
    double percent(int row, int enzyme) const { return percent(row, quint32(1) << enzyme); }

    // The tab-separated table: site, covered, then the percent for each enzyme; a
    // line per site in site order, or per given row in their order.
    QByteArray text(const std::vector<int> *rows = nullptr) const;
    bool write(QIODevice &out, const std::vector<int> *rows = nullptr) const;

private:
    explicit EnzymeComparison(std::shared_ptr<const SiteTable> sites) : m_sites(std::move(sites)) {}

    std::shared_ptr<const SiteTable> m_sites;
    // Per row, how many strains have each combination of enzymes.
    std::vector<std::vector<std::pair<quint16, int>>> m_masks;
};
