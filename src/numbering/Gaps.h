#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// The gaps of an aligned sequence, '-' and '.', are no residues: they are taken out
// before scanning, and each residue keeps the column it stood in.

inline bool isGap(char16_t c)
{
    return c == u'-' || c == u'.';
}

// The residues of gapped and, for each, its column (from 0).
void removeGaps(QByteArrayView gapped, QByteArray *residues, std::vector<int> *columns);
void removeGaps(QStringView gapped, QString *residues, std::vector<int> *columns);
