#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class HitSet;
struct sqlite3;
struct sqlite3_stmt;

// Writes a hit set into tempTable, the table a user can open with other tools: one
// row per hit with the columns id, upperItemName, indexNo, prefixPos, suffixPos,
// tag, tagPos and truncation. Positions are 0-based, indexNo counts the hits of a
// strain from 1, ids count all rows from 1.
//
// A storing runs as one transaction: begin(), writeStrain() for every strain,
// commit(). Every operation returns false on failure and leaves SQLite's own text in
// errorText(); the caller then calls rollBack(). Values are always bound.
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
    bool writeRows(sqlite3_stmt *statement, int count);
    bool flush();
    void finishInserts();

    // A row waiting to be written; its texts lie in m_texts.
    struct Row
    {
        int values[5]; // id, indexNo, prefixPos, suffixPos, tagPos
        qsizetype name;
        qsizetype tag;
        qsizetype truncation;
    };

    sqlite3 *m_db;
    int m_batchRows; // rows a full insert statement writes
    sqlite3_stmt *m_insert = nullptr; // inserts a whole batch of rows
    std::vector<Row> m_rows;
    QByteArray m_texts;
    QByteArray m_tagScratch; // the sequon letters of a peptide that is not ASCII
    int m_nextId = 1;
    QString m_error;
};
