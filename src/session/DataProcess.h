#pragma once

#include "ChunkedVector.h"
#include "HitSet.h"
#include "ReferenceLookup.h"

#include <QDateTime>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <memory>

class FastaReader;
class GzipIndex;
class Job;
class ProgressReporter;
class SilentProgress;
class StoringPipe;
struct ScanSettings;

// One item of the file as read again for display.
struct SequenceRecord
{
    QString name;
    QString note;
    QString sequence;
    bool read = false; // false when the file cannot be read there any more, or changed
};

// The per-file object of the window. It reads and scans the file once, on a worker
// thread, into a hit set and an index of where each item begins; it stores every
// hit in tempTable of the program's working store (HitStore::working()), while it
// reads the file when that is more than a batch of the reading. The result
// windows aggregate its hits (ResultAggregation). The signals processing(),
// processed() and processCancel() tell the window's controls what the storing does.
class DataProcess : public QObject
{
    Q_OBJECT

public:
    explicit DataProcess(const QString &fileName, QObject *parent = nullptr);
    // Stops any work still running and waits for it.
    ~DataProcess() override;

    QString filePath() const { return fileName; }

    // How the reading numbers sites; set before read(). The plain numbering (by
    // position) by default.
    void setNumbering(const NumberingRequest &request) { m_numbering = request; }
    NumberingRequest numberingRequest() const { return m_numbering; }
    // Which peptides the reading digests at each sequon: an enzyme's (null: none),
    // with up to `missed` missed cleavages (0 to 2); set before read().
    // defaultEnzyme() with no missed cleavage, and no comparison of the enzymes, by
    // default.
    void setPeptideRequest(const PeptideRequest &request);
    PeptideRequest peptideRequest() const { return m_peptides; }

    // Reading: starts reading and scanning the file; readFinished() follows. The hit
    // set keeps every strain's sequons and covered sites, for the Sites window.
    void read();
    // Why the file could not be read (the system's reason); empty when it was read,
    // even if it held no item.
    QString readError() const { return m_readError; }
    // Whether the reading failed for its numbering (a reference not found, an
    // alignment of unequal lengths): readError() then says why in a full sentence.
    bool numberingFailed() const { return m_numberingFailed; }
    // What the reading noticed of the file (FileScan): items whose lower case hides
    // sequons, and a file with no header that looks like other text.
    int lowerCaseItems() const { return m_lowerCaseItems; }
    bool looksLikeOtherText() const { return m_otherText; }
    // On a reference aligned to pairwise: how many strains align poorly to it.
    int poorlyAligned() const { return m_poorlyAligned; }
    // Indexes run from 0 to itemCount() - 1; 0 until the reading has finished.
    int itemCount() const;
    QString itemName(int index) const;
    // The item as it stands in the file, read again from where it begins; not read
    // when the file has gone or changed since.
    SequenceRecord item(int index) const;
    // The item's note alone, read from a few kilobytes at its place: for lists of
    // many items. Empty when the file has changed there.
    QString itemNote(int index) const;
    // Every hit of the file; null until the reading has finished.
    std::shared_ptr<const HitSet> hits() const { return m_hits; }

    // Where long work reports progress; null means silent. Not owned.
    void setProgressReporter(ProgressReporter *reporter);

    // Storing: writes every hit into tempTable behind the reporter's display.
    // processing() comes first, then processed() when the table is complete, or
    // processCancel() when the user abandoned the storing or the database failed.
    void insertData();
    // Whether tempTable holds this file's hits from the last storing.
    bool isStored() const { return m_stored; }
    // Whether a reading or storing is still running.
    bool isBusy() const;

signals:
    void readProgressed(qint64 done, qint64 total);
    void readFinished();
    void processing();
    void processed();
    void processCancel();

private:
    SequenceRecord readItem(int index, qsizetype blockSize) const;
    FastaReader *gzipReaderAt(qint64 offset) const;
    ProgressReporter *progress();
    void startPipe(ScanSettings *settings);
    void abandonPipe();
    void startStoring();
    bool watchStoring(Job *job);
    void storingStopped();
    void storingFailed(const QString &message);

    QString fileName;
    QString m_readError;
    NumberingRequest m_numbering;
    PeptideRequest m_peptides;
    bool m_numberingFailed = false;
    int m_lowerCaseItems = 0;
    int m_poorlyAligned = 0;
    bool m_otherText = false;
    std::shared_ptr<HitSet> m_hits;
    std::shared_ptr<const ChunkedVector<qint64>> m_offsets;
    std::shared_ptr<const GzipIndex> m_accessPoints; // a gzip file's, for reading items again
    // A gzip file's reader kept from one item to the next: items near each other
    // (a list of notes) are inflated on from the last one instead of each from an
    // access point. Dropped when the file's size or time changes.
    mutable std::unique_ptr<FastaReader> m_gzipCursor;
    mutable QPair<qint64, QDateTime> m_gzipCursorStamp;
    ProgressReporter *m_reporter = nullptr;
    std::unique_ptr<SilentProgress> m_silent;
    bool m_stored = false;
    QPointer<Job> m_running; // the reading, storing or dropping under way
    // The storing that runs along with the reading, until insertData() asks for its
    // rows or they are abandoned; its job lasts until it has committed or rolled back.
    std::shared_ptr<StoringPipe> m_pipe;
    QPointer<Job> m_piped;
};
