#pragma once

#include "ChunkedVector.h"
#include "HitSet.h"
#include "ReferenceLookup.h"
#include "SequonScanner.h"

#include <QString>

#include <memory>

class GzipIndex;
class WorkControl;

// Hears the strains of a reading as they go into the hit set, batch by batch, on
// the thread that fills the set: strains first up to end - 1 are complete, with
// their hits; last tells the reading's final batch. The set grows on after the
// call, so nothing of it may be read elsewhere meanwhile: whatever the sink keeps
// of these strains it copies now. Not called once the reading has failed.
class HitSink
{
public:
    virtual ~HitSink() = default;
    virtual void strainsAdded(const HitSet &set, int first, int end, bool last) = 0;
};

// What a reading is asked for besides the file.
struct ScanSettings
{
    ScanRules rules;
    NumberingRequest numbering;
    // Keep where each record begins in the file, for reading it again.
    bool keepOffsets = false;
    // Keep every strain's sequons and covered span (HitSet::keepsSites()).
    bool keepSites = false;
    // Keep the hits: without them the set holds the strains and what keepSites and
    // peptides ask for, which is all that the peptide outputs need.
    bool keepHits = true;
    // The peptides to digest besides the hits (with keepSites only).
    PeptideRequest peptides;
    // Refuse a numbering start past the reference's last residue (every site would
    // be numbered before residue 1) as a numbering failure, before reading the file.
    bool startWithinReference = false;
    // Hears each batch of strains as it is added; may be null.
    std::shared_ptr<HitSink> sink;
};

// One run of reading and scanning a FASTA file: each record is read once and
// scanned once, and its hits go into the hit set.
struct FileScan
{
    enum class Status { Done, Stopped, Failed };

    Status status = Status::Done;
    // Why the file could not be read (Failed); the set is then empty.
    QString error;
    // Whether the failure is the numbering's (a reference not found, an alignment
    // of unequal lengths) rather than the file's reading.
    bool numberingFailed = false;
    std::shared_ptr<HitSet> hits;
    // How many items hold lower-case residues that, in upper case, would form
    // sequons: sequons are found in upper case only.
    int lowerCaseItems = 0;
    // How many items hold no residue letter at all: a header with no sequence lines
    // after it, or gaps alone.
    int noResidueItems = 0;
    // On a reference aligned to pairwise: how many strains align poorly to it
    // (ReferenceAligner::alignsPoorly()), each counted however many share its
    // sequence. 0 in the other numberings.
    int poorlyAligned = 0;
    // Whether the file has no header at all and its one item's text looks like
    // other text (tabs, commas, many characters that are no residue letters).
    bool otherText = false;
    // With otherText, the file's first line (FastaReader::firstLine()).
    QByteArray firstLine;
    // Where each record begins in the file, for reading it again (FastaReader's
    // offset); empty unless asked for.
    std::shared_ptr<ChunkedVector<qint64>> offsets;
    // For a gzip file, where inflating can begin to read a record again; null
    // otherwise, and unless offsets were asked for.
    std::shared_ptr<const GzipIndex> accessPoints;

    // Reads and scans the whole file. Progress counts bytes of the file.
    static FileScan run(const QString &fileName, const ScanSettings &settings, WorkControl *control);
    static FileScan run(const QString &fileName, const ScanRules &rules, WorkControl *control,
                        bool keepOffsets);
};

// Scans one record and adds it with its hits to the set; false when the set is full.
bool addRecord(HitSet &set, const SequonScanner &scanner, QByteArrayView name, QByteArrayView sequence,
               bool asciiSequence, SequonScan *scratch);
