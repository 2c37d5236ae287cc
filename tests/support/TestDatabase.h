#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

// Opens the default database connection, as the programs do at start, on the file
// path (closing and replacing a connection opened before).
inline bool openDefaultDatabase(const QString &path, const QString &options = QString())
{
    {
        QSqlDatabase old = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        old.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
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
}

// The SQLite handle of the default connection, which the storing runs on; null when
// the connection is not open.
struct sqlite3;
inline sqlite3 *defaultConnectionHandle()
{
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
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

// A default connection on temp.dat in a folder of its own, as a program started in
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
