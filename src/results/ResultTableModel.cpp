#include "ResultTableModel.h"

#include "TableLook.h"
#include "TableText.h"

#include <QTextDocument>

namespace {

// Entries beyond this many lines continue in a further column of the tooltip.
constexpr int tooltipLines = 27;
// A tooltip shows at most this many columns: a site that thousands of strains
// share would otherwise give a tooltip far wider than any screen, whose layout
// alone freezes the window for seconds.
constexpr int tooltipColumns = 6;

} // namespace

ResultTableModel::ResultTableModel(TableKind kind, QObject *parent)
    : QAbstractTableModel(parent), m_kind(kind)
{
}

void ResultTableModel::setTable(std::shared_ptr<const ResultTable> table)
{
    beginResetModel();
    m_table = std::move(table);
    if (m_table)
        m_numbering = m_table->hits().numbering();
    endResetModel();
}

void ResultTableModel::setNumbering(const SiteNumbering &numbering)
{
    m_numbering = numbering;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int ResultTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->rowCount();
}

int ResultTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_kind == TableKind::Detail ? 5 : 3;
}

QVariant ResultTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return TableText::cellText(*m_table, index.row(), index.column());
    case Qt::ToolTipRole:
        return tooltipDisplayText(
            tooltipText(TableText::annotation(*m_table, index.row(), tooltipLines * tooltipColumns),
                        m_table->entryCount(index.row())));
    default:
        return QVariant();
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QStringList labels = m_kind == TableKind::Detail ? detailHeaderLabels() : summaryHeaderLabels();
        return labels.value(section);
    }
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        const QString tip = headerToolTip(m_kind, section, m_numbering);
        return tip.isEmpty() ? QVariant() : QVariant(TableLook::toolTipLines(tip));
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString ResultTableModel::annotation(int row) const
{
    return m_table && row >= 0 && row < m_table->rowCount() ? TableText::annotation(*m_table, row)
                                                            : QString();
}

QString ResultTableModel::tooltipText(const QString &annotation, qsizetype total)
{
    const QStringList parts = annotation.split(QLatin1Char('\n'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (total < 0)
        total = parts.size() - 1;
    const int shown = qMin(int(parts.size()), tooltipLines * tooltipColumns);
    QStringList lines(qMin(shown, tooltipLines));
    for (int i = 0; i < shown; ++i)
        lines[i % tooltipLines] += parts.at(i);

    QString text;
    for (const QString &line : std::as_const(lines))
        text += line + QLatin1Char('\n');
    const qsizetype hidden = total - shown;
    if (hidden > 0)
        text += tr("... %L1 more; the saved table lists them all").arg(hidden) + QLatin1Char('\n');
    // Sequence names keep the ">" of their header: two blanks set them apart where
    // they share a line, and every line ends in two blanks.
    text.replace(QLatin1Char('>'), QStringLiteral("  >"));
    text.replace(QLatin1Char('\n'), QStringLiteral("  \n"));
    text += QStringLiteral("  SUM = %1").arg(total);
    return text;
}

QString ResultTableModel::tooltipDisplayText(const QString &text)
{
    // A tooltip that looks like markup would be shown as rich text: a name such as
    // "<b>strain" must show as written, so such a text is handed over escaped, in a
    // paragraph that keeps its blanks and lines.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

QStringList ResultTableModel::detailHeaderLabels()
{
    return {QStringLiteral("No. of N-linked\nglycosy-lation\n sites"),
            QStringLiteral("glycosy-lation\nsites"), QStringLiteral("residue"),
            QStringLiteral("percent(number)\nstrains with \nsequence conserved"),
            QStringLiteral("amino acid\nsequence")};
}

QStringList ResultTableModel::summaryHeaderLabels()
{
    return {QStringLiteral("No. of N-linked\nglycosy-lation\n sites"),
            QStringLiteral("glycosy-lation\nsites"),
            QStringLiteral("percent(number)\nstrains with \nsequence conserved")};
}

QString ResultTableModel::siteToolTip(const SiteNumbering &numbering)
{
    QString meaning;
    switch (numbering.mode()) {
    case SiteNumbering::Mode::Position:
        meaning = tr("the position of the sequon's N in each sequence, counted from 1");
        break;
    case SiteNumbering::Mode::Column:
        meaning = tr("the alignment column of the sequon's N, counted from 1");
        break;
    case SiteNumbering::Mode::Reference:
        meaning = tr("the number of the reference residue that the sequon's N lines up with; a letter "
                     "(158a, 158b, …) marks a place in an insertion after that residue");
        break;
    }
    return numbering.description() + QStringLiteral(": ") + meaning;
}

QString ResultTableModel::headerToolTip(TableKind kind, int column, const SiteNumbering &numbering)
{
    if (column == 0)
        return tr("The row's running number in this table, from 1");
    if (column == 1)
        return siteToolTip(numbering);
    if (kind == TableKind::Summary)
        return column == 2 ? tr("Percent (number) of strains whose sequon at this site lies in a tryptic "
                                "peptide with no other sequon, of all strains in the file. Click a row to "
                                "list those peptides.")
                           : QString();
    switch (column) {
    case 2:
        // Peptide ends count residues of the strain's own sequence; an aligned row
        // is scanned without its gaps.
        return tr("Where the sequon's tryptic peptide ends on either side: the positions of the cleavage "
                  "residues (K or R) before and after the sequon in the strain's sequence%1, counted "
                  "from 1")
            .arg(numbering.mode() == SiteNumbering::Mode::Position ? QString() : tr(" (gaps not counted)"));
    case 3:
        return tr("Percent (number) of strains whose sequon at this site lies in this tryptic peptide, "
                  "between these cleavage residues, of all strains in the file. Click a row to list the "
                  "strains.");
    case 4:
        return tr("The tryptic peptide that carries the sequon, with the cleavage residue before it and the "
                  "residue after it in brackets");
    default:
        return QString();
    }
}
