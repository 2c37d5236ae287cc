/*
 * Shows a gain and loss table snapshot as a table model with a name column, four count columns and
 * four site-list columns. sort() and setFilterText() only record what is wanted and call
 * arrange(). The base class then arranges the rows off the GUI thread from wantedSort() and
 * wantedFilter(). data() maps each view row to a strain through sourceRow() and reads that
 * strain's counts and labels from the snapshot. writer() hands an export the snapshot together
 * with the rows to write.
 */
#include "GainLossModel.h"

#include <QIODevice>

namespace {

// The hit set gives the name as a string_view of UTF-8 bytes, so the conversion passes its size
// rather than relying on a terminating null.
QString nameOf(const HitSet &hits, int strain)
{
    const std::string_view name = hits.name(strain);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

} // namespace

GainLossModel::GainLossModel(QObject *parent) : ArrangedSnapshotModel(parent)
{
    // Counts are wanted most first; names and site lists from the top.
    const auto count = [](const char *header, const char *tip) {
        // The fourth field marks a number column, as in the peptide model. Counts open descending
        // and align as numbers, while names and site lists open ascending.
        return ColumnDescription{tr(header), tr(tip), Qt::DescendingOrder, true};
    };
    const auto text = [](const char *header, const char *tip) {
        return ColumnDescription{tr(header), tr(tip), Qt::AscendingOrder, false};
    };
    // The list must keep the order of the Column enum, because data(), change() and sortOf()
    // switch on those enum values.
    setColumns({
        text("Item", "The item as named in the file"),
        count("Gained", "Sites where the item has a sequon and the reference has none"),
        count("Lost", "Sites where the reference has a sequon and the item, covering the site, has none"),
        count("Not covered",
              "Sites where the reference has a sequon that the item's sequence does not reach"),
        count("Unknown", "Sites where the reference has a sequon and the item leaves it undecided: an X or B "
                         "where it would be"),
        text("Gained sites", "The sites gained, in the file's numbering"),
        text("Lost sites", "The sites lost, in the file's numbering"),
        text("Not covered sites", "The reference's sites the item does not cover, in the file's numbering"),
        text("Unknown sites", "The reference's sites the item leaves undecided, in the file's numbering"),
    });
}

SnapshotTableModel::Writer GainLossModel::writer(std::vector<int> rows) const
{
    const std::shared_ptr<const GainLossTable> table = snapshot();
    if (!table)
        return nullptr;
    // The lambda holds its own reference to the snapshot, so an export still writes this table
    // even if setTable() replaces the model's table meanwhile. It ignores its bool argument.
    return [table, rows = std::move(rows)](QIODevice &out, bool) { return table->write(out, &rows); };
}

void GainLossModel::sort(int column, Qt::SortOrder order)
{
    // Any column outside 0 to ColumnCount-1 is stored as -1, which sortOf() turns into a default
    // GainLossSort, meaning file order.
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = order;
    // A sort re-arranges even when column and order are unchanged. A filter does not.
    arrange();
}

void GainLossModel::setFilterText(const QString &text)
{
    // The same text would give the same rows, so this skips restarting an arrangement for nothing.
    if (text == m_filterText)
        return;
    m_filterText = text;
    arrange();
}

GainLossSort GainLossModel::sortOf(int column, Qt::SortOrder order)
{
    GainLossSort sort;
    sort.descending = order == Qt::DescendingOrder;
    // change() is filled in for every column. For LostSites the sort gets key Sites and change
    // Lost; for Item it gets key Name and change Gained.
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
        // Resetting the whole struct also drops the descending flag, so -1 sorts the same way
        // whichever order was asked for.
        sort = GainLossSort();
        break;
    }
    return sort;
}

GainLossTable::Change GainLossModel::change(int column)
{
    // A count column and its site-list column share one change. Item and any other column fall
    // back to Gained.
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

// This is the name followed by a line per change. A count of 1 reads "Lost 1 site: " plus the
// labels, and a count of 0 reads "Gained 0 sites" with no colon. It needs a snapshot; data() only
// calls it after isCell().
QString GainLossModel::rowTooltip(int strain) const
{
    const auto line = [this, strain](const char *what, GainLossTable::Change change) {
        const int count = snapshot()->count(strain, change);
        return QStringLiteral("\n%1 %2 %3%4")
            .arg(QLatin1String(what))
            .arg(count)
            .arg(QLatin1String(count == 1 ? "site" : "sites"))
            .arg(count > 0 ? QStringLiteral(": ") + snapshot()->labels(strain, change) : QString());
    };
    // Few strains leave a site undecided: the line shows only for those.
    return nameOf(snapshot()->hits(), strain) + line("Gained", GainLossTable::Gained) +
           line("Lost", GainLossTable::Lost) + line("Not covering", GainLossTable::NotCovered) +
           (snapshot()->count(strain, GainLossTable::Unknown) > 0 ? line("Undecided", GainLossTable::Unknown)
                                                                  : QString());
}

QVariant GainLossModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return QVariant();
    // This is the strain's index in the file, whatever sort or filter currently orders the view.
    const int strain = sourceRow(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Item:
            return nameOf(snapshot()->hits(), strain);
        case Gained:
        case Lost:
        case NotCovered:
        case Unknown:
            return snapshot()->count(strain, change(column));
        default:
            // Only the four site-list columns reach here. change() picks the list each one shows.
            return snapshot()->labels(strain, change(column));
        }
    case Qt::ToolTipRole:
        return rowTooltip(strain);
    case Qt::TextAlignmentRole:
        return alignment(column);
    default:
        break;
    }
    return QVariant();
}
