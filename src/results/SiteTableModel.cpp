/*
 * Shows a snapshot of a site table, one row per site. Count cells read as "count/strains
 * (percent%)", SortRole gives the raw numbers, and the tooltip spells the shares out. writer()
 * exports chosen rows as tab-separated text or CSV. SiteFilterModel sits on top: it sorts by
 * SortRole and keeps the rows whose sequon percent reaches a minimum and whose label or peptide
 * text holds the filter text.
 */
#include "SiteTableModel.h"

#include <QIODevice>

SiteTableModel::SiteTableModel(QObject *parent) : SnapshotModel(parent)
{
    // A site list reads from the top; counts are wanted most first.
    const auto count = [](const char *header, const char *tip) {
        return ColumnDescription{tr(header), tr(tip), Qt::DescendingOrder, true};
    };
    // data() reads columns by the enum values Site through Unknown, so this list keeps that order.
    setColumns({
        {tr("Site"), tr("The site in the file's numbering"), Qt::AscendingOrder, false},
        count("Sequons", "Strains with a sequon whose N is at the site, with or without a peptide"),
        count("Hits", "Strains with a hit at the site: a sequon with a cleavage residue on both sides"),
        count("Covered", "Strains whose sequence spans the site"),
        count("% of covering", "Strains with a sequon among those that cover the site"),
        count("Peptides", "Distinct peptides at the site"),
        count("Unknown", "Strains that span the site but leave its sequon undecided: an X or B where it "
                         "would be. They count neither as having the sequon nor as covering the site"),
    });
}

double SiteTableModel::shownPercent(double percent)
{
    // The :: reaches the free function of the same name, instead of this member calling itself.
    return ::shownPercent(percent);
}

QString SiteTableModel::countText(int count) const
{
    const int strains = table()->strainTotal();
    // No strains gives 0 instead of a division by zero. For example, 12 of 40 strains gives 30,
    // printed with one decimal after shownPercent().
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
    // Hits and coverage take their share of all strains here; the sequon lines use the table's own
    // percents.
    const auto share = [strains](int count) {
        return percentNumber(strains > 0 ? double(count) / double(strains) * 100 : 0);
    };
    // %2, %3 and %5 each occur more than once; the multi-argument arg() fills every occurrence of
    // a marker.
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
    if (!isCell(index))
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
    // Sorting gets numbers, not display text, so 9 sorts before 12 rather than after it as text
    // would; the site sorts by r.site, not by its label.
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
        return alignment(index.column());
    default:
        break;
    }
    return QVariant();
}

namespace {

void appendField(QByteArray &out, const QByteArray &field, bool csv)
{
    // Only CSV fields holding a comma, quote or line break are quoted, with inner quotes doubled:
    // a"b becomes "a""b". Tab output writes fields as they are.
    if (csv && (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))) {
        out += '"';
        out += QByteArray(field).replace("\"", "\"\"");
        out += '"';
    } else {
        out += field;
    }
}

} // namespace

SnapshotTableModel::Writer SiteTableModel::writer(std::vector<int> rows) const
{
    // The writer keeps its own share of this snapshot and the row list, so it writes the table it
    // was made for; without a snapshot there is no writer.
    const std::shared_ptr<const SiteListing> listing = snapshot();
    if (!listing)
        return nullptr;
    return [listing, rows = std::move(rows)](QIODevice &out, bool csv) {
        const QByteArray bytes = exportText(*listing->table, rows, csv);
        return out.write(bytes) == bytes.size();
    };
}

QByteArray SiteTableModel::exportText(const SiteTable &table, const std::vector<int> &rows, bool csv)
{
    const char separator = csv ? ',' : '\t';
    // For CSV the header's tabs become commas; its fields are not quoted.
    QByteArray out(SiteTable::header);
    if (csv)
        out.replace('\t', ',');
    // Rows come out in the order given, so the caller chooses both which rows are written and
    // their order.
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
    // An unchanged text returns early, sparing invalidateFilter()'s pass over every row. The
    // folded UTF-8 copy is what peptide text is matched against.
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
    // A minimum of 0 or less keeps every row. Otherwise the percent is compared after
    // shownPercent(), the same adjustment the displayed percents get.
    if (m_minimum > 0 && SiteTableModel::shownPercent(table.percentSequons(sourceRow)) < m_minimum)
        return false;
    // An empty text accepts every row that passed the minimum. The label is matched without case,
    // and the peptide text against the folded bytes.
    if (m_text.isEmpty() || table.label(sourceRow).contains(m_text, Qt::CaseInsensitive))
        return true;
    // Peptides end at line breaks: a text that holds none never matches across two.
    return !m_foldedText.contains('\n') && listing->rowPeptideText(sourceRow).contains(m_foldedText);
}
