#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class HitSet;
struct sqlite3;
struct sqlite3_stmt;

// Rows of tempTable made from strains of a hit set and not written yet: their
// numbers and their texts, copied out of the set, so that another thread can write
// them while the set grows. Ids count on from one strain to the next.
class HitRows
{
public:
    explicit HitRows(int firstId = 1) : m_nextId(firstId) {}

    // Adds the rows of one strain of the set: one per hit, indexNo from 1.
    void addStrain(const HitSet &hits, int strain);
    qsizetype size() const { return qsizetype(m_rows.size()); }
    // The id the next row gets.
    int nextId() const { return m_nextId; }
    // Drops the rows; the ids count on.
    void clear();
    // Drops the first count rows.
    void dropFront(qsizetype count);

private:
    friend class HitTableWriter;

    struct Row
    {
        int values[5];  // id, indexNo, prefixPos, suffixPos, tagPos
        qsizetype name; // the texts, in m_texts, each ending in a 0 byte
        qsizetype tag;
        qsizetype truncation;
    };

    qsizetype keep(const char *text, qsizetype length);
    // Appends rows from up to end - 1 of other, with copies of their texts.
    void append(const HitRows &other, qsizetype from, qsizetype end);

    std::vector<Row> m_rows;
    QByteArray m_texts;
    QByteArray m_tagScratch; // the sequon letters of a peptide that is not ASCII
    int m_nextId;
};

// Writes a hit set into tempTable, the table a user can open with other tools: one
// row per hit with the columns id, upperItemName, indexNo, prefixPos, suffixPos,
// tag, tagPos and truncation. Positions are 0-based, indexNo counts the hits of a
// strain from 1, ids count all rows from 1.
//
// A storing runs as one transaction: begin(), writeStrain() for every strain (or
// write() for rows made elsewhere), commit(). Every operation returns false on
// failure and leaves SQLite's own text in errorText(); the caller then calls
// rollBack(). Values are always bound.
class HitTableWriter
{
public:
    // Works on an open SQLite connection, which it does not own.
    explicit HitTableWriter(sqlite3 *db);
    ~HitTableWriter();
    HitTableWriter(const HitTableWriter &) = delete;
    HitTableWriter &operator=(const HitTableWriter &) = delete;

    // Takes the write lock at once (so no other writer slips in), creates tempTable
    // when it is missing or cannot be read as a table, and deletes its rows.
    bool begin();
    // Writes the rows of one strain of the set.
    bool writeStrain(const HitSet &hits, int strain);
    // Writes rows made from the strains that follow those written so far, their ids
    // counting on from them.
    bool write(const HitRows &rows);
    // Writes the rows still waiting and commits.
    bool commit();
    void rollBack();
    // Drops tempTable, in a transaction of its own: what an abandoned storing leaves.
    bool drop();

    QString errorText() const { return m_error; }

private:
    bool fail();
    bool exec(const char *sql);
    bool prepare(const QByteArray &sql, sqlite3_stmt **statement);
    // Writes count rows of rows, from the row first, with one statement.
    bool writeRows(sqlite3_stmt *statement, const HitRows &rows, qsizetype first, int count);
    // Writes rows from *next on in whole statements, moving *next past them.
    bool writeFull(const HitRows &rows, qsizetype *next);
    bool flush();
    void finishInserts();

    sqlite3 *m_db;
    int m_batchRows;                  // rows a full insert statement writes
    sqlite3_stmt *m_insert = nullptr; // inserts a whole batch of rows
    HitRows m_waiting;                // fewer than a whole statement's, written with the next rows
    QString m_error;
};
