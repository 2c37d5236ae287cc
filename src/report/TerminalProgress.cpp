#include "TerminalProgress.h"

#include <cstdio>

#include <unistd.h>

TerminalProgress::TerminalProgress() : m_shown(isatty(STDERR_FILENO) == 1) {}

void TerminalProgress::begin(const QString &label, int minimum, int maximum, Modality)
{
    m_label = label;
    m_minimum = minimum;
    m_maximum = maximum;
    m_percent = -1;
    draw(0);
}

bool TerminalProgress::step(int value)
{
    if (m_maximum > m_minimum)
        draw(int((qint64(value) - m_minimum) * 100 / (qint64(m_maximum) - m_minimum)));
    return false;
}

void TerminalProgress::end()
{
    if (m_shown) {
        // Clear the line for whatever comes next.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

ProgressReporter::CancelAnswer TerminalProgress::confirmCancel(const QString &)
{
    return CancelAnswer::Abandon;
}

void TerminalProgress::failed(const QString &message)
{
    m_failure = message;
}

void TerminalProgress::draw(int percent)
{
    // Redraw only when the figure changes: a file may have a million steps.
    if (!m_shown || percent == m_percent)
        return;
    m_percent = percent;
    std::fprintf(stderr, "\r%s %3d%%", m_label.toLocal8Bit().constData(), percent);
    std::fflush(stderr);
}
