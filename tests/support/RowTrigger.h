#pragma once

#include "TestDatabase.h"

#include <QByteArray>

#include <sqlite3.h>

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
