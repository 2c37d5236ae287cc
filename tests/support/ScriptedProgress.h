#pragma once

#include "ProgressReporter.h"

#include <QList>
#include <QString>

// A progress reporter driven by a script: it records what the core reported and
// asks for a cancel at a chosen step, answering the cancel confirmation from a
// list of answers.
class ScriptedProgress : public ProgressReporter
{
public:
    // Cancel when the step count of the current progress display reaches this
    // (1 = the first step() call of a display); -1 never.
    int cancelAtStep = -1;
    // Only cancel in the display begun this many times (1 = the first); 0 = every one.
    int cancelInBegin = 0;
    QList<CancelAnswer> answers;  // taken from the front; Abandon when empty

    QStringList labels;           // one per begin()
    QList<int> maximums;
    QList<Modality> modalities;
    QList<int> values;            // every step() value, in order
    QStringList confirmedFiles;   // the file names passed to confirmCancel()
    QStringList failures;
    int begins = 0;
    int ends = 0;

    void begin(const QString &label, int minimum, int maximum, Modality modality) override
    {
        Q_UNUSED(minimum);
        ++begins;
        m_steps = 0;
        labels.append(label);
        maximums.append(maximum);
        modalities.append(modality);
    }
    bool step(int value) override
    {
        values.append(value);
        ++m_steps;
        if (cancelAtStep < 0 || m_steps != cancelAtStep)
            return false;
        return cancelInBegin == 0 || cancelInBegin == begins;
    }
    void end() override { ++ends; }
    CancelAnswer confirmCancel(const QString &fileName) override
    {
        confirmedFiles.append(fileName);
        return answers.isEmpty() ? CancelAnswer::Abandon : answers.takeFirst();
    }
    void failed(const QString &message) override { failures.append(message); }

private:
    int m_steps = 0;
};
