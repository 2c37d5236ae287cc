#pragma once

#include "SqlLink.h"

#include <QByteArray>

#include <vector>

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
    bool insertHits(const char *statementHead, const SequenceItem &item, int *nextId) override;
    bool flushInserts() override;
    void finishInserts() override;
    bool readHits(const char *sql, HitSink &sink) override;
    void rollBack() override;
    QString errorText() const override { return m_error; }

private:
    // A row waiting to be written; its texts lie in m_texts.
    struct Row
    {
        int values[5]; // id, indexNo, prefixPos, suffixPos, tagPos
        qsizetype name;
        qsizetype tag;
        qsizetype truncation;
    };

    bool fail();
    bool prepare(const char *sql, sqlite3_stmt **statement);
    // Prepares a statement with one parameter bound to utf8, which must outlive it.
    bool prepareWithText(const char *sql, const QByteArray &utf8, sqlite3_stmt **statement);
    // Appends the text as UTF-8 to m_texts, ended by a zero byte; gives its offset.
    qsizetype keepText(const QString &text);
    // Writes the first count waiting rows with a statement of that many rows.
    bool writeRows(sqlite3_stmt *statement, int count);

    sqlite3 *m_db;
    QByteArray m_statementHead;
    sqlite3_stmt *m_insert = nullptr; // inserts a whole batch of rows
    std::vector<Row> m_rows;
    QByteArray m_texts;
    QString m_error;
};
