#include "FileScan.h"

#include "FastaReader.h"
#include "FastaText.h"
#include "WorkControl.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Scans a record's sequence and hands each hit with its peptide, in UTF-8, to
// visit. Positions count bytes of ASCII text and UTF-16 units of any other.
template <class Visit>
void forEachPeptide(const SequonScanner &scanner, QByteArrayView sequence, bool asciiSequence,
                    SequonScan *scan, Visit visit)
{
    if (asciiSequence) {
        scanner.scan(sequence, scan);
        for (const ScanHit &hit : scan->hits)
            visit(hit, sequence.sliced(hit.prefixPos, SequonScanner::peptideLength(hit, sequence.size())));
        return;
    }
    const QString text = fastaText(sequence);
    scanner.scan(QStringView(text), scan);
    for (const ScanHit &hit : scan->hits)
        visit(
            hit,
            QStringView(text).sliced(hit.prefixPos, SequonScanner::peptideLength(hit, text.size())).toUtf8());
}

} // namespace

bool addRecord(HitSet &set, const SequonScanner &scanner, QByteArrayView name, QByteArrayView sequence,
               bool asciiSequence, SequonScan *scan)
{
    set.addStrain(name);
    bool added = true;
    forEachPeptide(scanner, sequence, asciiSequence, scan, [&](const ScanHit &hit, QByteArrayView peptide) {
        added = added && set.addHit(hit.tagPos, hit.prefixPos, hit.suffixPos, peptide);
    });
    return added;
}

namespace {

// Records copied out of the reader and scanned, many at a time: one thread reads
// and scans the next batch while another puts this one into the hit set.
struct RecordBatch
{
    struct Hit
    {
        int tagPos;
        int prefixPos;
        int suffixPos;
        qsizetype peptide; // in bytes
        qsizetype peptideLength;
    };
    struct Entry
    {
        qsizetype name;
        qsizetype nameLength;
        size_t firstHit; // in hits; the entry's hits run to the next entry's first
        qint64 offset;
    };

    QByteArray bytes;
    std::vector<Entry> records;
    std::vector<Hit> hits;
    FastaReader::Status status = FastaReader::Status::Record; // End or Failed ends the file
    qint64 position = 0;

    void add(const FastaRecord &record, const SequonScanner &scanner, SequonScan *scan)
    {
        const qsizetype name = bytes.size();
        bytes.append(record.name);
        records.push_back(Entry{name, record.name.size(), hits.size(), record.offset});
        forEachPeptide(scanner, record.sequence, record.asciiSequence, scan,
                       [this](const ScanHit &hit, QByteArrayView peptide) {
                           const qsizetype at = bytes.size();
                           bytes.append(peptide);
                           hits.push_back(Hit{hit.tagPos, hit.prefixPos, hit.suffixPos, at, peptide.size()});
                       });
    }
    size_t hitsEnd(size_t record) const
    {
        return record + 1 < records.size() ? records[record + 1].firstHit : hits.size();
    }
    QByteArrayView text(qsizetype at, qsizetype length) const
    {
        return QByteArrayView(bytes).sliced(at, length);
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
        batch->hits.clear();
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

void readBatches(FastaReader &reader, const SequonScanner &scanner, BatchPipe &pipe)
{
    constexpr qsizetype batchBytes = 4 << 20;
    constexpr size_t batchRecords = 8192;
    FastaRecord record;
    SequonScan scan;
    for (;;) {
        RecordBatch *batch = pipe.takeFree();
        if (!batch)
            return;
        FastaReader::Status status = FastaReader::Status::Record;
        while (batch->bytes.size() < batchBytes && batch->records.size() < batchRecords) {
            status = reader.next(&record);
            if (status != FastaReader::Status::Record)
                break;
            batch->add(record, scanner, &scan);
        }
        batch->status = status;
        batch->position = reader.position();
        pipe.putFilled(batch);
        if (status != FastaReader::Status::Record)
            return;
    }
}

} // namespace

FileScan FileScan::run(const QString &fileName, const ScanRules &rules, WorkControl *control,
                       bool keepOffsets)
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
    const SequonScanner scanner(rules);
    std::thread reading(readBatches, std::ref(reader), std::cref(scanner), std::ref(pipe));
    for (;;) {
        if (control->stopRequested()) {
            result.status = Status::Stopped;
            break;
        }
        RecordBatch *batch = pipe.takeFilled();
        HitSet &set = *result.hits;
        for (size_t r = 0; r < batch->records.size() && result.status != Status::Failed; ++r) {
            const RecordBatch::Entry &entry = batch->records[r];
            if (keepOffsets)
                result.offsets->push_back(entry.offset);
            set.addStrain(batch->text(entry.name, entry.nameLength));
            for (size_t h = entry.firstHit; h < batch->hitsEnd(r); ++h) {
                const RecordBatch::Hit &hit = batch->hits[h];
                if (!set.addHit(hit.tagPos, hit.prefixPos, hit.suffixPos,
                                batch->text(hit.peptide, hit.peptideLength))) {
                    fail(
                        QStringLiteral("The file holds more sequons than one run can keep (4,294,967,295)."));
                    break;
                }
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
