#include "SiteTableModel.h"

SiteTableModel::SiteTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void SiteTableModel::setListing(std::shared_ptr<const SiteListing> listing)
{
    beginResetModel();
    m_listing = std::move(listing);
    endResetModel();
}

int SiteTableModel::rowCount(const QModelIndex &parent) const
{
    const SiteTable *sites = table();
    return parent.isValid() || !sites ? 0 : sites->rowCount();
}

int SiteTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

double SiteTableModel::shownPercent(double percent)
{
    return ::shownPercent(percent);
}

QString SiteTableModel::countText(int count) const
{
    const int strains = table()->strainTotal();
    const double percent = strains > 0 ? double(count) / double(strains) * 100 : 0;
    return QStringLiteral("%1/%2 (%3%)")
        .arg(count)
        .arg(strains)
        .arg(QString::number(shownPercent(percent), 'f', 1));
}

QString SiteTableModel::rowTooltip(int row) const
{
    const SiteTable &sites = *table();
    const SiteTable::Row &r = sites.row(row);
    const int strains = sites.strainTotal();
    const auto share = [strains](int count) {
        return percentNumber(strains > 0 ? double(count) / double(strains) * 100 : 0);
    };
    const QString tip = tr("Site %1\n"
                           "Sequons in %2 of %3 strains: %4%\n"
                           "Sequons in %2 of %5 covering strains: %6%\n"
                           "Hits in %7 of %3 strains: %8%\n"
                           "Covered by %5 of %3 strains: %9%")
                            .arg(sites.label(row), QString::number(r.sequons), QString::number(strains),
                                 percentNumber(sites.percentSequons(row)), QString::number(r.covered),
                                 percentNumber(sites.percentCovered(row)), QString::number(r.hits),
                                 share(r.hits), share(r.covered));
    // Few sites have strains that leave them undecided: the line shows only for those.
    if (r.unknown == 0)
        return tip;
    return tip +
           tr("\nUndecided (an X or B where the sequon would be) in %1 strains, not counted as covering")
               .arg(r.unknown);
}

QVariant SiteTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const SiteTable &sites = *table();
    const int row = index.row();
    const SiteTable::Row &r = sites.row(row);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Site:
            return sites.label(row);
        case Sequons:
            return countText(r.sequons);
        case Hits:
            return countText(r.hits);
        case Covered:
            return countText(r.covered);
        case OfCovering:
            return QStringLiteral("%1%").arg(
                QString::number(shownPercent(sites.percentCovered(row)), 'f', 1));
        case Peptides:
            return QString::number(r.peptides);
        case Unknown:
            return QString::number(r.unknown);
        }
        break;
    case SortRole:
        switch (index.column()) {
        case Site:
            return r.site;
        case Sequons:
            return r.sequons;
        case Hits:
            return r.hits;
        case Covered:
            return r.covered;
        case OfCovering:
            return sites.percentCovered(row);
        case Peptides:
            return r.peptides;
        case Unknown:
            return r.unknown;
        }
        break;
    case Qt::ToolTipRole:
        return rowTooltip(row);
    case Qt::TextAlignmentRole:
        return index.column() == Site ? QVariant()
                                      : QVariant(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default:
        break;
    }
    return QVariant();
}

QVariant SiteTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        static const char *const labels[] = {"Site",          "Sequons",  "Hits",   "Covered",
                                             "% of covering", "Peptides", "Unknown"};
        return tr(labels[section]);
    }
    if (role == Qt::ToolTipRole) {
        static const char *const tips[] = {
            "The site in the file's numbering",
            "Strains with a sequon whose N is at the site, with or without a peptide",
            "Strains with a hit at the site: a sequon with a cleavage residue on both sides",
            "Strains whose sequence spans the site",
            "Strains with a sequon among those that cover the site",
            "Distinct peptides at the site",
            "Strains that span the site but leave its sequon undecided: an X or B where it would be. "
            "They count neither as having the sequon nor as covering the site",
        };
        return tr(tips[section]);
    }
    // A site list reads from the top; counts are wanted most first.
    if (role == Qt::InitialSortOrderRole)
        return int(section == Site ? Qt::AscendingOrder : Qt::DescendingOrder);
    return QAbstractTableModel::headerData(section, orientation, role);
}

namespace {

void appendField(QByteArray &out, const QByteArray &field, bool csv)
{
    if (csv && (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))) {
        out += '"';
        out += QByteArray(field).replace("\"", "\"\"");
        out += '"';
    } else {
        out += field;
    }
}

} // namespace

QByteArray SiteTableModel::exportText(const SiteTable &table, const std::vector<int> &rows, bool csv)
{
    const char separator = csv ? ',' : '\t';
    QByteArray out(SiteTable::header);
    if (csv)
        out.replace('\t', ',');
    for (int row : rows) {
        bool first = true;
        for (const QByteArray &field : table.fields(row)) {
            if (!first)
                out += separator;
            first = false;
            appendField(out, field, csv);
        }
        out += '\n';
    }
    return out;
}

SiteFilterModel::SiteFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(SiteTableModel::SortRole);
}

void SiteFilterModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_foldedText = text.toUtf8();
    foldAsciiCase(m_foldedText);
    invalidateFilter();
}

void SiteFilterModel::setMinimumPercent(double percent)
{
    if (percent == m_minimum)
        return;
    m_minimum = percent;
    invalidateFilter();
}

bool SiteFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *model = static_cast<const SiteTableModel *>(sourceModel());
    const SiteListing *listing = model->listing().get();
    if (!listing)
        return false;
    const SiteTable &table = *listing->table;
    if (m_minimum > 0 && SiteTableModel::shownPercent(table.percentSequons(sourceRow)) < m_minimum)
        return false;
    if (m_text.isEmpty() || table.label(sourceRow).contains(m_text, Qt::CaseInsensitive))
        return true;
    // Peptides end at line breaks: a text that holds none never matches across two.
    return !m_foldedText.contains('\n') && listing->rowPeptideText(sourceRow).contains(m_foldedText);
}
