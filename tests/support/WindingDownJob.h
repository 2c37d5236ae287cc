#pragma once

#include "Job.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>

// A job that runs until it is asked to stop and then takes a while to wind down,
// as a rollback does: whoever only asks it to stop returns long before its thread
// ends. started is released once the work runs; ended is set as its last step.
class WindingDownJob : public Job
{
public:
    QSemaphore started;
    std::atomic<bool> ended{false};

protected:
    Outcome run(QString *) override
    {
        started.release();
        while (!stopRequested())
            QThread::msleep(1);
        QThread::msleep(200);
        ended.store(true);
        return Outcome::Stopped;
    }
};
