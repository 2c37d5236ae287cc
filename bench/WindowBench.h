#pragma once

// What the window benchmarks share: peak memory, the longest stretch the event
// loop went without serving a timer, and an event loop run until a condition holds.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

inline double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The longest time the event loop went without serving a 5 ms timer.
class FreezeMeter
{
public:
    FreezeMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_since.restart()); });
    }
    void start()
    {
        m_longest = 0;
        m_since.start();
        m_ticker.start();
    }
    // The longest gap since start(), the one still open included.
    qint64 stop()
    {
        m_ticker.stop();
        return std::max(m_longest, m_since.elapsed());
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs an event loop, as the program's own, until done() holds; false after
// timeoutSeconds. The condition is tested every 2 ms.
inline bool waitUntil(const std::function<bool()> &done, int timeoutSeconds = 60)
{
    if (done())
        return true;
    QEventLoop loop;
    bool met = false;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            met = true;
            loop.quit();
        }
    });
    poll.start(2);
    QTimer::singleShot(timeoutSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return met;
}
