/*
 * Shows a PeptideTable snapshot as eleven columns, from the site through masses and m/z to
 * detectability. sort() records a column, and the text and detectable-only settings together form
 * a PeptideFilter. Each change calls arrange(), which the base class carries out off the GUI
 * thread from wantedSort() and wantedFilter(). data() formats each row for display,
 * glycanTooltip() adds the m/z of each glycan form, and writer() and writeShown() export rows in
 * their shown order.
 */
#include "PeptideTableModel.h"

#include "Enzyme.h"
#include "NumberText.h"
#include "PeptideMass.h"
#include "SiteTableModel.h"

#include <QIODevice>

PeptideTableModel::PeptideTableModel(QObject *parent) : ArrangedSnapshotModel(parent)
{
    // Numbers to the right, words to the left; strains are wanted most first.
    const auto column = [](const char *header, const char *tip, bool number) {
        // Every column built this way opens ascending; only Strains, written out in full below,
        // opens descending.
        return ColumnDescription{tr(header), tr(tip), Qt::AscendingOrder, number};
    };
    // The list must keep the order of the Column enum that data() and sortOf() switch on.
    setColumns({
        column("Site", "The site in the file's numbering", false),
        column("Missed", "Missed cleavages: cuts of the enzyme inside the peptide", true),
        column("Peptide", "The peptide around the site's sequon", false),
        column("Length", "Residues of the peptide", true),
        column("Sequons", "Sequons with their N inside the peptide", true),
        {tr("Strains"), tr("Strains that give this peptide at the site, of the strains that cover the site"),
         Qt::DescendingOrder, true},
        column("Mass", "Monoisotopic mass of the bare peptide, in daltons", true),
        column("m/z 2+", "(mass + 2 protons) / 2", true),
        column("m/z 3+", "(mass + 3 protons) / 3", true),
        column("m/z 4+", "(mass + 4 protons) / 4", true),
        column("Detectable", "5 to 40 residues, each with a mass", false),
    });
}

SnapshotTableModel::Writer PeptideTableModel::writer(std::vector<int> rows) const
{
    const std::shared_ptr<const PeptideTable> table = snapshot();
    if (!table)
        return nullptr;
    // The lambda keeps the snapshot alive and owns the row list, so a later setTable() does not
    // change what it writes.
    return [table, rows = std::move(rows)](QIODevice &out, bool) { return table->write(out, rows); };
}

void PeptideTableModel::sort(int column, Qt::SortOrder order)
{
    // No range check is made here: a column outside the enum reaches the default case of sortOf(),
    // which gives the table's order.
    m_sortColumn = column;
    m_sortOrder = order;
    arrange();
}

void PeptideTableModel::setFilterText(const QString &text)
{
    // Unchanged text or an unchanged detectable setting gives the same rows, so no new arrangement
    // is started.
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
    // Site keeps the default key but still carries the descending flag. The default case below
    // resets the whole struct and drops that flag.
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

bool PeptideTableModel::writeShown(QIODevice &out, bool glycopeptides) const
{
    // Returns false with no table, the same result as a failed device.
    if (!snapshot())
        return false;
    const PeptideTable &table = *snapshot();
    // Every row in the table's order: the table's own writer.
    if (inTableOrder())
        return glycopeptides ? table.writeGlycopeptides(out) : table.write(out);
    // Otherwise each shown row is mapped to its row in the table, so a filter leaving three rows
    // writes just those three, in the order they are shown.
    std::vector<int> shown(static_cast<size_t>(shownCount()));
    for (int row = 0; row < shownCount(); ++row)
        shown[size_t(row)] = sourceRow(row);
    return glycopeptides ? table.writeGlycopeptides(out, shown) : table.write(out, shown);
}

QString PeptideTableModel::requestText(const PeptideRequest &request)
{
    if (!request.enzyme)
        return QString();
    // A missed count of 0 gives "no missed cleavage", 1 gives "up to 1 missed cleavage", and 3
    // gives "up to 3 missed cleavages".
    const QString missed = request.missed == 0   ? tr("no missed cleavage")
                           : request.missed == 1 ? tr("up to 1 missed cleavage")
                                                 : tr("up to %1 missed cleavages").arg(request.missed);
    return request.enzyme->name + QStringLiteral(", ") + missed;
}

QString PeptideTableModel::glycanTooltip(int row) const
{
    const PeptideTable &table = *snapshot();
    QString text = tr("Site %1: %2").arg(table.label(row), QString::fromLatin1(table.peptide(row)));
    if (!table.hasMass(row))
        return text + tr("\nNo mass: a letter of the peptide has none.");
    text += tr("\nm/z at 2+ / 3+ / 4+ with the N carrying:");
    // The mass stays in the table's integer form until PeptideMass::mz() and massNumber() turn it
    // into text.
    const qint64 mass = table.row(row).mass;
    for (const PeptideMass::GlycanForm &form : PeptideMass::glycanForms()) {
        QStringList mzs;
        // The charges 2 to 4 match the Mz2 to Mz4 columns.
        for (int charge = 2; charge <= 4; ++charge)
            mzs << QString::fromLatin1(massNumber(PeptideMass::mz(mass + form.added, charge)));
        text += QStringLiteral("\n%1: %2").arg(form.name, mzs.join(QStringLiteral(" / ")));
    }
    return text;
}

QVariant PeptideTableModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return QVariant();
    const PeptideTable &table = *snapshot();
    // The table row behind this view row, after any sort and filter.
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
            // A peptide given by 7 of the 8 strains covering its site shows "7/8 (" followed by
            // shownPercent() of the covered percentage to one decimal and "%)".
            return QStringLiteral("%1/%2 (%3%)")
                .arg(r.strains)
                .arg(table.sites().row(r.siteRow).covered)
                .arg(QString::number(SiteTableModel::shownPercent(table.percentCovered(row)), 'f', 1));
        case Mass:
            return QString::fromLatin1(table.hasMass(row) ? massNumber(r.mass) : noNumber);
        case Mz2:
        case Mz3:
        case Mz4:
            // Mz2, Mz3 and Mz4 follow one another in the enum, so column - Mz2 + 2 gives charges
            // 2, 3 and 4.
            return QString::fromLatin1(table.hasMass(row) ? massNumber(table.mz(row, column - Mz2 + 2))
                                                          : noNumber);
        case Detectable:
            return table.detectable(row) ? tr("yes") : tr("no");
        }
        // Any column not listed gives an empty QVariant.
        break;
    case Qt::ToolTipRole:
        return glycanTooltip(row);
    case Qt::TextAlignmentRole:
        return alignment(column);
    default:
        break;
    }
    return QVariant();
}
