#pragma once

#include "GainLossTable.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QSortFilterProxyModel>

#include <memory>

// A row per strain of a gain and loss table, in file order: its name, how many
// sites it gained, lost and does not cover against the reference, and those sites'
// labels. Until a table is set it has the columns and no rows.
class GainLossModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Item, Gained, Lost, NotCovered, GainedSites, LostSites, NotCoveredSites, ColumnCount };

    explicit GainLossModel(QObject *parent = nullptr);

    // Null empties the model.
    void setTable(std::shared_ptr<const GainLossTable> table);
    std::shared_ptr<const GainLossTable> table() const { return m_table; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The change a count or site-list column shows.
    static GainLossTable::Change change(int column);

private:
    QString rowTooltip(int strain) const;

    std::shared_ptr<const GainLossTable> m_table;
};

// Sorts the rows of a GainLossModel straight from its table (a hundred thousand
// strains sort in a blink where cell texts would take seconds): counts as numbers,
// site lists site by site in the numbering's order, names by their text. Shows the
// items whose name holds a text, ignoring case.
class GainLossFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit GainLossFilterModel(QObject *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    const GainLossTable *table() const;

    QString m_text;
};
