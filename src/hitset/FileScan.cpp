#include "FileScan.h"

#include "FastaReader.h"
#include "FastaText.h"
#include "WorkControl.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

bool addRecord(HitSet &set, const SequonScanner &scanner, QByteArrayView name, QByteArrayView sequence,
               bool asciiSequence, SequonScan *scan)
{
    set.addStrain(name);
    bool added = true;
    if (asciiSequence) {
        scanner.scan(sequence, scan);
        for (const ScanHit &hit : scan->hits)
            added = added &&
                    set.addHit(hit.tagPos, hit.prefixPos, hit.suffixPos,
                               sequence.sliced(hit.prefixPos, SequonScanner::peptideLength(hit, sequence.size())));
        return added;
    }
    // Positions count UTF-16 units of the decoded text.
    const QString text = fastaText(sequence);
    scanner.scan(QStringView(text), scan);
    for (const ScanHit &hit : scan->hits)
        added = added &&
                set.addHit(hit.tagPos, hit.prefixPos, hit.suffixPos,
                           QStringView(text).sliced(hit.prefixPos, SequonScanner::peptideLength(hit, text.size())).toUtf8());
    return added;
}

namespace {

// Records copied out of the reader, many at a time: one thread reads the next
// batch while another scans this one.
struct RecordBatch
{
    struct Entry
    {
        qsizetype name;
        qsizetype nameLength;
        qsizetype note; // unused here; kept so that a batch describes whole records
        qsizetype sequence;
        qsizetype sequenceLength;
        qint64 offset;
        bool ascii;
    };

    QByteArray bytes;
    std::vector<Entry> records;
    FastaReader::Status status = FastaReader::Status::Record; // End or Failed ends the file
    qint64 position = 0;

    void add(const FastaRecord &record)
    {
        const qsizetype name = bytes.size();
        bytes.append(record.name);
        const qsizetype sequence = bytes.size();
        bytes.append(record.sequence);
        records.push_back(Entry{name, record.name.size(), 0, sequence, record.sequence.size(), record.offset,
                                record.asciiSequence});
    }
    QByteArrayView name(const Entry &entry) const { return QByteArrayView(bytes).sliced(entry.name, entry.nameLength); }
    QByteArrayView sequence(const Entry &entry) const
    {
        return QByteArrayView(bytes).sliced(entry.sequence, entry.sequenceLength);
    }
};

// Hands batches from the reading thread to the scanning one and back.
class BatchPipe
{
public:
    explicit BatchPipe(int batches) : m_batches(size_t(batches))
    {
        for (RecordBatch &batch : m_batches)
            m_free.push_back(&batch);
    }

    // The reading side: an empty batch, or null once the scanning side has quit.
    RecordBatch *takeFree()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_quit || !m_free.empty(); });
        if (m_quit)
            return nullptr;
        RecordBatch *batch = m_free.front();
        m_free.pop_front();
        return batch;
    }
    void putFilled(RecordBatch *batch)
    {
        {
            std::lock_guard lock(m_mutex);
            m_filled.push_back(batch);
        }
        m_changed.notify_all();
    }
    // The scanning side.
    RecordBatch *takeFilled()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_filled.empty(); });
        RecordBatch *batch = m_filled.front();
        m_filled.pop_front();
        return batch;
    }
    void putFree(RecordBatch *batch)
    {
        batch->bytes.truncate(0);
        batch->records.clear();
        {
            std::lock_guard lock(m_mutex);
            m_free.push_back(batch);
        }
        m_changed.notify_all();
    }
    void quit()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_changed.notify_all();
    }

private:
    std::vector<RecordBatch> m_batches;
    std::deque<RecordBatch *> m_free;
    std::deque<RecordBatch *> m_filled;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_quit = false;
};

void readBatches(FastaReader &reader, BatchPipe &pipe)
{
    constexpr qsizetype batchBytes = 4 << 20;
    constexpr size_t batchRecords = 8192;
    FastaRecord record;
    for (;;) {
        RecordBatch *batch = pipe.takeFree();
        if (!batch)
            return;
        FastaReader::Status status = FastaReader::Status::Record;
        while (batch->bytes.size() < batchBytes && batch->records.size() < batchRecords) {
            status = reader.next(&record);
            if (status != FastaReader::Status::Record)
                break;
            batch->add(record);
        }
        batch->status = status;
        batch->position = reader.position();
        pipe.putFilled(batch);
        if (status != FastaReader::Status::Record)
            return;
    }
}

} // namespace

FileScan FileScan::run(const QString &fileName, const ScanRules &rules, WorkControl *control, bool keepOffsets)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    FileScan result;
    result.hits = std::make_shared<HitSet>();
    if (keepOffsets)
        result.offsets = std::make_shared<ChunkedVector<qint64>>();
    const auto fail = [&result](const QString &error) {
        result.status = Status::Failed;
        result.error = error;
        result.hits = std::make_shared<HitSet>();
        result.offsets.reset();
    };

    FastaReader reader(fileName);
    const qint64 size = reader.fileSize();
    control->progress(0, size);
    BatchPipe pipe(3);
    std::thread reading(readBatches, std::ref(reader), std::ref(pipe));
    const SequonScanner scanner(rules);
    SequonScan scan;
    for (;;) {
        if (control->stopRequested()) {
            result.status = Status::Stopped;
            break;
        }
        RecordBatch *batch = pipe.takeFilled();
        for (const RecordBatch::Entry &entry : batch->records) {
            if (keepOffsets)
                result.offsets->push_back(entry.offset);
            if (!addRecord(*result.hits, scanner, batch->name(entry), batch->sequence(entry), entry.ascii, &scan)) {
                fail(QStringLiteral("The file holds more sequons than one run can keep (4,294,967,295)."));
                break;
            }
        }
        const FastaReader::Status status = batch->status;
        control->progress(batch->position, size);
        pipe.putFree(batch);
        if (result.status == Status::Failed || status != FastaReader::Status::Record)
            break;
    }
    pipe.quit();
    reading.join();
    if (result.status == Status::Done && !reader.errorText().isEmpty())
        fail(reader.errorText());
    if (result.status == Status::Done)
        control->progress(size, size);
    return result;
}
