#pragma once

#include "HitStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

// Opens the program's working store on the file path, as the window's start-up
// does, and the default Qt connection on the same file for the tests to read the
// table back (closing and replacing both when open). The options are given as
// Qt's: QSQLITE_BUSY_TIMEOUT=ms and QSQLITE_OPEN_READONLY apply to both.
inline bool openDefaultDatabase(const QString &path, const QString &options = QString())
{
    {
        QSqlDatabase old = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        old.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    HitStore::Options storeOptions;
    storeOptions.withoutSync = true;
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = option.trimmed();
        if (trimmed == u"QSQLITE_OPEN_READONLY")
            storeOptions.readOnly = true;
        else if (trimmed.startsWith(u"QSQLITE_BUSY_TIMEOUT="))
            storeOptions.busyTimeoutMs = trimmed.mid(trimmed.indexOf(QLatin1Char('=')) + 1).toInt();
    }
    if (!HitStore::working().open(path, storeOptions))
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    db.setConnectOptions(options);
    return db.open();
}

inline void closeDefaultDatabase()
{
    {
        QSqlDatabase old = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        old.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    HitStore::working().close();
}

// The connection of the program's working store, which the storing runs on; null
// when it is not open. Only for use while no storing runs.
inline sqlite3 *storeHandle()
{
    return HitStore::working().handle();
}

inline bool tableExists(const QString &name)
{
    return QSqlDatabase::database().tables().contains(name);
}

// Every row of tempTable in id order, each as its eight values joined by "|".
inline QStringList storedRows()
{
    QStringList rows;
    QSqlQuery query(QStringLiteral("SELECT id, upperItemName, indexNo, prefixPos, suffixPos, tag, tagPos, "
                                   "truncation FROM tempTable ORDER BY id"));
    while (query.next()) {
        QStringList values;
        for (int c = 0; c < 8; ++c)
            values << query.value(c).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// The working store on temp.dat in a folder of its own, as a program started in
// an empty folder has; closed again at the end.
class TemporaryDatabase
{
public:
    TemporaryDatabase() { m_open = m_folder.isValid() && openDefaultDatabase(path()); }
    ~TemporaryDatabase() { closeDefaultDatabase(); }
    TemporaryDatabase(const TemporaryDatabase &) = delete;
    TemporaryDatabase &operator=(const TemporaryDatabase &) = delete;

    bool isOpen() const { return m_open; }
    QString path() const { return filePath(QStringLiteral("temp.dat")); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_open = false;
};
