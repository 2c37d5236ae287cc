#pragma once

#include "EnzymeComparison.h"
#include "SnapshotTableModel.h"

#include <QColor>
#include <QSortFilterProxyModel>

#include <memory>
#include <vector>

// The rows of an enzyme comparison for its window: per site, the covering strains
// and, per enzyme, the percent of them with a detectable peptide, its cell shaded
// from light (0 %) to dark (100 %). Its SortRole holds the site (in site order, not
// by its label), a count or a percent.
class EnzymeComparisonModel : public SnapshotModel<EnzymeComparison>
{
    Q_OBJECT

public:
    // One column per enzyme follows Covering, in the order of enzymes().
    enum Column { Site, Covering, FirstEnzyme };

    explicit EnzymeComparisonModel(QObject *parent = nullptr);

    std::shared_ptr<const EnzymeComparison> comparison() const { return snapshot(); }

    int snapshotRows() const override { return snapshot()->rowCount(); }
    // The sites given, as the comparison writes them (TSV alone).
    Writer writer(std::vector<int> rows) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The shade of a percent's cell, and a text colour readable on it.
    static QColor shade(double percent);
    static QColor textOn(const QColor &background);

    // An enzyme's name as a column's header: "trypsin-as-\nspecified".
    static QString headerName(const QString &name);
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
