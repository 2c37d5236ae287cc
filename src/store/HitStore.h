#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

class HitSet;
class WorkControl;
struct sqlite3;

// An SQLite connection of its own that holds tempTable: the window's "temp.dat"
// and the batch command's --db file both go through one.
//
// A store is used by one thread at a time. The thread that opened it hands it to a
// storing job for the job's duration through a StoreLease, and touches it again only
// once the job has given the lease back; a second lease meanwhile is empty.
class HitStore
{
public:
    struct Options
    {
        bool readOnly = false;
        // How long a statement waits for a lock that another connection holds.
        int busyTimeoutMs = 5000;
        // Writes without waiting for the disk: for a working copy that the next
        // open writes again, whose loss in a crash costs nothing else.
        bool withoutSync = false;
        // For a file nobody else knows of, whose failed writing is thrown away: no
        // rollback journal, and the lock taken once and kept.
        bool alone = false;
    };

    HitStore() = default;
    ~HitStore();
    HitStore(const HitStore &) = delete;
    HitStore &operator=(const HitStore &) = delete;

    // Opens the file, creating it when missing, and reads its list of tables, so
    // that a file that cannot be created or is not a database fails here. On
    // failure the connection is closed (but for a database another connection
    // holds locked, which stays open: see locked()) and errorText() says why.
    bool open(const QString &path, const Options &options);
    bool open(const QString &path) { return open(path, Options()); }
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // The user tables found by open(), in the database's order.
    QStringList tables() const { return m_tables; }
    // Why the last open() failed, in the words the program has always shown.
    QString errorText() const { return m_error; }
    // SQLite's own words for the last failure, without what was being done.
    QString reason() const { return m_reason; }
    // Whether the last open() failed only because another connection held a lock.
    bool locked() const { return m_locked; }
    // Whether the last open() failed in opening the file, before reading it.
    bool openingFailed() const { return m_openingFailed; }

    // Writes every hit of the set into tempTable in one transaction, strain by
    // strain; control (may be null) hears the progress and may stop it, which rolls
    // back. Returns false on a failure or a stop; errorText() then says why (empty
    // after a stop). The caller holds the store's lease.
    bool storeHits(const HitSet &hits, WorkControl *control);
    // Drops tempTable: what an abandoned storing leaves. The caller holds the store's
    // lease.
    bool dropHits();

    // Writes the hit set into tempTable of the database file at path, with SQLite's
    // words in *reason on failure (*openingFailed tells a file that could not be
    // opened). A file that exists is written in place in one transaction and keeps
    // its other tables. A file that does not is written under a temporary name
    // beside it, synced and renamed once whole: a failure, a stop or an interruption
    // leaves nothing at path.
    static bool storeInFile(const QString &path, const HitSet &hits, WorkControl *control, QString *reason,
                            bool *openingFailed);

    // The connection, for the thread that holds the store.
    sqlite3 *handle() const { return m_db; }

    // The one store of the window's program, on "temp.dat"; open once start-up
    // has opened it.
    static HitStore &working();

private:
    friend class StoreLease;
    // Claims the store for one user; false while another holds it.
    bool take();
    void give();

    bool fail(const char *context, int code);

    sqlite3 *m_db = nullptr;
    QString m_path;
    QStringList m_tables;
    QString m_error;
    QString m_reason;
    bool m_locked = false;
    bool m_openingFailed = false;
    std::atomic<bool> m_taken{false};
};
