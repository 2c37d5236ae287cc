#pragma once

#include <QByteArrayView>
#include <QString>

// Decodes text the reader handed out (always UTF-8) for display or for counting
// UTF-16 units. Unlike QString::fromUtf8 it keeps a byte order mark at the start,
// which the reader keeps as a letter of the text.
QString fastaText(QByteArrayView utf8);

// Whether the bytes are plain ASCII, as residue letters, names and peptides nearly
// always are: then a byte is a letter and a position.
bool isAsciiText(QByteArrayView bytes);
