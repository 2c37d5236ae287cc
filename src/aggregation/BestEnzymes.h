#pragma once

#include "EnzymeChoice.h"

#include <QByteArray>

#include <memory>
#include <vector>

class EnzymeComparison;
class QIODevice;

// The best enzyme and the best pair of an enzyme comparison, judged on the sites
// where enough strains have a sequon, with each site's percent for both: what the
// enzyme comparison's window says above its table, and the batch command's
// --best-enzymes table.
class BestEnzymes
{
public:
    // The window's starting values: sites with a sequon in at least 1% of the
    // strains, reached where at least 90% of the covering strains are.
    static constexpr double defaultMinimumPercent = 1;
    static constexpr double defaultShare = 90;

    // Whether the row's site has a sequon in at least minimumPercent of the strains,
    // as the percent is shown.
    static bool kept(const EnzymeComparison &comparison, int row, double minimumPercent);

    // Judges the sites kept at minimumPercent, in site order, with share as what
    // reaching a site takes (percents 0 to 100).
    static BestEnzymes choose(std::shared_ptr<const EnzymeComparison> comparison, double minimumPercent,
                              double share);

    const std::vector<int> &rows() const { return m_rows; }
    // Of no enzyme (0) when no site is kept.
    const EnzymeChoice &single() const { return m_single; }
    const EnzymeChoice &pair() const { return m_pair; }

    // The tab-separated table: a line per site kept, with the best enzyme and the
    // best pair, their percent and whether they reach the site.
    QByteArray text() const;
    bool write(QIODevice &out) const;

    static const char header[];

private:
    std::shared_ptr<const EnzymeComparison> m_comparison;
    double m_share = defaultShare;
    std::vector<int> m_rows;
    EnzymeChoice m_single;
    EnzymeChoice m_pair;
};
