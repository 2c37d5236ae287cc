#include "PeptideTableModel.h"

#include "Enzyme.h"
#include "PeptideMass.h"
#include "SiteTableModel.h"

namespace {

constexpr int charges[] = {2, 3, 4};

} // namespace

PeptideTableModel::PeptideTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void PeptideTableModel::setTable(std::shared_ptr<const PeptideTable> table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int PeptideTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->rowCount();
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
        for (int charge : charges)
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
    const int row = index.row();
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
    case SortRole:
        switch (column) {
        case Site:
            // Rows come in site order: a row's place is its site's place.
            return row;
        case Missed:
            return r.missed;
        case Peptide: {
            // The letters in place: bytes compare fast, and the table outlives the sort.
            const QByteArrayView letters = table.peptide(row);
            return QByteArray::fromRawData(letters.data(), letters.size());
        }
        case Length:
            return table.length(row);
        case Sequons:
            return r.sequons;
        case Strains:
            return r.strains;
        case Mass:
            return table.hasMass(row) ? r.mass : -1.0;
        case Mz2:
        case Mz3:
        case Mz4:
            return table.hasMass(row) ? table.mz(row, column - Mz2 + 2) : -1.0;
        case Detectable:
            return table.detectable(row);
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

PeptideFilterModel::PeptideFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(PeptideTableModel::SortRole);
}

void PeptideFilterModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_upperText = text.toUtf8().toUpper();
    invalidateFilter();
}

void PeptideFilterModel::setDetectableOnly(bool only)
{
    if (only == m_detectableOnly)
        return;
    m_detectableOnly = only;
    invalidateFilter();
}

bool PeptideFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const PeptideTable *table = static_cast<const PeptideTableModel *>(sourceModel())->table().get();
    if (!table)
        return false;
    if (m_detectableOnly && !table->detectable(sourceRow))
        return false;
    return m_text.isEmpty() || table->peptide(sourceRow).toByteArray().toUpper().contains(m_upperText) ||
           table->label(sourceRow).contains(m_text, Qt::CaseInsensitive);
}
