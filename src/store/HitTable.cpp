/*
 * Runs the hit table's statements through an SqlLink chosen when the table is made: a
 * NativeSqlLink on the default connection's sqlite3 handle when native use is allowed and the
 * driver offers one, otherwise a QtSqlLink. Each method is a short chain of link calls that stops
 * at the first failure and leaves the link's text for errorText(). Buffered inserts are flushed
 * before claim() records the stamp and before commit(), and the destructor calls rollBack() so an
 * early return leaves no transaction behind.
 */
#include "HitTable.h"

#include "NativeSqlLink.h"
#include "QtSqlLink.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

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
const char readStatement[] =
    "SELECT upperItemName, prefixPos, suffixPos, tagPos, truncation FROM tempTable ORDER BY id;";

// Read only by the constructor, so a change affects tables made afterwards, not existing ones.
bool nativeAllowed = true;

sqlite3 *nativeHandle(const QSqlDatabase &db)
{
    if (!nativeAllowed || !db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The pointer is read out only when the variant's type name is sqlite3*; any other driver gets
    // a QtSqlLink.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

HitTable::HitTable()
{
    // The false keeps the lookup from opening the connection; a closed connection ends up with a
    // QtSqlLink.
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (sqlite3 *handle = nativeHandle(db)) {
        m_link = std::make_unique<NativeSqlLink>(handle);
        m_native = true;
    } else {
        m_link = std::make_unique<QtSqlLink>(db);
    }
}

void HitTable::setNativeAllowed(bool allowed)
{
    nativeAllowed = allowed;
}

HitTable::~HitTable()
{
    // Callers that return early after a failure rely on this to end their transaction.
    m_link->rollBack();
}

bool HitTable::beginWrite()
{
    return m_link->exec("BEGIN IMMEDIATE;");
}

bool HitTable::beginRead()
{
    return m_link->exec("BEGIN;");
}

bool HitTable::commit()
{
    // Rows still buffered must reach the table inside this transaction; a failed flush leaves it
    // open for rollBack().
    if (!m_link->flushInserts())
        return false;
    m_link->finishInserts();
    return m_link->exec("COMMIT;");
}

void HitTable::rollBack()
{
    m_link->rollBack();
}

bool HitTable::passesExistenceTest()
{
    // The existence test compiles the query without reading its rows. A table that
    // is missing and a database that cannot be read both fail it; the statements
    // that follow tell the two apart.
    return m_link->compiles("SELECT * FROM tempTable;");
}

bool HitTable::makeEmpty(bool exists)
{
    // With exists true only the DELETE runs; otherwise any leftover table is dropped and remade
    // from createStatement first.
    if (!exists && !(m_link->exec("DROP TABLE IF EXISTS tempTable;") && m_link->exec(createStatement)))
        return false;
    return m_link->exec("DELETE FROM tempTable;");
}

bool HitTable::insertItem(const SequenceItem &item, int *nextId)
{
    return m_link->insertHits(insertHead, item, nextId);
}

bool HitTable::claim(const QString &stamp)
{
    // The rows come first: they may still wait to be written.
    return m_link->flushInserts() &&
           m_link->exec("CREATE TABLE IF NOT EXISTS tempTableOwner(stamp TEXT NOT NULL);") &&
           m_link->exec("DELETE FROM tempTableOwner;") &&
           m_link->execWithText("INSERT INTO tempTableOwner (stamp)VALUES(?);", stamp);
}

bool HitTable::drop()
{
    // Opens and commits its own transaction, so it must be called with none open, as insertData()
    // does after its rollBack().
    if (m_link->exec("BEGIN IMMEDIATE;") && m_link->exec("DROP TABLE IF EXISTS tempTable;") &&
        m_link->exec("DROP TABLE IF EXISTS tempTableOwner;") && m_link->exec("COMMIT;"))
        return true;
    m_link->rollBack();
    return false;
}

bool HitTable::tableExists(const QString &name, bool *exists)
{
    QString found;
    // Only whether a row comes back matters; the name read into found is not used.
    return m_link->queryText("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?;", name,
                             &found, exists);
}

bool HitTable::isOwnedBy(const QString &stamp, bool *owned)
{
    *owned = false;
    bool exists = false;
    if (!tableExists(QStringLiteral("tempTable"), &exists))
        return false;
    // A missing tempTable or a missing tempTableOwner both count as not owned, yet succeed, so the
    // caller writes the rows again rather than failing.
    if (!exists)
        return true;
    if (!tableExists(QStringLiteral("tempTableOwner"), &exists))
        return false;
    if (!exists)
        return true;
    QString owner;
    // The WHERE matches only this stamp, so owned comes out true just when it is the recorded one.
    if (!m_link->queryText("SELECT stamp FROM tempTableOwner WHERE stamp = ?;", stamp, &owner, owned))
        return false;
    return true;
}

bool HitTable::readHits(HitSink &sink)
{
    return m_link->readHits(readStatement, sink);
}

QString HitTable::errorText() const
{
    return m_link->errorText();
}
