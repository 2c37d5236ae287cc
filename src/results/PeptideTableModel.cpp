#include "PeptideTableModel.h"

#include "Enzyme.h"
#include "PeptideMass.h"
#include "SiteTableModel.h"

#include <QIODevice>


PeptideTableModel::PeptideTableModel(QObject *parent) : ArrangedRowsModel(parent) {}

void PeptideTableModel::setTable(std::shared_ptr<const PeptideTable> table)
{
    stopArranging();
    beginResetModel();
    m_table = std::move(table);
    m_sorted.reset();
    m_shownAs.reset();
    // The table's order is at hand, and sorted rows come to it in one step;
    // filtered ones would show rows the filter leaves out.
    if (m_table && m_filter.isEmpty()) {
        resetToTableOrder(m_table->rowCount());
        m_shownAs = Arrangement{PeptideSort(), PeptideFilter()};
    } else {
        resetRows({});
    }
    endResetModel();
    arrange();
}

void PeptideTableModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    arrange();
}

void PeptideTableModel::setFilterText(const QString &text)
{
    if (text == m_filter.text)
        return;
    m_filter.text = text;
    arrange();
}

void PeptideTableModel::setDetectableOnly(bool only)
{
    if (only == m_filter.detectableOnly)
        return;
    m_filter.detectableOnly = only;
    arrange();
}

PeptideSort PeptideTableModel::sortOf(int column, Qt::SortOrder order)
{
    PeptideSort sort;
    sort.descending = order == Qt::DescendingOrder;
    switch (column) {
    case Site:
        // The table's order: by site, then missed cleavages and peptide.
        break;
    case Missed:
        sort.key = PeptideSort::Missed;
        break;
    case Peptide:
        sort.key = PeptideSort::Peptide;
        break;
    case Length:
        sort.key = PeptideSort::Length;
        break;
    case Sequons:
        sort.key = PeptideSort::Sequons;
        break;
    case Strains:
        sort.key = PeptideSort::Strains;
        break;
    case Mass:
    case Mz2:
    case Mz3:
    case Mz4:
        // An m/z grows with the mass.
        sort.key = PeptideSort::Mass;
        break;
    case Detectable:
        sort.key = PeptideSort::Detectable;
        break;
    default:
        // No column: the table's order.
        sort = PeptideSort();
        break;
    }
    return sort;
}

PeptideRowsJob *PeptideTableModel::arrangingJob() const
{
    return static_cast<PeptideRowsJob *>(ArrangedRowsModel::arrangingJob());
}

bool PeptideTableModel::isSorting() const
{
    const PeptideRowsJob *job = arrangingJob();
    return job && job->sort() != (m_shownAs ? m_shownAs->sort : PeptideSort());
}

void PeptideTableModel::arrange()
{
    stopArranging();
    if (!m_table)
        return;
    const Arrangement wanted{sortOf(m_sortColumn, m_sortOrder), m_filter};
    if (m_shownAs && m_shownAs->sort == wanted.sort && m_shownAs->filter == wanted.filter) {
        emit rowsArranged();
        return;
    }
    const bool sameRows = m_shownAs && m_shownAs->filter == wanted.filter;
    if (wanted.sort == PeptideSort() && wanted.filter.isEmpty()) {
        m_shownAs = wanted;
        showTableOrder(m_table->rowCount(), sameRows);
        return;
    }
    const std::shared_ptr<const std::vector<int>> sorted =
        m_sorted && m_sortedBy == wanted.sort ? m_sorted : nullptr;
    startArranging<PeptideRowsJob>(new PeptideRowsJob(m_table, wanted.sort, wanted.filter, sorted),
                                   [this](PeptideRowsJob *job) {
                                       PeptideRows &rows = job->rows();
                                       m_sorted = std::move(rows.sorted);
                                       m_sortedBy = job->sort();
                                       const bool sameRows = m_shownAs && m_shownAs->filter == job->filter();
                                       m_shownAs = Arrangement{job->sort(), job->filter()};
                                       showRows(std::move(rows.shown), sameRows, m_table->rowCount());
                                   });
}

