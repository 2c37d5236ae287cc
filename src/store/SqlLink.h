#pragma once

#include <QByteArrayView>
#include <QString>

class SequenceItem;

// Receives the rows of the hit table in id order, the texts as UTF-8 bytes that are
// valid only during the call.
class HitSink
{
public:
    virtual ~HitSink() = default;
    virtual void addHit(QByteArrayView upperItemName, int prefixPos, int suffixPos, int tagPos,
                        QByteArrayView truncation) = 0;
};

// The few kinds of statement the hit table runs, on one open database. Every call
// returns false on failure and leaves the database's own text in errorText(). Values
// are always bound, never written into statement text.
class SqlLink
{
public:
    virtual ~SqlLink() = default;

    // A statement without values.
    virtual bool exec(const char *sql) = 0;
    // A statement with one bound text value.
    virtual bool execWithText(const char *sql, const QString &value) = 0;
    // Whether the statement compiles (it is not run). A false answer sets errorText().
    virtual bool compiles(const char *sql) = 0;
    // Runs a query with one bound text value and gives the first column of its first
    // row as text; *found tells whether there was a row.
    virtual bool queryText(const char *sql, const QString &value, QString *result, bool *found) = 0;

    // Writes every hit of the item, numbering the rows from *nextId on, through
    // prepared statements kept until finishInserts(). statementHead is the insert
    // statement up to VALUES; a row is "(?, ?, ?, ?, ?, ?, ?, ?)" with id,
    // upperItemName, indexNo, prefixPos, suffixPos, tag, tagPos and truncation.
    // Rows may wait to be written together until flushInserts().
    virtual bool insertHits(const char *statementHead, const SequenceItem &item, int *nextId) = 0;
    // Writes the rows still waiting.
    virtual bool flushInserts() = 0;
    // Drops the insert statements and the rows still waiting.
    virtual void finishInserts() = 0;

    // Runs a query whose columns are upperItemName, prefixPos, suffixPos, tagPos and
    // truncation, handing every row to the sink.
    virtual bool readHits(const char *sql, HitSink &sink) = 0;

    // Rolls back the open transaction, if any; a transaction the database has already
    // ended on its own is not an error.
    virtual void rollBack() = 0;

    virtual QString errorText() const = 0;
};
