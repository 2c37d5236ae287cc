#pragma once

#include "Enzyme.h"
#include "FileScan.h"
#include "HitSet.h"

#include <QString>

#include <memory>

// A file read for the per-site tables: every strain's sites kept, numbered by
// position, by alignment column or on a reference (an item's name or a file). Null
// when the reading fails.
inline std::shared_ptr<const HitSet> siteHitsOf(const QString &file, const QString &reference = QString(),
                                                bool aligned = false)
{
    ScanSettings settings;
    settings.keepSites = true;
    settings.numbering.aligned = aligned;
    settings.numbering.reference = reference;
    const FileScan scan = FileScan::run(file, settings, nullptr);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}

// A file read for the peptide views: every strain's sites kept, with the peptides
// of the default enzyme and, when asked, the comparison of every enzyme. Null
// when the reading fails.
inline std::shared_ptr<const HitSet> peptideHitsOf(const QString &file, bool compareEnzymes = true)
{
    ScanSettings settings;
    settings.keepSites = true;
    settings.peptides.enzyme = &defaultEnzyme();
    settings.peptides.compareEnzymes = compareEnzymes;
    const FileScan scan = FileScan::run(file, settings, nullptr);
    return scan.status == FileScan::Status::Done ? scan.hits : nullptr;
}
