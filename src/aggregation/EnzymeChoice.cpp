#include "EnzymeChoice.h"

#include "EnzymeComparison.h"

#include <QStringList>

bool EnzymeChoice::reaches(const EnzymeComparison &comparison, int row, quint32 enzymes, double share)
{
    return shownPercent(comparison.percent(row, enzymes)) >= share;
}

EnzymeChoice EnzymeChoice::best(const EnzymeComparison &comparison, const std::vector<int> &rows,
                                double share, bool pairs)
{
    EnzymeChoice best;
    const int count = EnzymeComparison::enzymeCount();
    const auto judge = [&](quint32 enzymes) {
        EnzymeChoice choice{enzymes, 0, 0};
        for (int row : rows) {
            const double percent = comparison.percent(row, enzymes);
            choice.meanPercent += percent;
            if (shownPercent(percent) >= share)
                ++choice.reached;
        }
        if (!rows.empty())
            choice.meanPercent /= double(rows.size());
        if (best.enzymes == 0 || choice.reached > best.reached ||
            (choice.reached == best.reached && choice.meanPercent > best.meanPercent))
            best = choice;
    };
    for (int first = 0; first < count; ++first) {
        if (!pairs) {
            judge(quint32(1) << first);
            continue;
        }
        for (int second = first + 1; second < count; ++second)
            judge(quint32(1) << first | quint32(1) << second);
    }
    return best;
}

QString EnzymeChoice::enzymesText(quint32 enzymes)
{
    QStringList names;
    for (int e = 0; e < EnzymeComparison::enzymeCount(); ++e) {
        if (enzymes & quint32(1) << e)
            names << EnzymeComparison::enzymeName(e);
    }
    // "and", not "+": an enzyme's own name may hold a "+".
    return names.join(QStringLiteral(" and "));
}
