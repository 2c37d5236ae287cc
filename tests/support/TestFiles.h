#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A file of tests/data.
inline QString fixture(const QString &name)
{
    return QStringLiteral(QUENMARK_TEST_DATA "/") + name;
}

// A file's bytes, or a marker that no output can equal when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

// Writes the bytes in place of what the file held; true when all were written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
