#pragma once

#include <QString>

#include <memory>

class HitSink;
class SequenceItem;
class SqlLink;

// The hit table tempTable in the default database connection, together with the
// small table tempTableOwner that names the process whose hits tempTable holds
// (several running programs may share one database file).
//
// Storing runs as one transaction: beginWrite(), passesExistenceTest(), makeEmpty(),
// insertItem() for every item, claim(), commit(). Reading runs as beginRead(),
// isOwnedBy(), readHits(), commit(). Every operation returns false on failure and
// leaves the database's text in errorText(); the caller then calls rollBack().
class HitTable
{
public:
    // Works on the default connection; statements go through the SQLite handle of
    // its driver when it has one, otherwise through QSqlQuery.
    HitTable();
    ~HitTable();
    HitTable(const HitTable &) = delete;
    HitTable &operator=(const HitTable &) = delete;

    // Whether statements go straight to the SQLite library.
    bool isNative() const { return m_native; }
    // Whether tables made from now on may use the SQLite handle (the default);
    // tests and benchmarks turn it off to run the QSqlQuery way.
    static void setNativeAllowed(bool allowed);

    bool beginWrite(); // takes the write lock at once, so no other writer slips in
    bool beginRead();
    bool commit();
    void rollBack();

    // Runs the existence test of tempTable ("SELECT * FROM tempTable;").
    bool passesExistenceTest();
    // Creates tempTable when it was missing, then deletes every row.
    bool makeEmpty(bool exists);
    // Writes one row per hit of the item, ids running on from *nextId.
    bool insertItem(const SequenceItem &item, int *nextId);
    // Writes the rows still waiting, then records that the table now holds the hits
    // of the owner with this stamp.
    bool claim(const QString &stamp);
    // Drops tempTable and forgets its owner, in a transaction of its own.
    bool drop();

    // Whether tempTable exists and holds the hits stored under this stamp.
    bool isOwnedBy(const QString &stamp, bool *owned);
    // Hands every row to the sink, in id order.
    bool readHits(HitSink &sink);

    QString errorText() const;

private:
    bool tableExists(const QString &name, bool *exists);

    std::unique_ptr<SqlLink> m_link;
    bool m_native = false;
};
