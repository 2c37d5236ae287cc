#pragma once

#include <QString>

#include <functional>

// How the long work of a file (storing the hits, aggregating them) shows its
// progress and learns of a cancel. The window fills it with a progress dialog and
// message boxes, tests with a script. The work itself runs on a worker thread; the
// reporter is only ever called on the thread that shows it.
class ProgressReporter
{
public:
    enum class Modality { Application, Window };
    enum class CancelAnswer { Reload, Abandon };

    virtual ~ProgressReporter() = default;

    // Starts a progress display with a label and a range.
    virtual void begin(const QString &label, int minimum, int maximum, Modality modality) = 0;
    // The work has come to value; returns true once the user asked to cancel.
    virtual bool step(int value) = 0;
    // Ends the progress display begun last.
    virtual void end() = 0;
    // After a cancel during storing: reload the file or abandon the storing.
    // fileName is the file's own name, without its folders.
    virtual CancelAnswer confirmCancel(const QString &fileName) = 0;
    // A failure the user must hear of (the database's own text).
    virtual void failed(const QString &message) = 0;

    // Who hears of a cancel that the display takes between two steps (a button).
    void setCancelHandler(std::function<void()> handler) { m_cancelHandler = std::move(handler); }

protected:
    void cancelRequested()
    {
        if (m_cancelHandler)
            m_cancelHandler();
    }

private:
    std::function<void()> m_cancelHandler;
};

// Reports nothing and never cancels; failures are kept for the caller to read.
class SilentProgress : public ProgressReporter
{
public:
    void begin(const QString &, int, int, Modality) override {}
    bool step(int) override { return false; }
    void end() override {}
    CancelAnswer confirmCancel(const QString &) override { return CancelAnswer::Abandon; }
    void failed(const QString &message) override { lastFailure = message; }

    QString lastFailure;
};
