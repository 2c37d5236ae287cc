#include "GainLossModel.h"

#include <numeric>

namespace {

QString nameOf(const HitSet &hits, int strain)
{
    const std::string_view name = hits.name(strain);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace

GainLossModel::GainLossModel(QObject *parent) : QAbstractTableModel(parent) {}

GainLossModel::~GainLossModel()
{
    stopArranging();
}

void GainLossModel::setTable(std::shared_ptr<const GainLossTable> table)
{
    stopArranging();
    beginResetModel();
    m_table = std::move(table);
    m_sorted.reset();
    m_shown.clear();
    m_shownAs.reset();
    // File order is at hand, and sorted rows come to it in one step; filtered
    // ones would show items the filter leaves out.
    if (m_table && m_filterText.isEmpty()) {
        m_shown.resize(size_t(m_table->strainCount()));
        std::iota(m_shown.begin(), m_shown.end(), 0);
        m_shownAs = Arrangement{GainLossSort(), QString()};
    }
    endResetModel();
    arrange();
}

void GainLossModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = order;
    arrange();
}

void GainLossModel::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    arrange();
}

GainLossSort GainLossModel::sortOf(int column, Qt::SortOrder order)
{
    GainLossSort sort;
    sort.descending = order == Qt::DescendingOrder;
    sort.change = change(column);
    switch (column) {
    case Item:
        sort.key = GainLossSort::Name;
        break;
    case Gained:
    case Lost:
    case NotCovered:
    case Unknown:
        sort.key = GainLossSort::Count;
        break;
    case GainedSites:
    case LostSites:
    case NotCoveredSites:
    case UnknownSites:
        sort.key = GainLossSort::Sites;
        break;
    default:
        sort = GainLossSort();
        break;
    }
    return sort;
}

GainLossRowsJob *GainLossModel::arrangingJob() const
{
    return m_job;
}

bool GainLossModel::isSorting() const
{
    return m_job && m_job->sort() != (m_shownAs ? m_shownAs->sort : GainLossSort());
}

void GainLossModel::stopArranging()
{
    if (!m_job)
        return;
    disconnect(m_job, nullptr, this, nullptr);
    m_job->requestStop();
    m_job = nullptr;
}

void GainLossModel::arrange()
{
    stopArranging();
    if (!m_table)
        return;
    const Arrangement wanted{sortOf(m_sortColumn, m_sortOrder), m_filterText};
    if (m_shownAs && m_shownAs->sort == wanted.sort && m_shownAs->filter == wanted.filter) {
        emit rowsArranged();
        return;
    }
    if (wanted.sort.key == GainLossSort::FileOrder && wanted.filter.isEmpty()) {
        std::vector<int> shown(size_t(m_table->strainCount()));
        std::iota(shown.begin(), shown.end(), 0);
        showRows(std::move(shown), wanted);
        return;
    }
    // No parent: a job outlives a model deleted while it runs, and ends on its own
    // (deleting a running job would wait on the GUI thread).
    auto *job = new GainLossRowsJob(m_table, wanted.sort, wanted.filter,
                                    m_sorted && m_sortedBy == wanted.sort ? m_sorted : nullptr);
    m_job = job;
    connect(job, &Job::succeeded, this, [this, job] {
        m_job = nullptr;
        GainLossRows &rows = job->rows();
        if (rows.sorted) {
            m_sorted = std::move(rows.sorted);
            m_sortedBy = job->sort();
        }
        showRows(std::move(rows.shown), Arrangement{job->sort(), job->filter()});
    });
    // It never fails, and stops only when stopArranging() disconnected it.
    job->start();
    emit rowsArranging();
}

void GainLossModel::showRows(std::vector<int> shown, const Arrangement &arrangement)
{
    // Same rows in another order: the columns' layout stays.
    const bool sameRows = m_shownAs && m_shownAs->filter == arrangement.filter;
    const auto hint =
        sameRows ? QAbstractItemModel::VerticalSortHint : QAbstractItemModel::NoLayoutChangeHint;
    emit layoutAboutToBeChanged({}, hint);
    // Selection, current item and the like follow their strain, or go with it.
    const QModelIndexList before = persistentIndexList();
    if (!before.isEmpty()) {
        std::vector<int> rowOf(size_t(m_table->strainCount()), -1);
        for (size_t row = 0; row < shown.size(); ++row)
            rowOf[size_t(shown[row])] = int(row);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before) {
            const int row = rowOf[size_t(m_shown[size_t(index.row())])];
            after << (row < 0 ? QModelIndex() : createIndex(row, index.column()));
        }
        changePersistentIndexList(before, after);
    }
    m_shown = std::move(shown);
    m_shownAs = arrangement;
    emit layoutChanged({}, hint);
    emit rowsArranged();
}

int GainLossModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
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
    case Unknown:
    case UnknownSites:
        return GainLossTable::Unknown;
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
    // Few strains leave a site undecided: the line shows only for those.
    return nameOf(m_table->hits(), strain) + line("Gained", GainLossTable::Gained) +
           line("Lost", GainLossTable::Lost) + line("Not covering", GainLossTable::NotCovered) +
           (m_table->count(strain, GainLossTable::Unknown) > 0 ? line("Undecided", GainLossTable::Unknown)
                                                                : QString());
}

QVariant GainLossModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const int strain = m_shown[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Item:
            return nameOf(m_table->hits(), strain);
        case Gained:
        case Lost:
        case NotCovered:
        case Unknown:
            return m_table->count(strain, change(column));
        default:
            return m_table->labels(strain, change(column));
        }
    case Qt::ToolTipRole:
        return rowTooltip(strain);
    case Qt::TextAlignmentRole:
        if (isCount(column))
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
        static const char *const labels[] = {"Item",         "Gained",     "Lost",
                                             "Not covered",  "Unknown",    "Gained sites",
                                             "Lost sites",   "Not covered sites", "Unknown sites"};
        return tr(labels[section]);
    }
    if (role == Qt::ToolTipRole) {
        static const char *const tips[] = {
            "The item as named in the file",
            "Sites where the item has a sequon and the reference has none",
            "Sites where the reference has a sequon and the item, covering the site, has none",
            "Sites where the reference has a sequon that the item's sequence does not reach",
            "Sites where the reference has a sequon and the item leaves it undecided: an X or B where it "
            "would be",
            "The sites gained, in the file's numbering",
            "The sites lost, in the file's numbering",
            "The reference's sites the item does not cover, in the file's numbering",
            "The reference's sites the item leaves undecided, in the file's numbering",
        };
        return tr(tips[section]);
    }
    // Counts are wanted most first; names and site lists from the top.
    if (role == Qt::InitialSortOrderRole)
        return int(isCount(section) ? Qt::DescendingOrder : Qt::AscendingOrder);
    return QAbstractTableModel::headerData(section, orientation, role);
}
