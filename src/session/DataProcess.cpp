#include "DataProcess.h"

#include "AnalysisJobs.h"
#include "Enzyme.h"
#include "FastaReader.h"
#include "FastaText.h"
#include "ProgressReporter.h"

#include "HitStore.h"
#include "StoreLease.h"
#include "StoringPipe.h"

#include <QFileInfo>

#include <utility>

namespace {

// The file's own name, without its folders.
QString shortName(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The program's working store, or null (and why) when start-up did not open it.
// The storing runs on a worker thread through it; nothing else uses it meanwhile.
HitStore *workingStore(QString *error)
{
    HitStore &store = HitStore::working();
    if (!store.isOpen()) {
        *error = QStringLiteral("The database \"temp.dat\" is not open.");
        return nullptr;
    }
    return &store;
}

} // namespace

DataProcess::DataProcess(const QString &fileName, QObject *parent) : QObject(parent), fileName(fileName)
{
    m_peptides.enzyme = &defaultEnzyme();
}

void DataProcess::setPeptideRequest(const PeptideRequest &request)
{
    m_peptides.enzyme = request.enzyme;
    m_peptides.missed = qBound(0, request.missed, 2);
    m_peptides.compareEnzymes = request.compareEnzymes;
}

DataProcess::~DataProcess()
{
    // The storing lets go of the reading first, which may wait for it.
    abandonPipe();
    if (m_piped) {
        m_piped->disconnect(this);
        m_piped->requestStop();
    }
    if (m_running) {
        m_running->disconnect(this);
        m_running->requestStop();
        m_running->wait();
    }
    if (m_piped)
        m_piped->wait();
}

void DataProcess::setProgressReporter(ProgressReporter *reporter)
{
    m_reporter = reporter;
}

ProgressReporter *DataProcess::progress()
{
    if (m_reporter)
        return m_reporter;
    if (!m_silent)
        m_silent = std::make_unique<SilentProgress>();
    return m_silent.get();
}

bool DataProcess::isBusy() const
{
    return !m_running.isNull();
}

void DataProcess::read()
{
    ScanSettings settings;
    settings.numbering = m_numbering;
    settings.keepOffsets = true;
    settings.keepSites = true;
    settings.peptides = m_peptides;
    startPipe(&settings);
    auto *job = new ReadJob(fileName, settings);
    m_running = job;
    connect(job, &Job::progressed, this, &DataProcess::readProgressed);
    const auto finish = [this, job] {
        m_running = nullptr;
        const FileScan &result = job->result();
        m_readError = result.status == FileScan::Status::Failed ? result.error : QString();
        m_numberingFailed = result.numberingFailed;
        m_lowerCaseItems = result.lowerCaseItems;
        m_poorlyAligned = result.poorlyAligned;
        m_otherText = result.otherText;
        if (result.status == FileScan::Status::Done) {
            m_hits = result.hits;
            m_offsets = result.offsets;
            m_accessPoints = result.accessPoints;
            m_gzipCursor.reset();
        } else {
            abandonPipe();
        }
        emit readFinished();
    };
    connect(job, &Job::succeeded, this, finish);
    connect(job, &Job::failed, this, finish);
    connect(job, &Job::stopped, this, finish);
    job->start();
}

void DataProcess::startPipe(ScanSettings *settings)
{
    // The store is held from here until the storing has committed or rolled back.
    // Should another user hold it, the storing comes after the reading, as it
    // would for a file read in one batch.
    HitStore &store = HitStore::working();
    if (!store.isOpen())
        return;
    StoreLease lease = StoreLease::take(store);
    if (!lease)
        return;
    m_pipe = std::make_shared<StoringPipe>(StoringPipe::Start::WhenReadingGoesOn);
    settings->sink = m_pipe;
    auto *job = new PipedStoreJob(m_pipe, std::move(lease));
    m_piped = job;
    job->start();
}

void DataProcess::abandonPipe()
{
    if (m_pipe)
        m_pipe->abandon();
    m_pipe.reset();
}

int DataProcess::itemCount() const
{
    return m_hits ? m_hits->strainCount() : 0;
}

QString DataProcess::itemName(int index) const
{
    const std::string_view name = m_hits->name(index);
    return fastaText(QByteArrayView(name.data(), qsizetype(name.size())));
}

SequenceRecord DataProcess::item(int index) const
{
    return readItem(index, 1 << 18);
}

QString DataProcess::itemNote(int index) const
{
    return readItem(index, 4096).note;
}

SequenceRecord DataProcess::readItem(int index, qsizetype blockSize) const
{
    SequenceRecord item;
    if (!m_offsets || index < 0 || index >= m_offsets->size())
        return item;
    const qint64 offset = (*m_offsets)[index];
    std::unique_ptr<FastaReader> plain;
    FastaReader *reader = nullptr;
    if (m_accessPoints) {
        reader = gzipReaderAt(offset);
    } else {
        plain = std::make_unique<FastaReader>(fileName, offset, blockSize);
        reader = plain.get();
    }
    FastaRecord record;
    if (reader->next(&record) != FastaReader::Status::Record)
        return item;
    // A file changed since it was read holds something else there: it is not
    // shown as this item.
    const std::string_view name = m_hits->name(index);
    if (record.name != QByteArrayView(name.data(), qsizetype(name.size())))
        return item;
    item.name = fastaText(record.name);
    item.note = fastaText(record.note);
    item.sequence = fastaText(record.sequence);
    item.read = true;
    return item;
}

FastaReader *DataProcess::gzipReaderAt(qint64 offset) const
{
    const QFileInfo file(fileName);
    const QPair<qint64, QDateTime> stamp(file.size(), file.lastModified());
    if (m_gzipCursor && stamp == m_gzipCursorStamp && m_gzipCursor->moveTo(offset))
        return m_gzipCursor.get();
    m_gzipCursor = std::make_unique<FastaReader>(fileName, offset, 1 << 16, m_accessPoints);
    m_gzipCursorStamp = stamp;
    return m_gzipCursor.get();
}

void DataProcess::insertData()
{
    if (!m_hits || m_running)
        return;
    m_stored = false;
    ProgressReporter *reporter = progress();
    reporter->begin(QStringLiteral("Insert Data..."), 0, itemCount() + 2,
                    ProgressReporter::Modality::Application);
    emit processing();
    // The rows written while the file was read are committed once the rest is.
    const std::shared_ptr<StoringPipe> pipe = std::exchange(m_pipe, nullptr);
    if (pipe && m_piped && !pipe->declined()) {
        if (watchStoring(m_piped))
            pipe->finish(itemCount());
        return;
    }
    if (pipe) {
        // It wrote nothing and ends at once, giving the store back.
        pipe->abandon();
        if (m_piped)
            m_piped->wait();
    }
    startStoring();
}

void DataProcess::startStoring()
{
    QString error;
    HitStore *store = workingStore(&error);
    if (!store) {
        storingFailed(error);
        return;
    }
    auto *job = new StoreJob(m_hits, store);
    watchStoring(job);
    job->start();
}

bool DataProcess::watchStoring(Job *job)
{
    m_running = job;
    ProgressReporter *reporter = progress();
    // The display is up: a press of its button is heard from here on.
    const QPointer<Job> guarded(job);
    reporter->setCancelHandler([guarded] {
        if (guarded)
            guarded->requestStop();
    });
    // A cancel asked for before the first item is noticed at the first item.
    bool cancelled = reporter->step(1);
    cancelled = reporter->step(2) || cancelled;
    if (cancelled)
        job->requestStop();
    // Then a step for each strain written; the last comes once the table is committed
    // and is the display's maximum.
    connect(job, &Job::progressed, this, [this, guarded](qint64 done, qint64) {
        if (done > 0 && progress()->step(int(done) + 2) && guarded)
            guarded->requestStop();
    });
    connect(job, &Job::succeeded, this, [this] {
        m_running = nullptr;
        progress()->setCancelHandler(nullptr);
        m_stored = true;
        emit processed();
        progress()->end();
    });
    connect(job, &Job::stopped, this, &DataProcess::storingStopped);
    connect(job, &Job::failed, this, &DataProcess::storingFailed);
    return !cancelled;
}

void DataProcess::storingStopped()
{
    m_running = nullptr;
    ProgressReporter *reporter = progress();
    reporter->setCancelHandler(nullptr);
    if (reporter->confirmCancel(shortName(fileName)) == ProgressReporter::CancelAnswer::Reload) {
        reporter->end();
        insertData();
        return;
    }
    QString error;
    HitStore *store = workingStore(&error);
    if (!store) {
        storingFailed(error);
        return;
    }
    auto *job = new DropJob(store);
    m_running = job;
    connect(job, &Job::succeeded, this, [this] {
        m_running = nullptr;
        emit processCancel();
        progress()->end();
    });
    connect(job, &Job::failed, this, &DataProcess::storingFailed);
    job->start();
}

void DataProcess::storingFailed(const QString &message)
{
    m_running = nullptr;
    m_stored = false;
    ProgressReporter *reporter = progress();
    reporter->setCancelHandler(nullptr);
    reporter->failed(message);
    emit processCancel();
    reporter->end();
}
