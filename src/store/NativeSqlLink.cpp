#include "NativeSqlLink.h"

#include "SequenceItem.h"
#include "SequonHit.h"

#include <QByteArray>

#include <sqlite3.h>

namespace {

// Finalizes a statement when it goes out of scope.
class StatementGuard
{
public:
    explicit StatementGuard(sqlite3_stmt *statement) : m_statement(statement) {}
    ~StatementGuard() { sqlite3_finalize(m_statement); }
    StatementGuard(const StatementGuard &) = delete;
    StatementGuard &operator=(const StatementGuard &) = delete;

private:
    sqlite3_stmt *m_statement;
};

bool bindText(sqlite3_stmt *statement, int column, const QByteArray &utf8)
{
    // The bytes stay alive until the statement has been stepped.
    return sqlite3_bind_text(statement, column, utf8.constData(), int(utf8.size()), SQLITE_STATIC) ==
           SQLITE_OK;
}

// Converts text to UTF-8 into buffer, reusing its memory: names and peptides are
// nearly always ASCII, which needs no allocation per hit.
void toUtf8(const QString &text, QByteArray *buffer)
{
    const qsizetype length = text.size();
    buffer->resize(length);
    const QChar *from = text.constData();
    char *to = buffer->data();
    for (qsizetype i = 0; i < length; ++i) {
        if (from[i].unicode() >= 0x80) {
            *buffer = text.toUtf8();
            return;
        }
        to[i] = char(from[i].unicode());
    }
}

} // namespace

NativeSqlLink::NativeSqlLink(sqlite3 *db) : m_db(db) {}

NativeSqlLink::~NativeSqlLink()
{
    finishInserts();
}

bool NativeSqlLink::fail()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return false;
}

bool NativeSqlLink::prepare(const char *sql, sqlite3_stmt **statement)
{
    *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, statement, nullptr) != SQLITE_OK) {
        fail();
        sqlite3_finalize(*statement);
        *statement = nullptr;
        return false;
    }
    return true;
}

bool NativeSqlLink::exec(const char *sql)
{
    sqlite3_stmt *statement;
    if (!prepare(sql, &statement))
        return false;
    StatementGuard guard(statement);
    return sqlite3_step(statement) == SQLITE_DONE || fail();
}

bool NativeSqlLink::execWithText(const char *sql, const QString &value)
{
    sqlite3_stmt *statement;
    if (!prepare(sql, &statement))
        return false;
    StatementGuard guard(statement);
    const QByteArray utf8 = value.toUtf8();
    if (!bindText(statement, 1, utf8))
        return fail();
    return sqlite3_step(statement) == SQLITE_DONE || fail();
}

bool NativeSqlLink::compiles(const char *sql)
{
    sqlite3_stmt *statement;
    if (!prepare(sql, &statement))
        return false;
    sqlite3_finalize(statement);
    return true;
}

bool NativeSqlLink::queryText(const char *sql, const QString &value, QString *result, bool *found)
{
    sqlite3_stmt *statement;
    if (!prepare(sql, &statement))
        return false;
    StatementGuard guard(statement);
    const QByteArray utf8 = value.toUtf8();
    if (!bindText(statement, 1, utf8))
        return fail();
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        *result = QString::fromUtf8(text, sqlite3_column_bytes(statement, 0));
        *found = true;
        return true;
    }
    if (rc != SQLITE_DONE)
        return fail();
    result->clear();
    *found = false;
    return true;
}

bool NativeSqlLink::insertHits(const char *sql, const SequenceItem &item, int *nextId)
{
    const QList<SequonHit *> &hits = item.hits();
    if (hits.isEmpty())
        return true;
    if (!m_insert && !prepare(sql, &m_insert))
        return false;
    // The hits of an item all carry its name: convert it once.
    QString lastName = hits.first()->upperItemName();
    toUtf8(lastName, &m_name);
    for (const SequonHit *hit : hits) {
        if (hit->upperItemName() != lastName) {
            lastName = hit->upperItemName();
            toUtf8(lastName, &m_name);
        }
        toUtf8(hit->tag(), &m_tag);
        toUtf8(hit->truncation(), &m_truncation);
        if (sqlite3_bind_int(m_insert, 1, *nextId) != SQLITE_OK || !bindText(m_insert, 2, m_name) ||
            sqlite3_bind_int(m_insert, 3, hit->indexNo()) != SQLITE_OK ||
            sqlite3_bind_int(m_insert, 4, hit->prefixPos()) != SQLITE_OK ||
            sqlite3_bind_int(m_insert, 5, hit->suffixPos()) != SQLITE_OK || !bindText(m_insert, 6, m_tag) ||
            sqlite3_bind_int(m_insert, 7, hit->tagPos()) != SQLITE_OK || !bindText(m_insert, 8, m_truncation))
            return fail();
        if (sqlite3_step(m_insert) != SQLITE_DONE) {
            fail();
            sqlite3_reset(m_insert);
            return false;
        }
        if (sqlite3_reset(m_insert) != SQLITE_OK)
            return fail();
        ++*nextId;
    }
    return true;
}

void NativeSqlLink::finishInserts()
{
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
}

bool NativeSqlLink::readHits(const char *sql, HitSink &sink)
{
    sqlite3_stmt *statement;
    if (!prepare(sql, &statement))
        return false;
    StatementGuard guard(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // Text first, then its length: the order SQLite asks for.
        const auto *name = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        const int nameBytes = sqlite3_column_bytes(statement, 0);
        const auto *truncation = reinterpret_cast<const char *>(sqlite3_column_text(statement, 4));
        const int truncationBytes = sqlite3_column_bytes(statement, 4);
        sink.addHit(QByteArrayView(name, nameBytes), sqlite3_column_int(statement, 1),
                    sqlite3_column_int(statement, 2), sqlite3_column_int(statement, 3),
                    QByteArrayView(truncation, truncationBytes));
    }
    return rc == SQLITE_DONE || fail();
}

void NativeSqlLink::rollBack()
{
    finishInserts();
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
}
