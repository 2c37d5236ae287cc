/*
 * Declares the QSqlQuery-based SqlLink, which holds a connection copy, one reusable insert query
 * and a flag telling whether exec() opened a transaction.
 */
#pragma once

#include "SqlLink.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

// The hit table's statements through QSqlQuery with bound values: used when the
// connection's driver gives no SQLite handle.
class QtSqlLink : public SqlLink
{
public:
    explicit QtSqlLink(const QSqlDatabase &db);
    ~QtSqlLink() override;

    bool exec(const char *sql) override;
    bool execWithText(const char *sql, const QString &value) override;
    bool compiles(const char *sql) override;
    bool queryText(const char *sql, const QString &value, QString *result, bool *found) override;
    bool insertHits(const char *statementHead, const SequenceItem &item, int *nextId) override;
    // Nothing ever waits, because insertHits() runs each row at once.
    bool flushInserts() override { return true; }
    void finishInserts() override;
    bool readHits(const char *sql, HitSink &sink) override;
    void rollBack() override;
    QString errorText() const override { return m_error; }

private:
    bool fail(const QSqlQuery &query);

    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_insert;
    // Set and cleared only by exec(), from the statement's leading word.
    bool m_inTransaction = false;
    QString m_error;
};
