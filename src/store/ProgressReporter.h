#pragma once

#include <QString>

// How long work (storing the hits, aggregating them) reports progress and learns of
// a cancel. The window program fills it with a progress dialog and message boxes,
// the batch command with a terminal line, tests with a script. The core never
// shows anything itself.
class ProgressReporter
{
public:
    enum class Modality { Application, Window };
    enum class CancelAnswer { Reload, Abandon };

    virtual ~ProgressReporter() = default;

    // Starts a progress display with a label and a range (maximum < minimum or
    // both 0 means an unknown amount of work).
    virtual void begin(const QString &label, int minimum, int maximum, Modality modality) = 0;
    // Moves to value and lets the user act; returns true once the user asked to cancel.
    virtual bool step(int value) = 0;
    // Ends the progress display begun last.
    virtual void end() = 0;
    // After a cancel during storing: reload the file or abandon the storing.
    // fileName is the file's own name, without its folders.
    virtual CancelAnswer confirmCancel(const QString &fileName) = 0;
    // A failure the user must hear of (the database's own text).
    virtual void failed(const QString &message) = 0;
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
