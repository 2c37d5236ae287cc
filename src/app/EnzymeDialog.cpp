/*
 * Asks for one enzyme of enzymes() and a missed-cleavage count, and returns both as a copy of the
 * request it was opened with. The constructor lists the enzymes in their array order and selects
 * the current one. request() reads the list and spin box only when it is called, so it returns
 * what the dialog shows at that moment.
 */
#include "EnzymeDialog.h"

#include "Enzyme.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

enum Column { NameColumn, CutsColumn };

// "K", "K or R", "F, W or Y".
QString letterList(const QByteArray &letters)
{
    QStringList names;
    for (char letter : letters)
        names << QString(QLatin1Char(letter));
    // Zero or one letter needs no joining word, so "K" stays "K" and an empty array gives an empty
    // string.
    if (names.size() < 2)
        return names.join(QString());
    // For "FWY", Y is taken off, the rest join as "F, W", and " or Y" is added.
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

} // namespace

QString EnzymeDialog::cutsText(const Enzyme &enzyme)
{
    QStringList parts;
    if (!enzyme.cutsAfter.isEmpty())
        parts << QStringLiteral("after %1").arg(letterList(enzyme.cutsAfter));
    if (!enzyme.cutsBefore.isEmpty())
        parts << QStringLiteral("before %1").arg(letterList(enzyme.cutsBefore));
    QString text = parts.join(QStringLiteral(" and "));
    // The proline phrase is added only for notBeforeProline or when there are after-letters, so an
    // enzyme that cuts only before letters gets none.
    if (enzyme.notBeforeProline)
        text += QStringLiteral(", not before P");
    else if (!enzyme.cutsAfter.isEmpty())
        text += QStringLiteral(", also before P");
    if (enzyme.asSpecified)
        text += QStringLiteral("; the peptides of the hit tables");
    return text;
}

EnzymeDialog::EnzymeDialog(const PeptideRequest &current, QWidget *parent)
    : QDialog(parent), m_current(current)
{
    setWindowTitle(QStringLiteral("Enzyme"));

    m_enzymes = new QTreeWidget(this);
    m_enzymes->setObjectName(QStringLiteral("treeWidget_enzymes"));
    m_enzymes->setHeaderLabels({QStringLiteral("Enzyme"), QStringLiteral("Cuts")});
    m_enzymes->setRootIsDecorated(false);
    m_enzymes->setUniformRowHeights(true);
    m_enzymes->setSelectionMode(QAbstractItemView::SingleSelection);
    // The match is by address, so only an element of enzymes() itself is selected; a null enzyme
    // stands for the default.
    const Enzyme *chosen = current.enzyme ? current.enzyme : &defaultEnzyme();
    for (const Enzyme &enzyme : enzymes()) {
        auto *item = new QTreeWidgetItem(m_enzymes, {enzyme.name, cutsText(enzyme)});
        if (&enzyme == chosen)
            m_enzymes->setCurrentItem(item);
    }
    m_enzymes->resizeColumnToContents(NameColumn);
    m_enzymes->resizeColumnToContents(CutsColumn);
    m_enzymes->setMinimumWidth(m_enzymes->columnWidth(NameColumn) + m_enzymes->columnWidth(CutsColumn) + 24);
    m_enzymes->setMinimumHeight(m_enzymes->sizeHintForRow(0) * int(enzymes().size() + 2));

    m_missed = new QSpinBox(this);
    m_missed->setObjectName(QStringLiteral("spinBox_missed"));
    m_missed->setRange(0, 2);
    // A request outside 0 to 2 starts at the nearest limit: 5 shows as 2, -1 as 0.
    m_missed->setValue(qBound(0, current.missed, 2));
    m_missed->setToolTip(QStringLiteral("How many cuts of the enzyme a peptide may span"));
    auto *missedLabel = new QLabel(QStringLiteral("&Missed cleavages"), this);
    missedLabel->setBuddy(m_missed);
    auto *note = new QLabel(QStringLiteral("The file is read again. The enzyme comparison counts every "
                                           "enzyme's peptide with no missed cleavage."),
                            this);
    note->setWordWrap(true);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click takes the enzyme as it is.
    connect(m_enzymes, &QTreeWidget::itemActivated, this, &QDialog::accept);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_enzymes, 0, 0, 1, 2);
    grid->addWidget(missedLabel, 1, 0);
    grid->addWidget(m_missed, 1, 1, Qt::AlignLeft);
    grid->addWidget(note, 2, 0, 1, 2);
    grid->addWidget(m_buttons, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

PeptideRequest EnzymeDialog::request() const
{
    PeptideRequest request = m_current;
    const QTreeWidgetItem *item = m_enzymes->currentItem();
    // The enzyme is looked up again by its name text; with no current row, the request keeps the
    // enzyme it came with, null included.
    request.enzyme = item ? enzymeNamed(item->text(NameColumn)) : m_current.enzyme;
    request.missed = m_missed->value();
    return request;
}

bool EnzymeDialog::chooseEnzyme(const QString &name)
{
    const Enzyme *enzyme = enzymeNamed(name);
    if (!enzyme)
        return false;
    // Rows were added in the order of enzymes(), so the found enzyme's offset in that array is its
    // row.
    m_enzymes->setCurrentItem(m_enzymes->topLevelItem(int(enzyme - enzymes().data())));
    return true;
}

void EnzymeDialog::setMissedCleavages(int missed)
{
    // The spin box clamps the value to its 0 to 2 range, so out-of-range numbers land on the
    // nearest limit.
    m_missed->setValue(missed);
}
