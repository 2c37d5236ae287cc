/*
 * Carries out SqlLink's statements through QSqlQuery on a shared QSqlDatabase, with positional
 * bound values. Hits are written one row per execution through a single kept insert query, so no
 * row ever waits for a flush. Whether a transaction is open is tracked from the text of statements
 * run by exec(). rollBack() uses that flag to decide whether to send ROLLBACK.
 */
#include "QtSqlLink.h"

#include "SequenceItem.h"
#include "SequonHit.h"

#include <QSqlError>
#include <QVariant>

namespace {

// A case-sensitive prefix test, so "BEGIN IMMEDIATE;" counts but "begin;" does not;
// endsTransaction tests COMMIT and ROLLBACK the same way.
bool startsTransaction(const char *sql)
{
    return qstrncmp(sql, "BEGIN", 5) == 0;
}

bool endsTransaction(const char *sql)
{
    return qstrncmp(sql, "COMMIT", 6) == 0 || qstrncmp(sql, "ROLLBACK", 8) == 0;
}

} // namespace

QtSqlLink::QtSqlLink(const QSqlDatabase &db) : m_db(db) {}

QtSqlLink::~QtSqlLink() = default;

bool QtSqlLink::fail(const QSqlQuery &query)
{
    // The query's error comes first, the connection's when the query has none. An empty text is
    // replaced, so errorText() is never blank after a failure.
    const QSqlError error = query.lastError().isValid() ? query.lastError() : m_db.lastError();
    m_error = error.text();
    if (m_error.trimmed().isEmpty())
        m_error = QStringLiteral("The database connection is not open.");
    return false;
}

bool QtSqlLink::exec(const char *sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(QString::fromLatin1(sql)))
        return fail(query);
    // The flag changes only after the statement succeeded.
    if (startsTransaction(sql))
        m_inTransaction = true;
    else if (endsTransaction(sql))
        m_inTransaction = false;
    return true;
}

bool QtSqlLink::execWithText(const char *sql, const QString &value)
{
    QSqlQuery query(m_db);
    if (!query.prepare(QString::fromLatin1(sql)))
        return fail(query);
    query.addBindValue(value);
    return query.exec() || fail(query);
}

bool QtSqlLink::compiles(const char *sql)
{
    QSqlQuery query(m_db);
    return query.prepare(QString::fromLatin1(sql)) || fail(query);
}

bool QtSqlLink::queryText(const char *sql, const QString &value, QString *result, bool *found)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(QString::fromLatin1(sql)))
        return fail(query);
    query.addBindValue(value);
    if (!query.exec())
        return fail(query);
    *found = query.next();
    // next() returning false means either no row or an error; only an error is a failure.
    if (!*found && query.lastError().isValid())
        return fail(query);
    *result = *found ? query.value(0).toString() : QString();
    return true;
}

bool QtSqlLink::insertHits(const char *statementHead, const SequenceItem &item, int *nextId)
{
    const QList<SequonHit *> &hits = item.hits();
    // With no hits, the insert query is not prepared at all.
    if (hits.isEmpty())
        return true;
    if (!m_insert) {
        m_insert = std::make_unique<QSqlQuery>(m_db);
        // One row of eight placeholders. A failed prepare discards the query, so the next call
        // prepares it again.
        if (!m_insert->prepare(QString::fromLatin1(statementHead) +
                               QLatin1String("(?, ?, ?, ?, ?, ?, ?, ?)"))) {
            fail(*m_insert);
            m_insert.reset();
            return false;
        }
    }
    for (const SequonHit *hit : hits) {
        // Positions 0 to 7 follow statementHead's column order. Each row runs at once; on failure
        // *nextId stays at the row that was not written.
        m_insert->bindValue(0, *nextId);
        m_insert->bindValue(1, hit->upperItemName());
        m_insert->bindValue(2, hit->indexNo());
        m_insert->bindValue(3, hit->prefixPos());
        m_insert->bindValue(4, hit->suffixPos());
        m_insert->bindValue(5, hit->tag());
        m_insert->bindValue(6, hit->tagPos());
        m_insert->bindValue(7, hit->truncation());
        if (!m_insert->exec())
            return fail(*m_insert);
        ++*nextId;
    }
    return true;
}

void QtSqlLink::finishInserts()
{
    m_insert.reset();
}

bool QtSqlLink::readHits(const char *sql, HitSink &sink)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QString::fromLatin1(sql)))
        return fail(query);
    while (query.next()) {
        // The UTF-8 copies last until the end of this pass of the loop, which is long enough for
        // the sink's views.
        const QByteArray name = query.value(0).toString().toUtf8();
        const QByteArray truncation = query.value(4).toString().toUtf8();
        sink.addHit(name, query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt(), truncation);
    }
    return !query.lastError().isValid() || fail(query);
}

void QtSqlLink::rollBack()
{
    finishInserts();
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    // A transaction that the database ended on its own (a full disk, for one) makes
    // this statement fail; the failure that led here has been reported already.
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("ROLLBACK;"));
}
