#pragma once

#include "HitSet.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <memory>

// A connection of its own on a database file, for the writer's tests.
struct RawConnection
{
    explicit RawConnection(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~RawConnection() { sqlite3_close(db); }
    bool exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    sqlite3 *db = nullptr;
};

// Builds a hit set by hand: every peptide holds its sequon where tagPos says.
struct HitSetBuilder
{
    HitSetBuilder &strain(const char *name)
    {
        set->addStrain(QByteArrayView(name));
        return *this;
    }
    HitSetBuilder &hit(int tagPos, int prefixPos, int suffixPos, const char *peptide)
    {
        set->addHit(tagPos, prefixPos, suffixPos, QByteArrayView(peptide));
        return *this;
    }
    std::shared_ptr<HitSet> set = std::make_shared<HitSet>();
};

// Every row of tempTable in the database file, in id order, each as its eight values
// joined by "|"; empty when there is no such table.
inline QStringList tempTableRows(const QString &path)
{
    QStringList rows;
    RawConnection connection(path);
    sqlite3_stmt *query = nullptr;
    if (connection.db &&
        sqlite3_prepare_v2(connection.db,
                           "SELECT id, upperItemName, indexNo, prefixPos, suffixPos, tag, tagPos, truncation "
                           "FROM tempTable ORDER BY id",
                           -1, &query, nullptr) == SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < 8; ++c)
                values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, c)));
            rows << values.join(QLatin1Char('|'));
        }
    }
    sqlite3_finalize(query);
    return rows;
}
