#pragma once

#include "DataProcess.h"
#include "SequonScanner.h"

#include <QString>

#include <vector>

class HitSet;

// The item on display in the main window: read again from the file and scanned as
// the reading scanned it (gaps removed unless sites are numbered by position), once
// for its highlighting, its hit table and the finding of a site.
class ShownItem
{
public:
    // Reads and scans item index of data, unless it is the item held already.
    void show(const DataProcess &data, int index);
    void clear();
    bool isEmpty() const { return m_index < 0; }

    const SequenceRecord &record() const { return m_record; }
    // Sequons and hits, at positions in scannedText().
    const SequonScan &scan() const { return m_scan; }
    // The residues without gaps, or the sequence as read.
    const QString &scannedText() const { return m_withoutGaps ? m_residues : m_record.sequence; }

    // The sequence as read, as rich text with every sequon red (across the gaps of
    // an aligned row).
    QString highlighted() const;
    // Where a position of scannedText() stands in the sequence as read.
    qsizetype letterOf(qsizetype position) const;
    // The position in scannedText() of the residue at a site of the set's numbering:
    // the N of the item's sequon there, else the residue itself when the site is a
    // position or a column; -1 when there is none.
    qsizetype positionAtSite(const HitSet &hits, int site) const;

private:
    int m_index = -1;
    SequenceRecord m_record;
    SequonScan m_scan;
    bool m_withoutGaps = false;
    QString m_residues;
    std::vector<int> m_columns; // of each residue, in the sequence as read
};
