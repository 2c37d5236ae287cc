/*
 * Presents an EnzymeComparison snapshot as a table with a site column, a covering column and one
 * percent column per enzyme, and adds a proxy that hides sites below a minimum percent. The
 * constructor builds the column descriptions. data() answers the display, sort, colour, tooltip
 * and alignment roles from the comparison's site table. writer() captures the snapshot and the
 * chosen rows, so a later write uses them even after the model has moved on. The proxy sorts by
 * SortRole and asks BestEnzymes whether each source row is kept.
 */
#include "EnzymeComparisonModel.h"

#include "BestEnzymes.h"
#include "SiteTableModel.h"

#include <QIODevice>

#include <algorithm>

EnzymeComparisonModel::EnzymeComparisonModel(QObject *parent) : SnapshotModel(parent)
{
    std::vector<SnapshotTableModel::ColumnDescription> columns = {
        {tr("Site"), tr("The site in the file's numbering"), Qt::AscendingOrder, false},
        {tr("Covering"), tr("Strains whose sequence spans the site"), Qt::DescendingOrder, true},
    };
    // Enzyme columns follow in index order, so column FirstEnzyme + k shows enzyme k.
    for (int enzyme = 0; enzyme < EnzymeComparison::enzymeCount(); ++enzyme) {
        const QString name = EnzymeComparison::enzymeName(enzyme);
        columns.push_back({headerName(name),
                           tr("Covering strains in which %1 gives the site's sequon a detectable peptide: 5 "
                              "to 40 residues with a mass, no missed cleavage")
                               .arg(name),
                           Qt::DescendingOrder, true});
    }
    setColumns(std::move(columns));
}

SnapshotTableModel::Writer EnzymeComparisonModel::writer(std::vector<int> rows) const
{
    const std::shared_ptr<const EnzymeComparison> comparison = snapshot();
    // With no snapshot there is no writer to return.
    if (!comparison)
        return nullptr;
    return
        [comparison, rows = std::move(rows)](QIODevice &out, bool) { return comparison->write(out, &rows); };
}

QColor EnzymeComparisonModel::shade(double percent)
{
    // From a pale to a deep blue: the share reads as depth of colour.
    const double t = std::clamp(percent / 100, 0.0, 1.0);
    // The + 0.5 rounds to the nearest value: at 50 % the red channel is 247 + (8 − 247) × 0.5 +
    // 0.5 = 128, and the whole colour is (128, 150, 181).
    const auto mix = [t](int light, int dark) { return int(light + (dark - light) * t + 0.5); };
    return QColor(mix(247, 8), mix(251, 48), mix(255, 107));
}

QColor EnzymeComparisonModel::textOn(const QColor &background)
{
    // Relative luminance, as sRGB weighs the channels.
    const double luminance =
        0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    // The weights are applied directly to the channel values: (128, 150, 181) gives about 0.58, so
    // black text; the deep end (8, 48, 107) gives about 0.17, so white text.
    return luminance < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

QString EnzymeComparisonModel::headerName(const QString &name)
{
    // Nine columns side by side: a long name goes on two lines, broken after the
    // '-' or '+' nearest its middle.
    if (name.size() <= 9)
        return name;
    qsizetype split = -1;
    // The break character lies between index 3 and size − 4, so each line keeps at least three
    // other characters. In "trypsin-as-specified" (20 characters) the '-' at 10 is nearer the
    // middle than the one at 7. On a tie, the strict comparison keeps the earlier character.
    for (qsizetype i = 3; i + 3 < name.size(); ++i) {
        if ((name.at(i) == u'-' || name.at(i) == u'+') &&
            (split < 0 || qAbs(2 * i - name.size()) < qAbs(2 * split - name.size())))
            split = i;
    }
    // A long name with no '-' or '+' in that range stays on one line.
    return split < 0 ? name : name.left(split + 1) + QLatin1Char('\n') + name.mid(split + 1);
}

QVariant EnzymeComparisonModel::data(const QModelIndex &index, int role) const
{
    if (!isCell(index))
        return QVariant();
    const EnzymeComparison &comparison = *snapshot();
    const SiteTable &sites = comparison.sites();
    const int row = index.row();
    const int column = index.column();
    // Negative for the Site column (−2) and the Covering column (−1); that sign is what tells the
    // colour and tooltip roles apart.
    const int enzyme = column - FirstEnzyme;
    const int covered = sites.row(row).covered;
    switch (role) {
    case Qt::DisplayRole:
        if (column == Site)
            return sites.label(row);
        if (column == Covering)
            return covered;
        // The shown value goes through shownPercent with one decimal, while SortRole below returns
        // the raw percent, so sorting follows the unrounded value.
        return QStringLiteral("%1%").arg(
            QString::number(SiteTableModel::shownPercent(comparison.percent(row, enzyme)), 'f', 1));
    case SortRole:
        if (column == Site)
            return row;
        if (column == Covering)
            return covered;
        return comparison.percent(row, enzyme);
    case Qt::BackgroundRole:
        // Only enzyme cells are shaded; the other columns fall through to an empty QVariant.
        if (enzyme >= 0)
            return shade(comparison.percent(row, enzyme));
        break;
    case Qt::ForegroundRole:
        if (enzyme >= 0)
            return textOn(shade(comparison.percent(row, enzyme)));
        break;
    case Qt::ToolTipRole:
        if (enzyme < 0)
            return tr("Site %1: %2 of %3 strains cover it, %4 have a sequon there")
                .arg(sites.label(row))
                .arg(covered)
                .arg(sites.strainTotal())
                .arg(sites.row(row).sequons);
        return tr("Site %1, %2: a detectable peptide in %3 of %4 covering strains (%5%)")
            .arg(sites.label(row), EnzymeComparison::enzymeName(enzyme))
            .arg(comparison.reached(row, quint32(1) << enzyme))
            .arg(covered)
            .arg(percentNumber(comparison.percent(row, enzyme)));
    case Qt::TextAlignmentRole:
        return alignment(column);
    default:
        break;
    }
    return QVariant();
}

EnzymeFilterModel::EnzymeFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(EnzymeComparisonModel::SortRole);
}

void EnzymeFilterModel::setMinimumPercent(double percent)
{
    // An unchanged minimum skips refiltering.
    if (percent == m_minimum)
        return;
    m_minimum = percent;
    invalidateFilter();
}

std::vector<int> EnzymeFilterModel::shownRows() const
{
    std::vector<int> rows = rowsAsShown();
    // Sorting the source rows ascending turns the shown order into site order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<int> EnzymeFilterModel::rowsAsShown() const
{
    std::vector<int> rows;
    rows.reserve(size_t(rowCount()));
    for (int r = 0; r < rowCount(); ++r)
        rows.push_back(mapToSource(index(r, 0)).row());
    return rows;
}

bool EnzymeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    // The source is taken to be an EnzymeComparisonModel; with no comparison loaded, every row is
    // hidden.
    const EnzymeComparison *comparison =
        static_cast<const EnzymeComparisonModel *>(sourceModel())->comparison().get();
    return comparison && BestEnzymes::kept(*comparison, sourceRow, m_minimum);
}
