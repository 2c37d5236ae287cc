#include "GainLossModel.h"

#include <algorithm>

namespace {

QString nameOf(const HitSet &hits, int strain)
{
    const std::string_view name = hits.name(strain);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// ASCII letters ignoring case, ties by the bytes: stable and cheap on UTF-8.
bool nameLess(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const char x = foldAscii(a[i]);
        const char y = foldAscii(b[i]);
        if (x != y)
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace

GainLossModel::GainLossModel(QObject *parent) : QAbstractTableModel(parent) {}

void GainLossModel::setTable(std::shared_ptr<const GainLossTable> table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int GainLossModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->strainCount();
}

int GainLossModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

GainLossTable::Change GainLossModel::change(int column)
{
    switch (column) {
    case Lost:
    case LostSites:
        return GainLossTable::Lost;
    case NotCovered:
    case NotCoveredSites:
        return GainLossTable::NotCovered;
    default:
        return GainLossTable::Gained;
    }
}

QString GainLossModel::rowTooltip(int strain) const
{
    const auto line = [this, strain](const char *what, GainLossTable::Change change) {
        const int count = m_table->count(strain, change);
        return QStringLiteral("\n%1 %2 %3%4")
            .arg(QLatin1String(what))
            .arg(count)
            .arg(QLatin1String(count == 1 ? "site" : "sites"))
            .arg(count > 0 ? QStringLiteral(": ") + m_table->labels(strain, change) : QString());
    };
    return nameOf(m_table->hits(), strain) + line("Gained", GainLossTable::Gained) +
           line("Lost", GainLossTable::Lost) + line("Not covering", GainLossTable::NotCovered);
}

QVariant GainLossModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int strain = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Item:
            return nameOf(m_table->hits(), strain);
        case Gained:
        case Lost:
        case NotCovered:
            return m_table->count(strain, change(column));
        default:
            return m_table->labels(strain, change(column));
        }
    case Qt::ToolTipRole:
        return rowTooltip(strain);
    case Qt::TextAlignmentRole:
        if (column == Gained || column == Lost || column == NotCovered)
            return QVariant(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        break;
    default:
        break;
    }
    return QVariant();
}

QVariant GainLossModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        static const char *const labels[] = {
            "Item", "Gained", "Lost", "Not covered", "Gained sites", "Lost sites", "Not covered sites"};
        return tr(labels[section]);
    }
    if (role == Qt::ToolTipRole) {
        static const char *const tips[] = {
            "The item as named in the file",
            "Sites where the item has a sequon and the reference has none",
            "Sites where the reference has a sequon and the item, covering the site, has none",
            "Sites where the reference has a sequon that the item's sequence does not reach",
            "The sites gained, in the file's numbering",
            "The sites lost, in the file's numbering",
            "The reference's sites the item does not cover, in the file's numbering",
        };
        return tr(tips[section]);
    }
    // Counts are wanted most first; names and site lists from the top.
    if (role == Qt::InitialSortOrderRole)
        return int(section == Gained || section == Lost || section == NotCovered ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder);
    return QAbstractTableModel::headerData(section, orientation, role);
}

GainLossFilterModel::GainLossFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}

const GainLossTable *GainLossFilterModel::table() const
{
    const auto *model = qobject_cast<const GainLossModel *>(sourceModel());
    return model ? model->table().get() : nullptr;
}

void GainLossFilterModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidateRowsFilter();
}

bool GainLossFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const GainLossTable *gainLoss = table();
    return m_text.isEmpty() || !gainLoss ||
           nameOf(gainLoss->hits(), sourceRow).contains(m_text, Qt::CaseInsensitive);
}

bool GainLossFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const GainLossTable *gainLoss = table();
    if (!gainLoss)
        return QSortFilterProxyModel::lessThan(left, right);
    const int a = left.row();
    const int b = right.row();
    switch (left.column()) {
    case GainLossModel::Item:
        return nameLess(gainLoss->hits().name(a), gainLoss->hits().name(b));
    case GainLossModel::Gained:
    case GainLossModel::Lost:
    case GainLossModel::NotCovered: {
        const GainLossTable::Change change = GainLossModel::change(left.column());
        return gainLoss->count(a, change) < gainLoss->count(b, change);
    }
    default: {
        // Site by site: "63,158" before "158", and "9a" between "9" and "10".
        const GainLossTable::Change change = GainLossModel::change(left.column());
        const GainLossTable::Sites x = gainLoss->sites(a, change);
        const GainLossTable::Sites y = gainLoss->sites(b, change);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    }
    }
}
