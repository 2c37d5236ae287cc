#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class EnzymeComparison;

// An enzyme, or set of enzymes, judged on some sites of an enzyme comparison: at
// how many a detectable peptide comes from it in at least a share of the covering
// strains, and its mean percent over those sites.
struct EnzymeChoice
{
    quint32 enzymes = 0; // a bit per enzyme of enzymes(); 0 when there was none to judge
    int reached = 0;
    double meanPercent = 0;

    // The best single enzyme (pairs false) or pair of enzymes among the rows: the
    // most rows where its percent, as the views show it (shownPercent()), is at
    // least share; ties go to the higher mean percent, then to the enzymes first in
    // enzymes().
    static EnzymeChoice best(const EnzymeComparison &comparison, const std::vector<int> &rows, double share,
                             bool pairs);
    // Whether the enzymes' percent at the row, as shown, is at least share.
    static bool reaches(const EnzymeComparison &comparison, int row, quint32 enzymes, double share);
    // "trypsin", "trypsin and glu-c".
    static QString enzymesText(quint32 enzymes);
};
