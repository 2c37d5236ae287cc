/*
 * Shows the about box, filling the program's version into the description label's "%1" when the
 * dialog is built and again after each language change.
 */
#include "AboutDialog.h"

#include "ui_AboutDialog.h"

#include "QuenmarkVersion.h"

#include <QEvent>

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    showVersion();
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

void AboutDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi puts the form's text back, "%1" included, so the version has to be filled
        // in again or the placeholder would show.
        ui->retranslateUi(this);
        showVersion();
    }
}

void AboutDialog::showVersion()
{
    // The form holds "%1" where the project's version goes.
    ui->label_text->setText(ui->label_text->text().arg(QStringLiteral(QUENMARK_VERSION)));
}
