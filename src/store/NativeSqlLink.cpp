/*
 * Carries out SqlLink's statements by calling the SQLite C library on a handle it does not open or
 * close. Short statements are prepared, bound and stepped once, and StatementGuard finalizes them
 * on every return path. Hits become Row entries whose texts sit as zero-ended bytes in one shared
 * buffer, m_texts. They are written 64 at a time through one kept multi-row insert. Rows left over
 * wait until flushInserts() writes them with a statement sized to their count. finishInserts() and
 * rollBack() drop the kept statement and every waiting row.
 */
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
    // Takes the statement over for finalizing; a null statement is allowed, since sqlite3_finalize
    // does nothing on null.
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

// Rows written by one statement: several rows per statement save most of the
// work SQLite does for each statement.
constexpr int batchRows = 64;

// Appends one group of eight placeholders per row, comma separated. For rows = 2 the statement has
// parameters 1 to 16; a full batch of 64 rows has 512.
QByteArray insertStatement(const QByteArray &head, int rows)
{
    QByteArray sql = head;
    for (int r = 0; r < rows; ++r)
        sql += r == 0 ? "(?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?)";
    return sql;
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

// The SQL is read up to its zero byte (length -1). On failure the message is taken first, then any
// statement is finalized and *statement left null, so a caller never steps a half-made statement.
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
    // Only SQLITE_DONE counts as success; any other result stores SQLite's message through fail(),
    // which returns false.
    return sqlite3_step(statement) == SQLITE_DONE || fail();
}

bool NativeSqlLink::prepareWithText(const char *sql, const QByteArray &utf8, sqlite3_stmt **statement)
{
    if (!prepare(sql, statement))
        return false;
    // On a bind failure the statement is finalized here, so the caller gets either a ready
    // statement or null.
    if (bindText(*statement, 1, utf8))
        return true;
    fail();
    sqlite3_finalize(*statement);
    *statement = nullptr;
    return false;
}

bool NativeSqlLink::execWithText(const char *sql, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_stmt *statement;
    if (!prepareWithText(sql, utf8, &statement))
        return false;
    StatementGuard guard(statement);
    return sqlite3_step(statement) == SQLITE_DONE || fail();
}

bool NativeSqlLink::compiles(const char *sql)
{
    sqlite3_stmt *statement;
    if (!prepare(sql, &statement))
        return false;
    // Prepared only to check the SQL, then finalized without being stepped.
    sqlite3_finalize(statement);
    return true;
}

bool NativeSqlLink::queryText(const char *sql, const QString &value, QString *result, bool *found)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_stmt *statement;
    if (!prepareWithText(sql, utf8, &statement))
        return false;
    StatementGuard guard(statement);
    // Only the first row is looked at; SQLITE_DONE means there is no row, which is a success with
    // an empty result and *found false.
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        // The column bytes belong to the statement and vanish when the guard finalizes it, hence
        // the copy into a QString.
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

qsizetype NativeSqlLink::keepText(const QString &text)
{
    // Names and peptides are nearly always ASCII: copied without conversion.
    const qsizetype offset = m_texts.size();
    const qsizetype length = text.size();
    // Makes room for the text and its ending zero; the write pointer is taken after resizing,
    // since resizing may move the buffer.
    m_texts.resize(offset + length + 1);
    const QChar *from = text.constData();
    char *to = m_texts.data() + offset;
    for (qsizetype i = 0; i < length; ++i) {
        // The first unit at or above 0x80 undoes the partial byte copy by shrinking back to
        // offset, then appends the whole text as UTF-8. For "Ab" the buffer gains 'A', 'b' and 0.
        if (from[i].unicode() >= 0x80) {
            m_texts.resize(offset);
            m_texts += text.toUtf8();
            m_texts += '\0';
            return offset;
        }
        to[i] = char(from[i].unicode());
    }
    to[length] = '\0';
    return offset;
}

