#include "HitTableWriter.h"

#include "HitSet.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// The columns are padded to one width, as the table has always been created.
const char createStatement[] = "CREATE TABLE tempTable("
                               "id                INTEGER PRIMARY KEY, "
                               "upperItemName     VARCHAR(32)    NOT NULL, "
                               "indexNo           INTEGER        NOT NULL, "
                               "prefixPos         INTEGER        NOT NULL, "
                               "suffixPos         INTEGER        NOT NULL, "
                               "tag               VARCHAR(4)     NOT NULL, "
                               "tagPos            INTEGER        NOT NULL, "
                               "truncation        VARCHAR(64)    NOT NULL);";
const char insertHead[] =
    "INSERT INTO tempTable (id, upperItemName, indexNo, prefixPos, suffixPos, tag, tagPos, truncation)VALUES";

// Rows written by one statement: several rows per statement save most of the work
// SQLite does for each statement. 512 rows of 8 values each are within the 32,766
// values a statement may bind in SQLite since 3.32; fewer where the library allows
// fewer.
constexpr int batchRows = 512;
constexpr int valuesPerRow = 8;

QByteArray insertStatement(int rows)
{
    QByteArray sql = insertHead;
    for (int r = 0; r < rows; ++r)
        sql += r == 0 ? "(?, ?, ?, ?, ?, ?, ?, ?)" : ", (?, ?, ?, ?, ?, ?, ?, ?)";
    return sql;
}

// Finalizes a statement when it goes out of scope.
struct StatementGuard
{
    sqlite3_stmt *statement;
    ~StatementGuard() { sqlite3_finalize(statement); }
};

} // namespace

HitTableWriter::HitTableWriter(sqlite3 *db)
    : m_db(db), m_batchRows(std::clamp(sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / valuesPerRow, 1,
                                       batchRows))
{
}

HitTableWriter::~HitTableWriter()
{
    rollBack();
}

bool HitTableWriter::fail()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (m_error.isEmpty())
        m_error = QStringLiteral("The database failed without saying why.");
    return false;
}

bool HitTableWriter::prepare(const QByteArray &sql, sqlite3_stmt **statement)
{
    *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), statement, nullptr) != SQLITE_OK) {
        fail();
        sqlite3_finalize(*statement);
        *statement = nullptr;
        return false;
    }
    return true;
}

bool HitTableWriter::exec(const char *sql)
{
    sqlite3_stmt *statement;
    if (!prepare(QByteArray(sql), &statement))
        return false;
    StatementGuard guard{statement};
    int stepped;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    return stepped == SQLITE_DONE || fail();
}

bool HitTableWriter::begin()
{
    m_nextId = 1;
    finishInserts();
    // Reading the schema once in the transaction makes the connection notice what
    // another connection changed in it since (a tempTable dropped or made), before
    // the existence test relies on it.
    if (!exec("BEGIN IMMEDIATE;") || !exec("SELECT count(*) FROM sqlite_master;"))
        return false;
    // The existence test compiles a query of the table without reading it. A table
    // that is missing and a database that cannot be read both fail it; the
    // statements that follow tell the two apart.
    sqlite3_stmt *test = nullptr;
    const bool exists = sqlite3_prepare_v2(m_db, "SELECT * FROM tempTable;", -1, &test, nullptr) == SQLITE_OK;
    sqlite3_finalize(test);
    if (!exists && !(exec("DROP TABLE IF EXISTS tempTable;") && exec(createStatement)))
        return false;
    // Earlier versions named the program whose hits the table held; nothing reads
    // that any more.
    return exec("DROP TABLE IF EXISTS tempTableOwner;") && exec("DELETE FROM tempTable;");
}

bool HitTableWriter::writeStrain(const HitSet &hits, int strain)
{
    const qsizetype first = hits.firstHit(strain);
    const qsizetype end = hits.firstHit(strain + 1);
    if (first == end)
        return true;
    const auto keep = [this](std::string_view text) {
        const qsizetype offset = m_texts.size();
        m_texts.append(text.data(), qsizetype(text.size()));
        m_texts.append('\0');
        return offset;
    };
    qsizetype name = -1;
    for (qsizetype h = first; h < end; ++h) {
        const HitSet::Hit &hit = hits.hit(h);
        // The texts of the rows waiting: the name once per batch.
        if (name < 0)
            name = keep(hits.name(strain));
        const QByteArrayView letters = hits.tag(hit, &m_tagScratch);
        const qsizetype tag = keep(std::string_view(letters.data(), size_t(letters.size())));
        m_rows.push_back(Row{{m_nextId++, int(h - first + 1), hit.prefixPos, hit.suffixPos, hit.tagPos},
                             name,
                             tag,
                             keep(hits.peptides().bytes(hit.peptide))});
        if (m_rows.size() == size_t(m_batchRows)) {
            if (!m_insert && !prepare(insertStatement(m_batchRows), &m_insert))
                return false;
            if (!writeRows(m_insert, m_batchRows))
                return false;
            m_texts.truncate(0);
            name = -1;
        }
    }
    return true;
}

bool HitTableWriter::writeRows(sqlite3_stmt *statement, int count)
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
    if (sqlite3_step(statement) != SQLITE_DONE) {
        fail();
        sqlite3_reset(statement);
        return false;
    }
    if (sqlite3_reset(statement) != SQLITE_OK)
        return fail();
    m_rows.erase(m_rows.begin(), m_rows.begin() + count);
    return true;
}

bool HitTableWriter::flush()
{
    if (m_rows.empty())
        return true;
    sqlite3_stmt *statement;
    if (!prepare(insertStatement(int(m_rows.size())), &statement))
        return false;
    StatementGuard guard{statement};
    if (!writeRows(statement, int(m_rows.size())))
        return false;
    m_texts.truncate(0);
    return true;
}

bool HitTableWriter::commit()
{
    if (!flush())
        return false;
    finishInserts();
    return exec("COMMIT;");
}

void HitTableWriter::finishInserts()
{
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    m_rows.clear();
    m_texts.truncate(0);
}

void HitTableWriter::rollBack()
{
    finishInserts();
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
}

bool HitTableWriter::drop()
{
    rollBack();
    if (exec("BEGIN IMMEDIATE;") && exec("DROP TABLE IF EXISTS tempTable;") && exec("COMMIT;"))
        return true;
    const QString error = m_error;
    rollBack();
    m_error = error;
    return false;
}
