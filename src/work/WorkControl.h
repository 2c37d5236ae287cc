#pragma once

#include <QtGlobal>

// How a long step of the analysis tells how far it has come and learns that it
// should stop. The steps call both often; an implementation keeps them cheap.
class WorkControl
{
public:
    virtual ~WorkControl() = default;
    // done of total units of the step (total 0: unknown).
    virtual void progress(qint64 done, qint64 total) = 0;
    virtual bool stopRequested() const = 0;
};

// Reports to nobody and never stops.
class NoWorkControl : public WorkControl
{
public:
    void progress(qint64, qint64) override {}
    bool stopRequested() const override { return false; }
};
