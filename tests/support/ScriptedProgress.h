#pragma once

#include "ProgressReporter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

// A progress reporter driven by a script: it records what the session reported and
// asks for a cancel at a chosen step, answering the cancel confirmation from a list
// of answers.
//
// The session calls step() on the thread that runs the test, as the worker's
// progress arrives. Only some steps come before the work starts and are therefore
// certain to stop it: steps 1 and 2 of a storing, step 1 (value 0) of an
// aggregation. A cancel at a later step races with the work and may come after it
// has ended, unless every step is reported and the work is held until the steps
// before are answered (RowHold and EveryProgressStep in RowTrigger.h).
class ScriptedProgress : public ProgressReporter
{
public:
    // How the scripted cancel is asked for: step() answers true, as a dialog whose
    // button was pressed before the step does; or the cancel handler is called from
    // within the step, as the dialog's button does between two steps.
    enum class CancelBy { StepAnswer, Button };

    // Cancel when the step count of the current progress display reaches this
    // (1 = the first step() call of a display); -1 never.
    int cancelAtStep = -1;
    // Only cancel in the display begun this many times (1 = the first); 0 = every one.
    int cancelInBegin = 0;
    CancelBy cancelBy = CancelBy::StepAnswer;
    QList<CancelAnswer> answers; // taken from the front; Abandon when empty

    QStringList labels; // one per begin()
    QList<int> maximums;
    QList<Modality> modalities;
    QList<int> values;          // every step() value, in order
    QList<int> beginSteps;      // values.size() at each begin()
    QStringList confirmedFiles; // the file names passed to confirmCancel()
    QStringList failures;
    int begins = 0;
    int ends = 0;
    std::atomic<int> buttonPresses{0};

    void begin(const QString &label, int minimum, int maximum, Modality modality) override
    {
        Q_UNUSED(minimum);
        ++begins;
        m_steps = 0;
        labels.append(label);
        maximums.append(maximum);
        modalities.append(modality);
        beginSteps.append(int(values.size()));
    }
    bool step(int value) override
    {
        values.append(value);
        ++m_steps;
        if (cancelAtStep < 0 || m_steps != cancelAtStep || (cancelInBegin != 0 && cancelInBegin != begins))
            return false;
        if (cancelBy == CancelBy::StepAnswer)
            return true;
        pressCancel();
        return false;
    }
    void end() override { ++ends; }
    CancelAnswer confirmCancel(const QString &fileName) override
    {
        confirmedFiles.append(fileName);
        return answers.isEmpty() ? CancelAnswer::Abandon : answers.takeFirst();
    }
    void failed(const QString &message) override { failures.append(message); }

    // The dialog's Cancel button: tells whoever listens now.
    void pressCancel()
    {
        ++buttonPresses;
        cancelRequested();
    }

    // The step values of the display begun as the index-th (0 = the first).
    QList<int> valuesOf(int index) const
    {
        const int from = beginSteps.value(index, int(values.size()));
        const int to = beginSteps.value(index + 1, int(values.size()));
        return values.mid(from, to - from);
    }

private:
    int m_steps = 0;
};
