#pragma once

#include "ProgressReporter.h"

#include <QString>

// The batch command's progress: one line on standard error, redrawn in place,
// only when standard error is a terminal. Never cancels; keeps the last failure
// for the command to report.
class TerminalProgress : public ProgressReporter
{
public:
    TerminalProgress();

    void begin(const QString &label, int minimum, int maximum, Modality modality) override;
    bool step(int value) override;
    void end() override;
    CancelAnswer confirmCancel(const QString &fileName) override;
    void failed(const QString &message) override;

    QString lastFailure() const { return m_failure; }

private:
    void draw(int percent);

    bool m_shown;
    QString m_label;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_percent = -1;
    QString m_failure;
};
