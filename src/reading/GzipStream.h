#pragma once

#include "GzipIndex.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

class QFile;

// The text of a gzip file, inflated as it is read: one member or several one
// after another (as concatenated files and blocked compressors make them).
class GzipStream
{
public:
    // Inflates the file from its start. taken: its first bytes, already read; the
    // file stands after them. The file must outlive the stream.
    GzipStream(QFile *file, QByteArrayView taken);
    ~GzipStream();
    GzipStream(const GzipStream &) = delete;
    GzipStream &operator=(const GzipStream &) = delete;

    // Inflates from an access point of this file instead, before the first read.
    // False when the file cannot be read there (errorText() says why).
    bool startAt(const GzipAccessPoint &point);
    // Records access points into index while reading on from the start; before
    // the first read.
    void keepAccessPoints(GzipIndex *index);

    // Up to max bytes of text; fewer only at the end of the text. 0 at the end, -1
    // when the file cannot be read or its data is damaged or cut short.
    qint64 read(char *to, qint64 max);
    // Reads and drops count bytes of text; false when they are not all there.
    bool skip(qint64 count);
    QString errorText() const;
    // How many bytes of the file have been read: progress, reaching the file's size
    // at the end.
    qint64 compressedPosition() const;

private:
    struct State;
    std::unique_ptr<State> d;
};
