#pragma once

#include "HitSet.h"
#include "ReferenceLookup.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class DataProcess;
class ProgressReporter;
class SiteNumbering;

// The open file of the window, without widgets: it reads a file off the GUI thread,
// reads the file on display again for a new numbering or new peptides, falls back
// to numbering by position when a new file's numbering fails, keeps the notices the
// status bar gives once the file is shown, and stores the hits of each file shown.
// The window shows what its signals tell.
class FileController : public QObject
{
    Q_OBJECT

public:
    explicit FileController(QObject *parent = nullptr);
    // Stops any reading or storing still running and waits for it.
    ~FileController() override;

    // The file on display (its hits read, storing begun), null before the first.
    DataProcess *dataProcess() const { return m_shown; }
    // Whether a file is being read, before it is shown.
    bool isReading() const { return m_opening != nullptr; }
    // Whether a file is being read or its hits stored.
    bool isBusy() const;
    // Where each file shown reports its storing; not owned.
    void setProgressReporter(ProgressReporter *reporter);

    // What a change of the numbering or peptides did.
    enum class Change {
        Kept,    // nothing: the same, or the file is busy or in use
        Taken,   // taken for the next file; there is none on display
        Reading, // the file on display is read again with it
    };

    // Whether the file on display is in use elsewhere (a result window aggregates
    // it): it is not read again meanwhile.
    void setInUse(std::function<bool()> inUse) { m_inUse = std::move(inUse); }

    // Reads a new file with the numbering in use (without a reference that is an
    // item of the file on display) and the peptides chosen; a numbering that cannot
    // number it falls back to position. readingStarted() follows, then fileRead() or
    // readingRefused(). False, and nothing happens, while busy.
    bool open(const QString &fileName);

    // The numbering asked for: the next file is read so, and the file on display
    // read again.
    Change setNumbering(const NumberingRequest &request);
    NumberingRequest numbering() const { return m_numbering; }
    // Which peptides the reading digests: an enzyme (null for the default) and its
    // missed cleavages, as setNumbering(). Once asked for, the peptides are digested
    // and the enzymes compared in every file read.
    Change setPeptideRequest(const PeptideRequest &request);
    PeptideRequest peptideRequest() const { return m_peptides; }
    // The Peptides view or the enzyme comparison was first asked for: the file on
    // display is read again with them.
    Change askForPeptides();
    Change askForEnzymeComparison();
    // The item on display: the one shown again once the file has been read again.
    void setCurrentItem(int item) { m_currentItem = item; }

    // The numbering of the file on display, or the one the next file is read with.
    SiteNumbering numberingInUse() const;
    // What the status bar's numbering label says, and its tooltip.
    QString numberingText() const;
    QString numberingToolTip() const;
    // What the status bar says once a file is shown of a numbering dropped or
    // failed on the way ("Reference … dropped. Sites now numbered …."); empty when
    // nothing was. Said once.
    QString takeNumberingNotice();

    // Starts storing the hits of the file on display in the working store.
    void store();

signals:
    void readingStarted(const QString &fileName);
    void readProgressed(const QString &fileName, int percent);
    // A file has been read and is now the one on display: show item `firstItem`.
    // newNumbering: the file or its numbering differs from the one shown before
    // (false when only its peptides changed).
    void fileRead(int firstItem, bool newNumbering);
    // A file could not be read; the file on display before stays. forNumbering: its
    // numbering failed (reason then is a full sentence); else the file held no item,
    // and reason is the system's, "the file is empty" or nothing.
    void readingRefused(bool forNumbering, const QString &reason);
    // The storing of the file on display (DataProcess's processing(), processed()
    // and processCancel()).
    void storing();
    void stored();
    void storingCancelled();

private:
    Change readAgain(const NumberingRequest &numbering, const PeptideRequest &peptides);
    void startReading(const QString &fileName, const NumberingRequest &numbering,
                      const PeptideRequest &peptides);
    void finishReading(DataProcess *opened);
    bool readByPositionInstead(DataProcess *opened);
    void refuse(DataProcess *opened);
    NumberingRequest numberingForNewFile(const QString &fileName);
    // What a reading digests of the peptides chosen: none until they are asked for.
    PeptideRequest readingRequest(PeptideRequest choice) const;
    // Takes the peptides a file was read with as the choice; one read without them
    // keeps the enzyme chosen.
    void keepPeptidesRead(const PeptideRequest &read);

    DataProcess *m_shown = nullptr;   // owned
    DataProcess *m_opening = nullptr; // owned: a file being read, not yet shown
    ProgressReporter *m_reporter = nullptr;
    std::function<bool()> m_inUse;
    NumberingRequest m_numbering;
    PeptideRequest m_peptides; // the choice: its enzyme is never null
    bool m_digest = false;     // whether files are read with the chosen peptides
    int m_currentItem = -1;
    int m_keptItem = -1; // the item to show again after a reading for a new numbering
    // Reading a new file: whether one its numbering fails is read by position, and
    // what the status bar says once it is shown of a numbering dropped.
    bool m_fallBackToPosition = false;
    QStringList m_numberingNotice;
};
