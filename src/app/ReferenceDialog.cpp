#include "ReferenceDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

ReferenceDialog::ReferenceDialog(const QString &itemName, const NumberingRequest &current, QWidget *parent)
    : QDialog(parent), m_current(current), m_itemName(itemName)
{
    setWindowTitle(QStringLiteral("Number Sites on a Reference"));

    m_item = new QRadioButton(QStringLiteral("The chosen item"), this);
    m_item->setObjectName(QStringLiteral("radioButton_item"));
    m_itemLabel = new QLabel(itemName.isEmpty() ? QStringLiteral("(no file open)") : itemName, this);
    m_itemLabel->setObjectName(QStringLiteral("label_item"));
    m_itemLabel->setTextFormat(Qt::PlainText);
    m_file = new QRadioButton(QStringLiteral("A FASTA file"), this);
    m_file->setObjectName(QStringLiteral("radioButton_file"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("lineEdit_file"));
    m_path->setMinimumWidth(280);
    m_browse = new QPushButton(QStringLiteral("Browse…"), this);
    m_browse->setObjectName(QStringLiteral("pushButton_browse"));
    m_none = new QRadioButton(QStringLiteral("No reference"), this);
    m_none->setObjectName(QStringLiteral("radioButton_none"));
    auto *choices = new QButtonGroup(this);
    for (QRadioButton *choice : {m_item, m_file, m_none})
        choices->addButton(choice);

    m_start = new QSpinBox(this);
    m_start->setObjectName(QStringLiteral("spinBox_start"));
    m_start->setRange(1, 100000);
    auto *startLabel = new QLabel(QStringLiteral("Numbering starts at residue"), this);
    startLabel->setBuddy(m_start);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_item, 0, 0);
    grid->addWidget(m_itemLabel, 0, 1, 1, 2);
    grid->addWidget(m_file, 1, 0);
    grid->addWidget(m_path, 1, 1);
    grid->addWidget(m_browse, 1, 2);
    grid->addWidget(startLabel, 2, 0);
    grid->addWidget(m_start, 2, 1, Qt::AlignLeft);
    grid->addWidget(m_none, 3, 0, 1, 3);
    grid->addWidget(m_buttons, 4, 0, 1, 3);

    // The reference in use is offered again; without one, the item on display.
    m_item->setEnabled(!itemName.isEmpty());
    if (!current.reference.isEmpty()) {
        if (current.reference == itemName) {
            m_item->setChecked(true);
        } else {
            m_file->setChecked(true);
            m_path->setText(current.reference);
        }
        m_start->setValue(current.numberingStart);
    } else if (!itemName.isEmpty()) {
        m_item->setChecked(true);
    } else {
        m_file->setChecked(true);
    }

    connect(m_browse, &QPushButton::clicked, this, &ReferenceDialog::browse);
    connect(choices, &QButtonGroup::buttonToggled, this, &ReferenceDialog::updateState);
    connect(m_path, &QLineEdit::textChanged, this, &ReferenceDialog::updateState);
    // Typing a path means the file.
    connect(m_path, &QLineEdit::textEdited, this, [this] { m_file->setChecked(true); });
    updateState();
}

NumberingRequest ReferenceDialog::request() const
{
    NumberingRequest request;
    request.aligned = m_current.aligned;
    if (m_none->isChecked())
        return request;
    request.reference = m_item->isChecked() ? m_itemName : m_path->text().trimmed();
    request.numberingStart = m_start->value();
    return request;
}

void ReferenceDialog::chooseItem()
{
    m_item->setChecked(true);
}

void ReferenceDialog::chooseFile(const QString &path)
{
    m_path->setText(path);
    m_file->setChecked(true);
}

void ReferenceDialog::chooseNoReference()
{
    m_none->setChecked(true);
}

void ReferenceDialog::setNumberingStart(int residue)
{
    m_start->setValue(residue);
}

void ReferenceDialog::browse()
{
    const QString current = m_path->text().trimmed();
    const QString folder = current.isEmpty() ? QStringLiteral(".") : QFileInfo(current).absolutePath();
    const QString fileName =
        QFileDialog::getOpenFileName(this, QStringLiteral("Reference Sequence"), folder,
                                     QStringLiteral("FASTA files (*.fasta *.fas *.faa *.fa);;All files (*)"));
    if (!fileName.isEmpty())
        chooseFile(fileName);
}

void ReferenceDialog::updateState()
{
    m_start->setEnabled(!m_none->isChecked());
    const bool complete = m_none->isChecked() || (m_item->isChecked() && !m_itemName.isEmpty()) ||
                          (m_file->isChecked() && !m_path->text().trimmed().isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(complete);
}