bool PeptideTableModel::writeShown(QIODevice &out, bool glycopeptides) const
{
    if (!m_table)
        return false;
    const PeptideTable &table = *m_table;
    // Every row in the table's order: the table's own writer.
    if (inTableOrder())
        return glycopeptides ? table.writeGlycopeptides(out) : table.write(out);
    std::vector<int> shown(static_cast<size_t>(shownCount()));
    for (int row = 0; row < shownCount(); ++row)
        shown[size_t(row)] = sourceRow(row);
    return glycopeptides ? table.writeGlycopeptides(out, shown) : table.write(out, shown);
}

int PeptideTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PeptideTableModel::requestText(const PeptideRequest &request)
{
    if (!request.enzyme)
        return QString();
    const QString missed = request.missed == 0   ? tr("no missed cleavage")
                           : request.missed == 1 ? tr("up to 1 missed cleavage")
                                                 : tr("up to %1 missed cleavages").arg(request.missed);
    return request.enzyme->name + QStringLiteral(", ") + missed;
}

QString PeptideTableModel::glycanTooltip(int row) const
{
    const PeptideTable &table = *m_table;
    QString text = tr("Site %1: %2").arg(table.label(row), QString::fromLatin1(table.peptide(row)));
    if (!table.hasMass(row))
        return text + tr("\nNo mass: a letter of the peptide has none.");
    text += tr("\nm/z at 2+ / 3+ / 4+ with the N carrying:");
    const double mass = table.row(row).mass;
    for (const PeptideMass::GlycanForm &form : PeptideMass::glycanForms()) {
        QStringList mzs;
        for (int charge = 2; charge <= 4; ++charge)
            mzs << QString::fromLatin1(massNumber(PeptideMass::mz(mass + form.added, charge)));
        text += QStringLiteral("\n%1: %2").arg(form.name, mzs.join(QStringLiteral(" / ")));
    }
    return text;
}

QVariant PeptideTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const PeptideTable &table = *m_table;
    const int row = sourceRow(index.row());
    const PeptideTable::Row &r = table.row(row);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Site:
            return table.label(row);
        case Missed:
            return r.missed;
        case Peptide:
            return QString::fromLatin1(table.peptide(row));
        case Length:
            return table.length(row);
        case Sequons:
            return r.sequons;
        case Strains:
            return QStringLiteral("%1/%2 (%3%)")
                .arg(r.strains)
                .arg(table.sites().row(r.siteRow).covered)
                .arg(QString::number(SiteTableModel::shownPercent(table.percentCovered(row)), 'f', 1));
        case Mass:
            return QString::fromLatin1(massNumber(r.mass));
        case Mz2:
        case Mz3:
        case Mz4:
            return QString::fromLatin1(
                massNumber(table.hasMass(row) ? table.mz(row, column - Mz2 + 2) : r.mass));
        case Detectable:
            return table.detectable(row) ? tr("yes") : tr("no");
        }
        break;
    case Qt::ToolTipRole:
        return glycanTooltip(row);
    case Qt::TextAlignmentRole:
        // Numbers to the right, words to the left.
        return column == Site || column == Peptide || column == Detectable
                   ? QVariant()
                   : QVariant(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    default:
        break;
    }
    return QVariant();
}

QVariant PeptideTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        static const char *const labels[] = {"Site", "Missed", "Peptide", "Length", "Sequons",   "Strains",
                                             "Mass", "m/z 2+", "m/z 3+",  "m/z 4+", "Detectable"};
        return tr(labels[section]);
    }
    if (role == Qt::ToolTipRole) {
        static const char *const tips[] = {
            "The site in the file's numbering",
            "Missed cleavages: cuts of the enzyme inside the peptide",
            "The peptide around the site's sequon",
            "Residues of the peptide",
            "Sequons with their N inside the peptide",
            "Strains that give this peptide at the site, of the strains that cover the site",
            "Monoisotopic mass of the bare peptide, in daltons",
            "(mass + 2 protons) / 2",
            "(mass + 3 protons) / 3",
            "(mass + 4 protons) / 4",
            "5 to 40 residues, each with a mass",
        };
        return tr(tips[section]);
    }
    if (role == Qt::InitialSortOrderRole)
        return int(section == Strains ? Qt::DescendingOrder : Qt::AscendingOrder);
    return QAbstractTableModel::headerData(section, orientation, role);
}
