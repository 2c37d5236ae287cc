#pragma once

#include "ProgressReporter.h"

#include <QPointer>

#include <functional>

class QProgressBar;
class QProgressDialog;
class QWidget;

// Shows long work in a progress dialog with a Cancel button, asks the "Cancel
// Comfirm" question after a cancel during storing, and shows database failures in
// the "Database Error" warning. The work runs elsewhere: the dialog only follows
// it, and never runs the event loop itself.
class DialogProgress : public ProgressReporter
{
public:
    // A window-modal dialog is modal to parent.
    explicit DialogProgress(QWidget *parent = nullptr) : m_parent(parent) {}
    ~DialogProgress() override;

    void begin(const QString &label, int minimum, int maximum, Modality modality) override;
    bool step(int value) override;
    void end() override;
    CancelAnswer confirmCancel(const QString &fileName) override;
    void failed(const QString &message) override;

    // Test hook: called with the open dialog at every step, before the cancel test.
    static void setStepHook(std::function<void(QProgressDialog *, int)> hook);

private:
    QPointer<QWidget> m_parent;
    QPointer<QProgressDialog> m_dialog;
    QProgressBar *m_bar = nullptr; // the dialog's own, owned by it
};
