#pragma once

#include "ProductJob.h"
#include "SiteListing.h"
#include "SnapshotTableModel.h"

#include <QByteArray>
#include <QSortFilterProxyModel>

#include <memory>
#include <vector>

// The rows of a site table for the Sites window: counts as "count/N (xx.x%)" of the
// N strains, the exact shares as each row's tooltip. Its SortRole holds the site (in
// site order, not by its label), a count or a percent.
class SiteTableModel : public SnapshotModel<SiteListing>
{
    Q_OBJECT

public:
    enum Column { Site, Sequons, Hits, Covered, OfCovering, Peptides, Unknown, ColumnCount };

    explicit SiteTableModel(QObject *parent = nullptr);

    std::shared_ptr<const SiteListing> listing() const { return snapshot(); }
    const SiteTable *table() const { return snapshot() ? snapshot()->table.get() : nullptr; }

    int snapshotRows() const override { return table()->rowCount(); }
    Writer writer(std::vector<int> rows) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // A percent as the cells show it: one decimal, rounded half away from zero. The
    // minimum-percent filter compares this value, so a row that shows 98.3% stays
    // at a minimum of 98.3.
    static double shownPercent(double percent);

    // The table's rows in the order given, with a header line, as the --sites table
    // has them: tab-separated, or comma-separated with fields quoted where needed.
    static QByteArray exportText(const SiteTable &table, const std::vector<int> &rows, bool csv);

private:
    QString countText(int count) const;
    QString rowTooltip(int row) const;
};

// Shows the sites whose label or one of whose peptides holds a text (ignoring
// case; in peptides, the case of ASCII letters) and whose share of strains with a
// sequon, as shown, reaches a minimum. The source is a SiteTableModel.
class SiteFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SiteFilterModel(QObject *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    // Percent of strains, 0 to 100.
    void setMinimumPercent(double percent);
    double minimumPercent() const { return m_minimum; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
    // The text as UTF-8 with its ASCII letters folded, as the listing keeps the
    // peptides.
    QByteArray m_foldedText;
    double m_minimum = 0;
};
