#pragma once

#include "ProgressReporter.h"

#include <QElapsedTimer>
#include <QPointer>

#include <functional>

class QProgressDialog;

// Shows the core's long work in a progress dialog with a Cancel button, asks the
// "Cancel Comfirm" question after a cancel during storing, and shows database
// failures in the "Database Error" warning.
class DialogProgress : public ProgressReporter
{
public:
    DialogProgress() = default;
    ~DialogProgress() override;

    void begin(const QString &label, int minimum, int maximum, Modality modality) override;
    bool step(int value) override;
    void end() override;
    CancelAnswer confirmCancel(const QString &fileName) override;
    void failed(const QString &message) override;

    // Test hook: called with the open dialog at every step, before the cancel test.
    static void setStepHook(std::function<void(QProgressDialog *, int)> hook);

private:
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceEvents;
};
