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

void HitRows::addStrain(const HitSet &hits, int strain)
{
    const qsizetype first = hits.firstHit(strain);
    const qsizetype end = hits.firstHit(strain + 1);
    if (first == end)
        return;
    const std::string_view nameText = hits.name(strain);
    const qsizetype name = keep(nameText.data(), qsizetype(nameText.size()));
    for (qsizetype h = first; h < end; ++h) {
        const HitSet::Hit &hit = hits.hit(h);
        const QByteArrayView letters = hits.tag(hit, &m_tagScratch);
        const qsizetype tag = keep(letters.data(), letters.size());
        const std::string_view peptide = hits.peptides().bytes(hit.peptide);
        const qsizetype truncation = keep(peptide.data(), qsizetype(peptide.size()));
        m_rows.push_back(Row{{m_nextId++, int(h - first + 1), hit.prefixPos, hit.suffixPos, hit.tagPos},
                             name,
                             tag,
                             truncation});
    }
}

void HitRows::clear()
{
    m_rows.clear();
    m_texts.truncate(0);
}

qsizetype HitRows::keep(const char *text, qsizetype length)
{
    const qsizetype offset = m_texts.size();
    m_texts.append(text, length);
    m_texts.append('\0');
    return offset;
}

void HitRows::append(const HitRows &other, qsizetype from, qsizetype end)
{
    const char *texts = other.m_texts.constData();
    const auto copy = [this, texts](qsizetype offset) {
        return keep(texts + offset, qsizetype(qstrlen(texts + offset)));
    };
    // A strain's rows share their name.
    qsizetype lastName = -1;
    qsizetype keptName = -1;
    for (qsizetype r = from; r < end; ++r) {
        Row row = other.m_rows[size_t(r)];
        if (row.name != lastName) {
            lastName = row.name;
            keptName = copy(row.name);
        }
        row.name = keptName;
        row.tag = copy(row.tag);
        row.truncation = copy(row.truncation);
        m_rows.push_back(row);
    }
}

void HitRows::dropFront(qsizetype count)
{
    if (count == 0)
        return;
    m_rows.erase(m_rows.begin(), m_rows.begin() + count);
    if (m_rows.empty()) {
        m_texts.truncate(0);
        return;
    }
    // The texts of the rows kept lie from the first of them on, where they are
    // moved to the front.
    qsizetype start = m_texts.size();
    for (const Row &row : m_rows)
        start = std::min({start, row.name, row.tag, row.truncation});
    m_texts.remove(0, start);
    for (Row &row : m_rows) {
        row.name -= start;
        row.tag -= start;
        row.truncation -= start;
    }
}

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
    finishInserts();
    m_waiting = HitRows();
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
    m_waiting.addStrain(hits, strain);
    qsizetype written = 0;
    if (!writeFull(m_waiting, &written))
        return false;
    m_waiting.dropFront(written);
    return true;
}

bool HitTableWriter::write(const HitRows &rows)
{
    qsizetype next = 0;
    if (m_waiting.size() > 0) {
        // The rows waiting are made a whole statement first.
        next = std::min(rows.size(), m_batchRows - m_waiting.size());
        m_waiting.append(rows, 0, next);
        if (m_waiting.size() < m_batchRows)
            return true;
        qsizetype written = 0;
        if (!writeFull(m_waiting, &written))
            return false;
        m_waiting.clear();
    }
    if (!writeFull(rows, &next))
        return false;
    m_waiting.append(rows, next, rows.size());
    return true;
}

bool HitTableWriter::writeFull(const HitRows &rows, qsizetype *next)
{
    for (; rows.size() - *next >= m_batchRows; *next += m_batchRows) {
        if (!m_insert && !prepare(insertStatement(m_batchRows), &m_insert))
            return false;
        if (!writeRows(m_insert, rows, *next, m_batchRows))
            return false;
    }
    return true;
}

bool HitTableWriter::writeRows(sqlite3_stmt *statement, const HitRows &rows, qsizetype first, int count)
{
    const char *texts = rows.m_texts.constData();
    const auto bind = [statement, texts](int column, qsizetype offset) {
        return sqlite3_bind_text(statement, column, texts + offset, -1, SQLITE_STATIC) == SQLITE_OK;
    };
    for (int r = 0; r < count; ++r) {
        const HitRows::Row &row = rows.m_rows[size_t(first + r)];
        const int column = r * valuesPerRow;
        if (sqlite3_bind_int(statement, column + 1, row.values[0]) != SQLITE_OK ||
            !bind(column + 2, row.name) ||
            sqlite3_bind_int(statement, column + 3, row.values[1]) != SQLITE_OK ||
            sqlite3_bind_int(statement, column + 4, row.values[2]) != SQLITE_OK ||
            sqlite3_bind_int(statement, column + 5, row.values[3]) != SQLITE_OK ||
            !bind(column + 6, row.tag) ||
            sqlite3_bind_int(statement, column + 7, row.values[4]) != SQLITE_OK ||
            !bind(column + 8, row.truncation))
            return fail();
    }
    if (sqlite3_step(statement) != SQLITE_DONE) {
        fail();
        sqlite3_reset(statement);
        return false;
    }
    if (sqlite3_reset(statement) != SQLITE_OK)
        return fail();
    return true;
}

bool HitTableWriter::flush()
{
    if (m_waiting.size() == 0)
        return true;
    sqlite3_stmt *statement;
    if (!prepare(insertStatement(int(m_waiting.size())), &statement))
        return false;
    StatementGuard guard{statement};
    if (!writeRows(statement, m_waiting, 0, int(m_waiting.size())))
        return false;
    m_waiting.clear();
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
    m_waiting.clear();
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