// m_statementHead is kept for flushInserts(), which builds a shorter statement from it. Each time
// 64 rows wait, they are written through m_insert, which is prepared on the first full batch and
// reused after.
bool NativeSqlLink::insertHits(const char *statementHead, const SequenceItem &item, int *nextId)
{
    m_statementHead = statementHead;
    qsizetype name = -1;
    QString lastName;
    for (const SequonHit *hit : item.hits()) {
        // The hits of an item carry its name: kept once per batch.
        if (name < 0 || hit->upperItemName() != lastName) {
            lastName = hit->upperItemName();
            name = keepText(lastName);
        }
        m_rows.push_back(Row{{*nextId, hit->indexNo(), hit->prefixPos(), hit->suffixPos(), hit->tagPos()},
                             name,
                             keepText(hit->tag()),
                             keepText(hit->truncation())});
        ++*nextId;
        if (int(m_rows.size()) == batchRows) {
            if (!m_insert && !prepare(insertStatement(m_statementHead, batchRows).constData(), &m_insert))
                return false;
            if (!writeRows(m_insert, batchRows))
                return false;
            name = -1;
        }
    }
    return true;
}

// Binds row r at parameters r*8+1 to r*8+8 in the order id, name, indexNo, prefixPos, suffixPos,
// tag, tagPos, truncation; the second row takes 9 to 16. Texts are bound by pointer into m_texts
// and read up to their zero byte, so m_texts must not change before the step.
bool NativeSqlLink::writeRows(sqlite3_stmt *statement, int count)
{
    const char *texts = m_texts.constData();
    const auto bind = [statement, texts](int column, qsizetype offset) {
        return sqlite3_bind_text(statement, column, texts + offset, -1, SQLITE_STATIC) == SQLITE_OK;
    };
    for (int r = 0; r < count; ++r) {
        const Row &row = m_rows[size_t(r)];
        const int first = r * 8;
        if (sqlite3_bind_int(statement, first + 1, row.values[0]) != SQLITE_OK ||
            !bind(first + 2, row.name) ||
            sqlite3_bind_int(statement, first + 3, row.values[1]) != SQLITE_OK ||
            sqlite3_bind_int(statement, first + 4, row.values[2]) != SQLITE_OK ||
            sqlite3_bind_int(statement, first + 5, row.values[3]) != SQLITE_OK || !bind(first + 6, row.tag) ||
            sqlite3_bind_int(statement, first + 7, row.values[4]) != SQLITE_OK ||
            !bind(first + 8, row.truncation))
            return fail();
    }
    // After a failed step the statement is still reset so the kept batch statement can be bound
    // again; the waiting rows stay in place.
    if (sqlite3_step(statement) != SQLITE_DONE) {
        fail();
        sqlite3_reset(statement);
        return false;
    }
    if (sqlite3_reset(statement) != SQLITE_OK)
        return fail();
    // Every caller passes the number of all waiting rows, so after the erase no row refers into
    // m_texts and it can be emptied.
    m_rows.erase(m_rows.begin(), m_rows.begin() + count);
    m_texts.clear();
    return true;
}

// Writes the remaining fewer than 64 rows with a one-off statement of exactly their size,
// finalized by the guard. With no rows, nothing is prepared.
bool NativeSqlLink::flushInserts()
{
    if (m_rows.empty())
        return true;
    sqlite3_stmt *statement;
    if (!prepare(insertStatement(m_statementHead, int(m_rows.size())).constData(), &statement))
        return false;
    StatementGuard guard(statement);
    return writeRows(statement, int(m_rows.size()));
}

void NativeSqlLink::finishInserts()
{
    // Finalizing a null m_insert does nothing, so this works whether or not a full batch was ever
    // written.
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    m_rows.clear();
    m_texts.clear();
}

// Column 0 is the name, 1 to 3 are the positions and 4 is the truncation. The views point into the
// statement's memory and stay valid only until the next step, as HitSink requires.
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
    // The loop stops at the first non-row result; only SQLITE_DONE means every row was read.
    return rc == SQLITE_DONE || fail();
}

void NativeSqlLink::rollBack()
{
    finishInserts();
    // sqlite3_get_autocommit is nonzero when no transaction is open, including one SQLite has
    // already rolled back itself. So ROLLBACK runs only when there is something to undo, and its
    // result is ignored.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
}
