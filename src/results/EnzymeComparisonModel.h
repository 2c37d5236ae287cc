#pragma once

#include "EnzymeComparison.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QSortFilterProxyModel>

#include <memory>
#include <vector>

// An enzyme, or set of enzymes, judged on some sites: at how many a detectable
// peptide comes from it in at least a share of the covering strains, and its mean
// percent over those sites.
struct EnzymeChoice
{
    quint32 enzymes = 0; // a bit per enzyme of enzymes(); 0 when there was none to judge
    int reached = 0;
    double meanPercent = 0;
};

// The rows of an enzyme comparison for its window: per site, the covering strains
// and, per enzyme, the percent of them with a detectable peptide, its cell shaded
// from light (0 %) to dark (100 %). Until a comparison is set it has the columns and
// no rows.
class EnzymeComparisonModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // One column per enzyme follows Covering, in the order of enzymes().
    enum Column { Site, Covering, FirstEnzyme };
    // The typed value that a column sorts by: the site (in site order, not by its
    // label), a count or a percent.
    static constexpr int SortRole = Qt::UserRole;

    explicit EnzymeComparisonModel(QObject *parent = nullptr);

    // Null empties the model.
    void setComparison(std::shared_ptr<const EnzymeComparison> comparison);
    std::shared_ptr<const EnzymeComparison> comparison() const { return m_comparison; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The shade of a percent's cell, and a text colour readable on it.
    static QColor shade(double percent);
    static QColor textOn(const QColor &background);

    // The best single enzyme (pairs false) or pair of enzymes among the rows: the
    // most rows where its percent, as the cells show it, is at least share; ties go
    // to the higher mean percent, then to the enzymes first in enzymes().
    static EnzymeChoice best(const EnzymeComparison &comparison, const std::vector<int> &rows, double share,
                             bool pairs);
    // Whether the enzymes' percent at the row, as shown, is at least share.
    static bool reaches(const EnzymeComparison &comparison, int row, quint32 enzymes, double share);
    // An enzyme's name as a column's header: "trypsin-as-\nspecified".
    static QString headerName(const QString &name);
    // "trypsin", "trypsin and glu-c".
    static QString enzymesText(quint32 enzymes);

private:
    std::shared_ptr<const EnzymeComparison> m_comparison;
};

// Shows the sites where the share of strains with a sequon, as shown, reaches a
// minimum. The source is an EnzymeComparisonModel.
class EnzymeFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit EnzymeFilterModel(QObject *parent = nullptr);

    // Percent of strains, 0 to 100.
    void setMinimumPercent(double percent);
    double minimumPercent() const { return m_minimum; }

    // The source rows shown, in site order.
    std::vector<int> shownRows() const;
    // The same in the order shown.
    std::vector<int> rowsAsShown() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    double m_minimum = 0;
};
