#include "HitStore.h"

#include "HitSet.h"
#include "HitTableWriter.h"
#include "WorkControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Runs one statement that gives no rows; false on any failure.
bool execute(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

HitStore::~HitStore()
{
    close();
}

HitStore &HitStore::working()
{
    static HitStore store;
    return store;
}

// The texts are those the window has always shown: SQLite's own words, then what
// was being done.
bool HitStore::fail(const char *context, int code)
{
    m_reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    m_error = m_reason + QLatin1Char(' ') + QLatin1String(context);
    m_locked = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
    if (!m_locked)
        close();
    return false;
}

bool HitStore::open(const QString &path, const Options &options)
{
    close();
    m_error.clear();
    m_reason.clear();
    m_locked = false;
    m_openingFailed = false;
    m_path = path;
    // One thread at a time: the connection's own mutex would only cost time, a
    // lock and an unlock at every value bound.
    const int flags = SQLITE_OPEN_NOMUTEX |
                      (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (opened != SQLITE_OK) {
        m_openingFailed = true;
        return fail("Error opening database", opened);
    }
    sqlite3_busy_timeout(m_db, options.busyTimeoutMs);
    if ((options.withoutSync || options.alone) && !execute(m_db, "PRAGMA synchronous = OFF;"))
        return fail("Error opening database", sqlite3_errcode(m_db));
    if (options.alone &&
        !(execute(m_db, "PRAGMA journal_mode = OFF;") && execute(m_db, "PRAGMA locking_mode = EXCLUSIVE;")))
        return fail("Error opening database", sqlite3_errcode(m_db));

    // SQLite opens lazily: the table list is read now, so that a file that cannot
    // be created or is not a database fails here and not at the first storing.
    sqlite3_stmt *query = nullptr;
    const int prepared =
        sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &query, nullptr);
    if (prepared != SQLITE_OK) {
        sqlite3_finalize(query);
        return fail("Unable to execute statement", prepared);
    }
    int stepped;
    while ((stepped = sqlite3_step(query)) == SQLITE_ROW)
        m_tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
    sqlite3_finalize(query);
    if (stepped != SQLITE_DONE) {
        m_tables.clear();
        return fail("Unable to fetch row", stepped);
    }
    return true;
}

void HitStore::close()
{
    sqlite3_close(m_db);
    m_db = nullptr;
    m_tables.clear();
}

bool HitStore::take()
{
    bool expected = false;
    return m_taken.compare_exchange_strong(expected, true);
}

void HitStore::give()
{
    m_taken = false;
}

bool HitStore::storeHits(const HitSet &hits, WorkControl *control)
{
    m_error.clear();
    if (!m_db) {
        m_error = QStringLiteral("The database \"%1\" is not open.").arg(m_path);
        return false;
    }
    NoWorkControl silent;
    WorkControl &work = control ? *control : silent;
    HitTableWriter writer(m_db);
    const int strains = hits.strainCount();
    bool done = writer.begin();
    for (int strain = 0; done && strain < strains; ++strain) {
        if (work.stopRequested()) {
            // No lock is held while the user is asked what to do next.
            writer.rollBack();
            return false;
        }
        work.progress(strain, strains);
        done = writer.writeStrain(hits, strain);
    }
    if (done && work.stopRequested()) {
        writer.rollBack();
        return false;
    }
    if (!done || !writer.commit()) {
        m_error = writer.errorText();
        writer.rollBack();
        return false;
    }
    work.progress(strains, strains);
    return true;
}

bool HitStore::dropHits()
{
    m_error.clear();
    if (!m_db) {
        m_error = QStringLiteral("The database \"%1\" is not open.").arg(m_path);
        return false;
    }
    HitTableWriter writer(m_db);
    if (writer.drop())
        return true;
    m_error = writer.errorText();
    return false;
}

namespace {

// The file a creating storing writes, removed should the process be ended by a
// signal meanwhile. A plain buffer, as the handler may touch nothing else.
char partPath[4096];

#ifdef Q_OS_UNIX
void removePartAndEnd(int signalNumber)
{
    if (partPath[0])
        ::unlink(partPath);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}
#endif

// The temporary name beside path that a database is written under until whole:
// in the same folder, so that the rename cannot cross file systems.
QString partNameBeside(const QString &path)
{
    const QFileInfo target(path);
    for (;;) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const QString part = target.dir().filePath(name);
        if (!QFileInfo::exists(part))
            return part;
    }
}

// Keeps the part file's name for the signal handler while it lives, and removes
// the file unless it was renamed.
class PartFile
{
public:
    explicit PartFile(const QString &path) : m_path(path)
    {
        const QByteArray bytes = QFile::encodeName(path);
        if (size_t(bytes.size()) < sizeof partPath) {
            std::memcpy(partPath, bytes.constData(), size_t(bytes.size()) + 1);
#ifdef Q_OS_UNIX
            struct sigaction action = {};
            action.sa_handler = removePartAndEnd;
            sigemptyset(&action.sa_mask);
            // A signal the process ignores stays ignored.
            for (size_t i = 0; i < std::size(m_signals); ++i) {
                m_handled[i] = ::sigaction(m_signals[i], nullptr, &m_previous[i]) == 0 &&
                               m_previous[i].sa_handler != SIG_IGN &&
                               ::sigaction(m_signals[i], &action, nullptr) == 0;
            }
#endif
        }
    }
    ~PartFile()
    {
        // Removed before the handlers go, so that no signal comes in between.
        if (!m_renamed)
            QFile::remove(m_path);
#ifdef Q_OS_UNIX
        for (size_t i = 0; i < std::size(m_signals); ++i) {
            if (m_handled[i])
                ::sigaction(m_signals[i], &m_previous[i], nullptr);
        }
#endif
        partPath[0] = '\0';
    }
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    QString path() const
    {
        return m_path;
    }

    // Syncs the whole file, renames it to target (which must not exist) and syncs
    // the folder, so that the name lasts too.
    bool moveTo(const QString &target, QString *reason)
    {
#ifdef Q_OS_UNIX
        const int file = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = file >= 0 && ::fsync(file) == 0;
        const int error = errno;
        if (file >= 0)
            ::close(file);
        if (!synced) {
            *reason = QString::fromLocal8Bit(std::strerror(error));
            return false;
        }
#endif
        QFile part(m_path);
        if (!part.rename(target)) {
            *reason = part.errorString();
            return false;
        }
        m_renamed = true;
#ifdef Q_OS_UNIX
        const int folder =
            ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
#endif
        return true;
    }

private:
    QString m_path;
    bool m_renamed = false;
#ifdef Q_OS_UNIX
    static constexpr int m_signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_previous[3] = {};
    bool m_handled[3] = {};
#endif
};

// Passes the progress on and, every few thousand strains, has the system start
// writing to disk what the storing has given it so far: the sync before the rename
// then finds little left to do. It waits for nothing.
class StreamingControl : public WorkControl
{
public:
    StreamingControl(const QString &path, WorkControl *control) : m_control(control)
    {
#ifdef Q_OS_LINUX
        m_file = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
#else
        Q_UNUSED(path);
#endif
    }
    ~StreamingControl() override
    {
#ifdef Q_OS_LINUX
        if (m_file >= 0)
            ::close(m_file);
#endif
    }
    StreamingControl(const StreamingControl &) = delete;
    StreamingControl &operator=(const StreamingControl &) = delete;

    void progress(qint64 done, qint64 total) override
    {
#ifdef Q_OS_LINUX
        if (m_file >= 0 && done % 2048 == 0)
            ::sync_file_range(m_file, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        if (m_control)
            m_control->progress(done, total);
    }
    bool stopRequested() const override
    {
        return m_control && m_control->stopRequested();
    }

private:
    WorkControl *m_control;
    int m_file = -1;
};

} // namespace

bool HitStore::storeInFile(const QString &path, const HitSet &hits, WorkControl *control, QString *reason,
                           bool *openingFailed)
{
    *openingFailed = false;
    HitStore store;
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        // Written in place, in one transaction: the other tables stay.
        if (!store.open(path)) {
            *reason = store.reason();
            *openingFailed = store.openingFailed();
            return false;
        }
        if (store.storeHits(hits, control))
            return true;
        *reason = store.errorText();
        return false;
    }
    PartFile part(partNameBeside(path));
    Options options;
    options.alone = true;
    if (!store.open(part.path(), options)) {
        *reason = store.reason();
        *openingFailed = store.openingFailed();
        return false;
    }
    {
        StreamingControl streaming(part.path(), control);
        if (!store.storeHits(hits, &streaming)) {
            *reason = store.errorText();
            return false;
        }
    }
    store.close();
    return part.moveTo(path, reason);
}
