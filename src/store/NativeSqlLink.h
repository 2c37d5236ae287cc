#pragma once

#include "SqlLink.h"

#include <QByteArray>

struct sqlite3;
struct sqlite3_stmt;

// The hit table's statements through the SQLite library itself, on the handle that
// the Qt driver opened. Binding values and stepping a prepared statement directly
// is several times faster than going through QSqlQuery for every row.
class NativeSqlLink : public SqlLink
{
public:
    explicit NativeSqlLink(sqlite3 *db);
    ~NativeSqlLink() override;
    NativeSqlLink(const NativeSqlLink &) = delete;
    NativeSqlLink &operator=(const NativeSqlLink &) = delete;

    bool exec(const char *sql) override;
    bool execWithText(const char *sql, const QString &value) override;
    bool compiles(const char *sql) override;
    bool queryText(const char *sql, const QString &value, QString *result, bool *found) override;
    bool insertHits(const char *sql, const SequenceItem &item, int *nextId) override;
    void finishInserts() override;
    bool readHits(const char *sql, HitSink &sink) override;
    void rollBack() override;
    QString errorText() const override { return m_error; }

private:
    bool fail();
    bool prepare(const char *sql, sqlite3_stmt **statement);

    sqlite3 *m_db;
    sqlite3_stmt *m_insert = nullptr;
    QByteArray m_name; // conversion buffers of the insert, kept from hit to hit
    QByteArray m_tag;
    QByteArray m_truncation;
    QString m_error;
};
