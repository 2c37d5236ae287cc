#pragma once

#include "PeptideTable.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QSortFilterProxyModel>

#include <memory>

// The rows of a peptide table for the Peptides window: strains as "count/N (xx.x%)"
// of the N strains covering the site, masses and m/z with four decimals ("NA"
// without a mass), the glycan forms' m/z as each row's tooltip. Until a table is
// set it has the columns and no rows.
class PeptideTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        Site,
        Missed,
        Peptide,
        Length,
        Sequons,
        Strains,
        Mass,
        Mz2,
        Mz3,
        Mz4,
        Detectable,
        ColumnCount
    };
    // The typed value that a column sorts by: the site (in site order, not by its
    // label), a count, a mass (-1 without one) or the peptide's letters.
    static constexpr int SortRole = Qt::UserRole;

    explicit PeptideTableModel(QObject *parent = nullptr);

    // Null empties the model.
    void setTable(std::shared_ptr<const PeptideTable> table);
    std::shared_ptr<const PeptideTable> table() const { return m_table; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The enzyme and missed cleavages of a request, as the views name them:
    // "trypsin, up to 1 missed cleavage"; empty without an enzyme.
    static QString requestText(const PeptideRequest &request);

private:
    QString glycanTooltip(int row) const;

    std::shared_ptr<const PeptideTable> m_table;
};

// Shows the peptide rows whose site label or peptide holds a text (ignoring case),
// and, when asked, only the detectable ones. The source is a PeptideTableModel.
class PeptideFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit PeptideFilterModel(QObject *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setDetectableOnly(bool only);
    bool detectableOnly() const { return m_detectableOnly; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_text;
    QByteArray m_upperText; // the text as UTF-8, ASCII letters in upper case
    bool m_detectableOnly = false;
};
