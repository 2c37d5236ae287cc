#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <zlib.h>

// The bytes as one gzip member, made in-process (as gzip -LEVEL makes it).
inline QByteArray gzipped(QByteArrayView text, int level = 6)
{
    z_stream zs{};
    // 16 + 15: a gzip header and trailer around the largest window.
    if (deflateInit2(&zs, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(qsizetype(deflateBound(&zs, uLong(text.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    zs.avail_in = uInt(text.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int status = deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return status == Z_STREAM_END ? out : QByteArray();
}

// The bytes cut into `members` pieces of about equal size, each its own gzip
// member, one after another (as concatenated .gz files and blocked compressors
// make them). The cuts fall anywhere: inside lines and characters too.
inline QByteArray gzippedMembers(QByteArrayView text, int members, int level = 6)
{
    QByteArray out;
    qsizetype from = 0;
    for (int m = 1; m <= members; ++m) {
        const qsizetype to = text.size() * m / members;
        out += gzipped(text.sliced(from, to - from), level);
        from = to;
    }
    return out;
}
