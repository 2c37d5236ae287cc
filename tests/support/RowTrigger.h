#pragma once

#include "Job.h"
#include "TestDatabase.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <functional>

// Has the working store call a test function once a storing has written the row
// of tempTable with the given id: the function is made under the name, with user as
// its data, and a TEMP trigger calls it, so that it lives in the connection and not
// in the file. The call comes on the thread that stores. Needs tempTable.
inline bool installRowTrigger(const char *name, int rowId, void *user,
                              void (*function)(sqlite3_context *, int, sqlite3_value **))
{
    sqlite3 *db = storeHandle();
    if (!db || sqlite3_create_function_v2(db, name, 0, SQLITE_UTF8, user, function, nullptr, nullptr,
                                          nullptr) != SQLITE_OK)
        return false;
    const QByteArray sql = "CREATE TEMP TRIGGER " + QByteArray(name) +
                           " AFTER INSERT ON main.tempTable WHEN NEW.id = " + QByteArray::number(rowId) +
                           " BEGIN SELECT " + QByteArray(name) + "(); END;";
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Drops the trigger and the function, if the connection is still open.
inline void removeRowTrigger(const char *name)
{
    if (sqlite3 *db = storeHandle()) {
        const QByteArray sql = "DROP TRIGGER IF EXISTS temp." + QByteArray(name) + ';';
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, name, 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
}

// Holds the storing once it has written the row with the given id, until a function
// has run on the test's thread: the trigger hands the function to that thread's
// event loop and the storing thread waits there until it has run. Whatever the
// storing reported before the row, the test's thread has handled by then, as its
// events come in the order they were sent; and what the function asks of the
// storing (a cancel), the storing hears before it goes on. Once only. Needs
// tempTable; made before the session, so that it goes after the session's job.
class RowHold
{
public:
    RowHold(const char *name, int rowId, std::function<void()> onTestThread)
        : m_name(name), m_rowId(rowId), m_function(std::move(onTestThread))
    {
    }
    ~RowHold() { removeRowTrigger(m_name); }
    RowHold(const RowHold &) = delete;
    RowHold &operator=(const RowHold &) = delete;

    bool install() { return installRowTrigger(m_name, m_rowId, this, &hold); }
    // Whether the storing reached the row and the function ran.
    bool held() const { return m_done; }

private:
    static void hold(sqlite3_context *context, int, sqlite3_value **)
    {
        auto *self = static_cast<RowHold *>(sqlite3_user_data(context));
        if (!self->m_reached.exchange(true)) {
            QMetaObject::invokeMethod(
                &self->m_context,
                [self] {
                    self->m_function();
                    self->m_done = true;
                },
                Qt::QueuedConnection);
            // Bounded, so that a test failing elsewhere cannot hold the worker for ever.
            const QDeadlineTimer deadline(30000);
            while (!self->m_done && !deadline.hasExpired())
                QThread::usleep(100);
        }
        sqlite3_result_null(context);
    }

    const char *m_name;
    int m_rowId;
    std::function<void()> m_function;
    QObject m_context; // of the test's thread: the function runs there
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_done{false};
};

// While it lives, a job reports every step of its progress, none left out for
// coming too soon after another: a test that holds the work at a row meets every
// step that came before.
class EveryProgressStep
{
public:
    EveryProgressStep() : m_interval(Job::setReportInterval(0)) {}
    ~EveryProgressStep() { Job::setReportInterval(m_interval); }
    EveryProgressStep(const EveryProgressStep &) = delete;
    EveryProgressStep &operator=(const EveryProgressStep &) = delete;

private:
    int m_interval;
};
