#pragma once

#include "SiteTable.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <optional>
#include <vector>

class HitSet;
class WorkControl;

// A site table with what a view filters on: the text of the distinct peptides at
// each row.
struct SiteListing
{
    std::shared_ptr<const SiteTable> table;
    // Each row's distinct peptides, each ended by a line break, with ASCII letters
    // in lower case, row after row: a million strains give some twenty megabytes,
    // which a filter searches in a few milliseconds where looking every peptide up
    // in the pool takes a quarter of a second.
    QByteArray peptideText;
    std::vector<qsizetype> rowTextStart; // rowCount() + 1 offsets into peptideText

    QByteArrayView rowPeptideText(int row) const
    {
        const qsizetype start = rowTextStart[size_t(row)];
        return QByteArrayView(peptideText).sliced(start, rowTextStart[size_t(row) + 1] - start);
    }

    // Aggregates a hit set that keeps sites; nullopt when control asked to stop.
    static std::optional<SiteListing> make(std::shared_ptr<const HitSet> hits,
                                           WorkControl *control = nullptr);
    // The same over a site table already counted.
    static std::optional<SiteListing> over(std::shared_ptr<const SiteTable> table,
                                           WorkControl *control = nullptr);
};

// ASCII letters in lower case, other bytes as they are: how peptideText and the
// texts searched in it are folded.
void foldAsciiCase(QByteArray &bytes);
