#include "DialogProgress.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QObject>
#include <QProgressDialog>
#include <QPushButton>

namespace {
std::function<void(QProgressDialog *, int)> &stepHook()
{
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
    m_dialog = new QProgressDialog(label, QStringLiteral("Cancel"), minimum, maximum);
    m_dialog->setWindowModality(modality == Modality::Application ? Qt::ApplicationModal : Qt::WindowModal);
    m_sinceEvents.start();
}

bool DialogProgress::step(int value)
{
    if (!m_dialog)
        return false;
    // A file of 100,000 strains takes 100,000 steps: the value and the event loop
    // are brought up to date a few dozen times a second, which keeps the dialog
    // moving and the Cancel button answering without slowing the work down.
    const bool last = value >= m_dialog->maximum();
    if (last || m_sinceEvents.elapsed() >= 30 || value <= m_dialog->minimum() + 2) {
        m_dialog->setValue(value);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        m_sinceEvents.restart();
    }
    if (stepHook())
        stepHook()(m_dialog, value);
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
    const bool again = box.clickedButton() == reload;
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
