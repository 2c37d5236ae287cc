/*
 * Follows long work with a QProgressDialog that the reporter creates for each task and deletes
 * when the task ends. begin() replaces any earlier dialog, step() moves the bar and reports
 * whether Cancel was pressed, and end(), confirmCancel() and failed() close the dialog. A
 * process-wide hook, kept in a function-local static, lets tests act on the dialog at each step.
 */
#include "DialogProgress.h"

#include <QMessageBox>
#include <QObject>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

namespace {
std::function<void(QProgressDialog *, int)> &stepHook()
{
    // One hook serves every instance; it stays empty until setStepHook() is called.
    static std::function<void(QProgressDialog *, int)> hook;
    return hook;
}
} // namespace

DialogProgress::~DialogProgress()
{
    delete m_dialog;
}

void DialogProgress::setStepHook(std::function<void(QProgressDialog *, int)> hook)
{
    stepHook() = std::move(hook);
}

void DialogProgress::begin(const QString &label, int minimum, int maximum, Modality modality)
{
    delete m_dialog;
    m_dialog = new QProgressDialog(label, QStringLiteral("Cancel"), minimum, maximum, m_parent);
    // The dialog gets a bar of its own, so that step() can move it without going through the
    // dialog's setValue().
    m_bar = new QProgressBar(m_dialog);
    m_bar->setRange(minimum, maximum);
    m_dialog->setBar(m_bar);
    // Reaching the maximum neither resets nor hides the dialog; only end() or a deletion takes it
    // away.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setWindowModality(modality == Modality::Application ? Qt::ApplicationModal : Qt::WindowModal);
    // The dialog is the context object, so the connection ends when the dialog is deleted.
    QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] { cancelRequested(); });
    m_dialog->setValue(minimum);
}

bool DialogProgress::step(int value)
{
    if (!m_dialog)
        return false;
    // Once shown, a modal dialog runs the event loop in setValue(): the bar is set
    // directly instead, so that no work is started again from within a step.
    if (m_dialog->isVisible())
        m_bar->setValue(value);
    else
        m_dialog->setValue(value);
    if (stepHook())
        stepHook()(m_dialog, value);
    // The dialog is tested again because the hook may have destroyed it; the QPointer then reads
    // null and the step counts as not cancelled.
    return m_dialog && m_dialog->wasCanceled();
}

void DialogProgress::end()
{
    if (m_dialog) {
        m_dialog->close();
        delete m_dialog;
    }
}

ProgressReporter::CancelAnswer DialogProgress::confirmCancel(const QString &fileName)
{
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("Cancel Comfirm"));
    box.setTextFormat(Qt::PlainText); // the file name is shown as written
    box.setText(QStringLiteral("Data of file \"%1\" has not been analysed completely\n"
                               "Reload file \"%1\" is strongly recommended")
                    .arg(fileName));
    QPushButton *reload = box.addButton(QStringLiteral("Reload"), QMessageBox::ResetRole);
    box.addButton(QStringLiteral("Cancle"), QMessageBox::RejectRole);
    box.exec();
    // Only the Reload button gives Reload; any other way of closing the box counts as Abandon.
    const bool again = box.clickedButton() == reload;
    // The progress dialog is closed before the answer is returned, whichever button was pressed.
    end();
    return again ? CancelAnswer::Reload : CancelAnswer::Abandon;
}

void DialogProgress::failed(const QString &message)
{
    end();
    // The driver's text quotes names and statements: it is shown as written.
    QMessageBox box(QMessageBox::Warning, QObject::tr("Database Error"), message, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
