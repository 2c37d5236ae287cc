#pragma once

#include "Job.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

// A job that runs until it is asked to stop and then takes a while to wind down,
// as a rollback does: whoever only asks it to stop returns long before its thread
// ends. started is released once the work runs; ended is set as its last step.
// Both belong to the work's state, which outlives a job deleted under it.
class WindingDownJob : public Job
{
public:
    struct State
    {
        QSemaphore started;
        std::atomic<bool> ended{false};
    };

    explicit WindingDownJob(QObject *parent = nullptr) : WindingDownJob(std::make_shared<State>(), parent) {}

    const std::shared_ptr<State> state;
    QSemaphore &started;
    std::atomic<bool> &ended;

private:
    WindingDownJob(const std::shared_ptr<State> &shared, QObject *parent)
        : Job(
              [shared](WorkControl &control, QString *) {
                  shared->started.release();
                  while (!control.stopRequested())
                      QThread::msleep(1);
                  QThread::msleep(200);
                  shared->ended.store(true);
                  return Outcome::Stopped;
              },
              parent),
          state(shared), started(shared->started), ended(shared->ended)
    {
    }
};
