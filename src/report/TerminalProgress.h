#pragma once

#include "WorkControl.h"

#include <QByteArray>

// The batch command's progress: one line on standard error, redrawn in place, only
// when standard error is a terminal. Never stops the work.
class TerminalProgress : public WorkControl
{
public:
    TerminalProgress();
    ~TerminalProgress() override;

    // Starts the line of a new step.
    void begin(const char *label);
    void progress(qint64 done, qint64 total) override;
    bool stopRequested() const override { return false; }
    // Clears the line for whatever comes next.
    void end();

private:
    void draw(int percent);

    bool m_shown;
    QByteArray m_label;
    int m_percent = -1;
    bool m_drawn = false;
};
