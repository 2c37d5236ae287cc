#include "FileScan.h"

#include "FastaReader.h"
#include "FastaText.h"
#include "WorkControl.h"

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

FileScan FileScan::run(const QString &fileName, const ScanRules &rules, WorkControl *control, bool keepOffsets)
{
    NoWorkControl none;
    if (!control)
        control = &none;
    FileScan result;
    result.hits = std::make_shared<HitSet>();
    if (keepOffsets)
        result.offsets = std::make_shared<ChunkedVector<qint64>>();

    FastaReader reader(fileName);
    const SequonScanner scanner(rules);
    SequonScan scan;
    FastaRecord record;
    control->progress(0, reader.fileSize());
    qint64 nextReport = 0;
    for (;;) {
        const FastaReader::Status status = reader.next(&record);
        if (status == FastaReader::Status::End)
            break;
        if (status == FastaReader::Status::Failed) {
            result.status = Status::Failed;
            result.error = reader.errorText();
            result.hits = std::make_shared<HitSet>();
            result.offsets.reset();
            return result;
        }
        if (keepOffsets)
            result.offsets->push_back(record.offset);
        if (!addRecord(*result.hits, scanner, record.name, record.sequence, record.asciiSequence, &scan)) {
            result.status = Status::Failed;
            result.error = QStringLiteral("The file holds more sequons than one run can keep (4,294,967,295).");
            result.hits = std::make_shared<HitSet>();
            result.offsets.reset();
            return result;
        }
        if (reader.position() >= nextReport) {
            nextReport = reader.position() + (1 << 20);
            control->progress(reader.position(), reader.fileSize());
            if (control->stopRequested()) {
                result.status = Status::Stopped;
                return result;
            }
        }
    }
    control->progress(reader.fileSize(), reader.fileSize());
    return result;
}
