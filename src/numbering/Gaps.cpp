#include "Gaps.h"

namespace {

template <class Char, class Text>
void removeGapsOf(const Char *gapped, qsizetype length, Text *residues, std::vector<int> *columns)
{
    residues->resize(length);
    columns->resize(size_t(length));
    qsizetype kept = 0;
    for (qsizetype column = 0; column < length; ++column) {
        const Char c = gapped[column];
        if (isGap(char16_t(c)))
            continue;
        (*residues)[kept] = typename Text::value_type(c);
        (*columns)[size_t(kept)] = int(column);
        ++kept;
    }
    residues->truncate(kept);
    columns->resize(size_t(kept));
}

} // namespace

void removeGaps(QByteArrayView gapped, QByteArray *residues, std::vector<int> *columns)
{
    removeGapsOf(reinterpret_cast<const unsigned char *>(gapped.data()), gapped.size(), residues, columns);
}

void removeGaps(QStringView gapped, QString *residues, std::vector<int> *columns)
{
    removeGapsOf(reinterpret_cast<const char16_t *>(gapped.utf16()), gapped.size(), residues, columns);
}
