/*
 * Turns a reader's record into a value that owns its bytes, so records from two readings can be
 * checked with ==.
 */
#pragma once

#include "FastaReader.h"

#include <QByteArray>

// A record copied out of the reader's buffers, to compare readings.
struct CopiedRecord
{
    QByteArray name;
    QByteArray note;
    QByteArray sequence;
    bool ascii = true;
    qint64 offset = -1;

    bool operator==(const CopiedRecord &other) const
    {
        // Offset counts too: the same text read at another offset is unequal.
        return name == other.name && note == other.note && sequence == other.sequence &&
               ascii == other.ascii && offset == other.offset;
    }
};

inline CopiedRecord copied(const FastaRecord &record)
{
    // toByteArray copies the viewed bytes, so the copy stays valid when the reader's buffers
    // change.
    return CopiedRecord{record.name.toByteArray(), record.note.toByteArray(), record.sequence.toByteArray(),
                        record.asciiSequence, record.offset};
}
