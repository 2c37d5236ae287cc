/*
 * Shows one line on standard error, the step's label and its percent, only when standard error is
 * a terminal. Each redraw starts with a carriage return, and end() erases the line.
 */
#include "TerminalProgress.h"

#include <cstdio>

#include <unistd.h>

TerminalProgress::TerminalProgress() : m_shown(isatty(STDERR_FILENO) == 1) {}

TerminalProgress::~TerminalProgress()
{
    end();
}

void TerminalProgress::begin(const char *label)
{
    m_label = label;
    m_percent = -1;
    draw(0);
}

void TerminalProgress::progress(qint64 done, qint64 total)
{
    // A total of zero or less draws nothing. A done past total is held at 100, and 3 of 8 draws
    // 37.
    if (total > 0)
        draw(int(qBound(qint64(0), done * 100 / total, qint64(100))));
}

void TerminalProgress::end()
{
    if (m_drawn) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        m_drawn = false;
    }
}

void TerminalProgress::draw(int percent)
{
    // Redraw only when the figure changes: a step may report a million times.
    if (!m_shown || percent == m_percent)
        return;
    m_percent = percent;
    m_drawn = true;
    std::fprintf(stderr, "\r%s %3d%%", m_label.constData(), percent);
    std::fflush(stderr);
}
