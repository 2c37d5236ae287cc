#include "FileScan.h"

#include "CollectionYear.h"
#include "Enzyme.h"
#include "FastaReader.h"
#include "FastaText.h"
#include "InputChecks.h"
#include "ParallelWork.h"
#include "SiteMapper.h"
#include "WorkControl.h"

#include <QDate>

#include <algorithm>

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

// How many of the ascending sequons lie from first to last, counted outwards from
// sequon k, the one a peptide was digested for: a peptide reaches few others. Its
// own may lie before first, as the scanner's peptides may begin after the N.
int sequonsWithin(const std::vector<int> &sequons, size_t k, int first, int last)
{
    size_t low = k;
    size_t high = k + 1;
    while (low > 0 && sequons[low - 1] >= first)
        --low;
    while (high < sequons.size() && sequons[high] <= last)
        ++high;
    return int(high - low) - (sequons[k] < first ? 1 : 0);
}

// Records copied out of the reader and scanned, many at a time: one thread reads
// and scans the next batch while another puts this one into the hit set. When
// peptides are asked for, a third digests each batch in between.
struct RecordBatch
{
    struct Hit
    {
        int tagPos;
        int prefixPos;
        int suffixPos;
        int site;          // -1: the position; before pairwise alignment, the sequon's number
        qsizetype peptide; // in bytes
        qsizetype peptideLength;
    };
    struct Entry
    {
        qsizetype name;
        qsizetype nameLength;
        size_t firstHit; // in hits; the entry's hits run to the next entry's first
        qint64 offset;
        size_t firstSequon;        // in sequons, when sites are kept
        size_t firstUndecided = 0; // in undecided, when sites are kept
        int firstSite = 1;         // the span of sites covered
        int lastSite = 0;
        int sequence = -1;      // for pairwise alignment
        int year = unknownYear; // when sites are kept
        qsizetype residues = 0; // in digestBytes, when peptides are asked for
        qsizetype residuesLength = 0;
        bool asciiResidues = false;
    };
    // A peptide the request digests from a record's sequon, as the hit set counts
    // it. Small, as a batch holds a few hundred thousand: a digested record is far
    // shorter than 2^24 residues.
    struct Peptide
    {
        quint32 letters; // in digestBytes: the record's own residues
        quint32 length;
        quint32 hash;   // PeptideTally::hashOf()
        quint16 record; // in the batch
        quint8 missed;
        quint8 sequons; // of the record's sequons, those with their N inside
    };
    // The peptides of one site, records in file order: they are counted site by
    // site, with one site's counts at hand at a time. Their letters stay in the
    // records' residues, as a peptide may be long and several sites share it.
    struct SiteBucket
    {
        std::vector<Peptide> peptides;
    };

    QByteArray bytes;
    QByteArray header; // scratch for yearOf()
    std::vector<Entry> records;
    std::vector<Hit> hits;
    std::vector<int> sequons;          // their sites, when kept
    std::vector<int> undecided;        // the sites of undecided sequons, when sites are kept
    QByteArray digestBytes;            // the residues of the records, when asked for
    std::vector<int> sequonPositions;  // the positions of the records' sequons, as sequons
    std::vector<int> bucketSites;      // the sites of buckets, ascending
    std::vector<SiteBucket> buckets;   // the peptides the request digests, by site
    bool keepHits = true;              // as the reading is asked
    std::vector<quint16> enzymeMasks;  // one per sequon, when asked for
    std::vector<SequonPeptide> digest; // scratch
    std::vector<int> recordSequons;    // scratch
    std::vector<int> toAlign;          // scratch: the positions whose sites an alignment gives
    std::vector<quint16> masks;        // scratch
    FastaReader::Status status = FastaReader::Status::Record; // End or Failed ends the file
    QString error;                                            // why the batch failed, if not the reader
    int lowerCaseItems = 0;                                   // records whose lower case hides sequons
    int noResidueItems = 0;                                   // records without a residue letter
    int poorlyAligned = 0;  // records that align poorly to the reference (pairwise)
    bool otherText = false; // the file's first record has no header and looks like other text
    bool alignmentStopped = false; // a stop came while its sequences were aligned: its sites are unknown
    qint64 position = 0;

    // The peptides of a record's sequons, into the buckets of their sites, and for
    // a comparison of enzymes, the enzymes that give each sequon a detectable one.
    // Peptides are ASCII letters: a sequence of other text gets none, and no enzyme
    // reaches its sequons. Letters and hashes are taken while the record is at hand.
    void digestRecord(size_t record, QByteArrayView residues, bool ascii,
                      const std::vector<int> &recordSequons, const PeptideRequest &request)
    {
        // A peptide names its sequon in 16 bits; no protein comes near that many
        // sequons, nor near 2^24 residues.
        const bool digestible = ascii && recordSequons.size() <= 0xffff && residues.size() < (1 << 24);
        if (request.enzyme && digestible) {
            digest.clear();
            digestSequons(residues, recordSequons, *request.enzyme, request.missed, &digest);
            // A sequon's peptides follow each other: its bucket is looked up once.
            int lastSequon = -1;
            SiteBucket *bucket = nullptr;
            for (const SequonPeptide &peptide : digest) {
                if (peptide.sequon != lastSequon) {
                    lastSequon = peptide.sequon;
                    const int site = sequons[records[record].firstSequon + size_t(peptide.sequon)];
                    bucket = &buckets[size_t(std::lower_bound(bucketSites.begin(), bucketSites.end(), site) -
                                             bucketSites.begin())];
                }
                const QByteArrayView letters =
                    residues.sliced(peptide.first, peptide.last - peptide.first + 1);
                const int inside =
                    sequonsWithin(recordSequons, size_t(peptide.sequon), peptide.first, peptide.last);
                bucket->peptides.push_back(
                    Peptide{quint32(letters.data() - digestBytes.constData()), quint32(letters.size()),
                            PeptideTally::hashOf(letters, peptide.missed), quint16(record),
                            quint8(peptide.missed), quint8(std::min(inside, 255))});
            }
        }
        if (request.compareEnzymes) {
            masks.assign(recordSequons.size(), 0);
            if (digestible)
                detectableByEnzyme(residues, recordSequons, &masks);
            enzymeMasks.insert(enzymeMasks.end(), masks.begin(), masks.end());
        }
    }
    // The peptides of the batch's records by site, and the enzyme bits of their
    // sequons, as the request asks: on a thread between the reading and the hit
    // set. fileSites: the sites of the file met so far, ascending, which the
    // batch's join.
    void digestBatch(const PeptideRequest &request, std::vector<int> *fileSites)
    {
        if (request.enzyme) {
            // Strains mostly share their sites: few are new to the file.
            int last = 0;
            bool any = false;
            for (const int site : sequons) {
                if (any && site == last)
                    continue;
                any = true;
                last = site;
                const auto place = std::lower_bound(fileSites->begin(), fileSites->end(), site);
                if (place == fileSites->end() || *place != site)
                    fileSites->insert(place, site);
            }
            bucketSites = *fileSites;
            buckets.resize(bucketSites.size());
            for (SiteBucket &bucket : buckets) {
                bucket.peptides.clear();
            }
        }
        for (size_t r = 0; r < records.size(); ++r) {
            const Entry &entry = records[r];
            recordSequons.assign(sequonPositions.begin() + qsizetype(entry.firstSequon),
                                 sequonPositions.begin() + qsizetype(sequonsEnd(r)));
            digestRecord(r, QByteArrayView(digestBytes).sliced(entry.residues, entry.residuesLength),
                         entry.asciiResidues, recordSequons, request);
        }
    }
    // Counts the peptides of a bucket: add(strain, site, missed, sequons, letters,
    // hash), false when full.
    template <class Add> bool countPeptides(size_t bucket, int firstStrain, Add add) const
    {
        const SiteBucket &peptides = buckets[bucket];
        const int site = bucketSites[bucket];
        for (const Peptide &peptide : peptides.peptides) {
            const QByteArrayView letters(digestBytes.constData() + peptide.letters,
                                         qsizetype(peptide.length));
            if (!add(firstStrain + peptide.record, site, peptide.missed, peptide.sequons, letters,
                     peptide.hash))
                return false;
        }
        return true;
    }

    // The collection year in a record's header: its name and note as the file has
    // them, without the stand-ins for a missing one.
    int yearOf(const FastaRecord &record)
    {
        header.truncate(0);
        if (record.name != FastaRecord::noName)
            header += record.name;
        if (record.note != FastaRecord::noNote) {
            header += ' ';
            header += record.note;
        }
        return collectionYear(header, currentYear);
    }
    int currentYear = QDate::currentDate().year();

    // Scans a record and keeps what the hit set will take of it; false when it does
    // not fit the numbering (an aligned file's record of another length).
    bool add(const FastaRecord &record, const SequonScanner &scanner, SiteMapper &mapper, bool keepSites,
             const PeptideRequest &request, SequonScan *scan, std::vector<int> *sites, QByteArray *residues)
    {
        const qsizetype name = bytes.size();
        bytes.append(record.name);
        Entry entry{name, record.name.size(), hits.size(), record.offset, sequons.size(), undecided.size()};
        if (keepSites)
            entry.year = yearOf(record);
        const auto keep = [this](const ScanHit &hit, QByteArrayView peptide, int site) {
            if (!keepHits)
                return;
            const qsizetype at = bytes.size();
            bytes.append(peptide);
            hits.push_back(Hit{hit.tagPos, hit.prefixPos, hit.suffixPos, site, at, peptide.size()});
        };
        if (mapper.byPosition()) {
            forEachPeptide(scanner, record.sequence, record.asciiSequence, scan,
                           [&keep](const ScanHit &hit, QByteArrayView peptide) { keep(hit, peptide, -1); });
            if (keepSites) {
                sequons.insert(sequons.end(), scan->sequons.begin(), scan->sequons.end());
                undecided.insert(undecided.end(), scan->undecided.begin(), scan->undecided.end());
                entry.firstSite = 0;
                entry.lastSite =
                    int(record.asciiSequence ? record.sequence.size() : fastaText(record.sequence).size()) -
                    1;
            }
        } else if (!mapper.pairwise()) {
            if (!mapper.columnSites(record.sequence, record.asciiSequence, residues, sites)) {
                error = mapper.notAlignedMessage();
                return false;
            }
            forEachPeptide(scanner, *residues, record.asciiSequence, scan,
                           [&](const ScanHit &hit, QByteArrayView peptide) {
                               keep(hit, peptide, (*sites)[size_t(hit.tagPos)]);
                           });
            if (keepSites) {
                for (int position : scan->sequons)
                    sequons.push_back((*sites)[size_t(position)]);
                for (int position : scan->undecided)
                    undecided.push_back((*sites)[size_t(position)]);
                if (!sites->empty()) {
                    entry.firstSite = sites->front();
                    entry.lastSite = sites->back();
                }
            }
        } else {
            mapper.removeGaps(record.sequence, record.asciiSequence, residues, sites);
            forEachPeptide(scanner, *residues, record.asciiSequence, scan,
                           [&](const ScanHit &hit, QByteArrayView peptide) {
                               const auto sequon =
                                   std::lower_bound(scan->sequons.begin(), scan->sequons.end(), hit.tagPos);
                               keep(hit, peptide, int(sequon - scan->sequons.begin()));
                           });
            // The alignment places the sequons, then the undecided ones.
            const bool withUndecided = keepSites && !scan->undecided.empty();
            if (withUndecided) {
                toAlign.assign(scan->sequons.begin(), scan->sequons.end());
                toAlign.insert(toAlign.end(), scan->undecided.begin(), scan->undecided.end());
            }
            entry.sequence =
                mapper.sequenceOf(*residues, record.asciiSequence, withUndecided ? toAlign : scan->sequons);
            // Room for the sites of its sequons, filled in once it is aligned.
            sequons.resize(sequons.size() + scan->sequons.size());
            if (withUndecided)
                undecided.resize(undecided.size() + scan->undecided.size());
        }
        if (request.wanted()) {
            // Kept for digestBatch(), on another thread. Only ASCII residues give
            // peptides.
            const QByteArrayView sequence = mapper.byPosition() ? record.sequence : QByteArrayView(*residues);
            entry.residues = digestBytes.size();
            entry.asciiResidues = record.asciiSequence;
            if (record.asciiSequence) {
                entry.residuesLength = sequence.size();
                digestBytes.append(sequence);
            }
            sequonPositions.insert(sequonPositions.end(), scan->sequons.begin(), scan->sequons.end());
        }
        records.push_back(entry);
        return true;
    }
    // Pairwise: the sites of the batch's sequons and hits, once its sequences are
    // aligned.
    void placeAligned(const SiteMapper &mapper)
    {
        for (size_t r = 0; r < records.size(); ++r) {
            Entry &entry = records[r];
            const int *sites = mapper.sequonSites(entry.sequence);
            const size_t sequonCount = sequonsEnd(r) - entry.firstSequon;
            std::copy(sites, sites + sequonCount, sequons.begin() + qsizetype(entry.firstSequon));
            std::copy(sites + sequonCount, sites + sequonCount + (undecidedEnd(r) - entry.firstUndecided),
                      undecided.begin() + qsizetype(entry.firstUndecided));
            entry.firstSite = mapper.firstSite(entry.sequence);
            entry.lastSite = mapper.lastSite(entry.sequence);
            // Counted by record: each distinct sequence was aligned once.
            if (mapper.alignsPoorly(entry.sequence))
                ++poorlyAligned;
            for (size_t h = entry.firstHit; h < hitsEnd(r); ++h)
                hits[h].site = sites[hits[h].site];
        }
    }
    // Readies the batch for the next records; its buffers keep their room.
    void clear()
    {
        bytes.truncate(0);
        records.clear();
        hits.clear();
        sequons.clear();
        undecided.clear();
        digestBytes.truncate(0);
        sequonPositions.clear();
        enzymeMasks.clear();
        status = FastaReader::Status::Record;
        error.clear();
        lowerCaseItems = 0;
        noResidueItems = 0;
        poorlyAligned = 0;
        otherText = false;
        alignmentStopped = false;
    }
    size_t hitsEnd(size_t record) const
    {
        return record + 1 < records.size() ? records[record + 1].firstHit : hits.size();
    }
    size_t sequonsEnd(size_t record) const
    {
        return record + 1 < records.size() ? records[record + 1].firstSequon : sequons.size();
    }
    size_t undecidedEnd(size_t record) const
    {
        return record + 1 < records.size() ? records[record + 1].firstUndecided : undecided.size();
    }
    QByteArrayView text(qsizetype at, qsizetype length) const
    {
        return QByteArrayView(bytes).sliced(at, length);
    }
};

// Reads and scans the file into batches, one at a time, on the pipeline's
// producer thread.
class BatchReading
{
public:
    BatchReading(FastaReader &reader, const SequonScanner &scanner, SiteMapper &mapper, bool keepSites,
                 bool keepHits, const PeptideRequest &request, WorkControl *control)
        : m_reader(reader), m_scanner(scanner), m_mapper(mapper), m_keepSites(keepSites),
          m_keepHits(keepHits), m_request(request), m_control(control)
    {
    }

    // Fills the batch; false once it holds the file's end, its failure or a stop.
    bool fill(RecordBatch *batch)
    {
        constexpr qsizetype batchBytes = 8 << 20;
        constexpr size_t batchRecords = 8192;
        FastaReader::Status status = FastaReader::Status::Record;
        while (batch->bytes.size() + batch->digestBytes.size() < batchBytes &&
               batch->records.size() < batchRecords) {
            status = m_reader.next(&m_record);
            if (status != FastaReader::Status::Record)
                break;
            batch->keepHits = m_keepHits;
            if (!batch->add(m_record, m_scanner, m_mapper, m_keepSites, m_request, &m_scan, &m_sites,
                            &m_residues)) {
                status = FastaReader::Status::Failed;
                break;
            }
            if (lowerCaseHidesSequons(m_record.sequence, m_record.asciiSequence, m_scanner, &m_scan))
                ++batch->lowerCaseItems;
            if (holdsNoResidues(m_record.sequence))
                ++batch->noResidueItems;
            // Text before any header is read as an item of its own.
            if (m_record.offset == 0 && m_record.name == FastaRecord::noName)
                batch->otherText = looksLikeOtherText(m_record.sequence);
        }
        batch->status = status;
        batch->position = m_reader.position();
        if (m_mapper.pairwise()) {
            if (!m_mapper.alignPending(m_control)) {
                batch->alignmentStopped = true;
                return false;
            }
            batch->placeAligned(m_mapper);
        }
        return status == FastaReader::Status::Record;
    }

private:
    FastaReader &m_reader;
    const SequonScanner &m_scanner;
    SiteMapper &m_mapper;
    const bool m_keepSites;
    const bool m_keepHits;
    const PeptideRequest &m_request;
    WorkControl *m_control;
    FastaRecord m_record;
    SequonScan m_scan;
    std::vector<int> m_sites;
    QByteArray m_residues;
};

} // namespace

FileScan FileScan::run(const QString &fileName, const ScanRules &rules, WorkControl *control,
                       bool keepOffsets)
{
    ScanSettings settings;
    settings.rules = rules;
    settings.keepOffsets = keepOffsets;
    return run(fileName, settings, control);
}

FileScan FileScan::run(const QString &fileName, const ScanSettings &settings, WorkControl *control)
{
    const bool keepOffsets = settings.keepOffsets;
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

    SiteMapper mapper;
    QString error;
    if (!mapper.setUp(fileName, settings.numbering, &error)) {
        fail(error);
        result.numberingFailed = true;
        return result;
    }
    if (settings.startWithinReference && !mapper.startWithinReference(&error)) {
        fail(error);
        result.numberingFailed = true;
        return result;
    }
    result.hits->setNumbering(mapper.numbering());
    result.hits->setKeepSites(settings.keepSites);
    // Peptides are told by their sequon's site.
    const PeptideRequest peptides = settings.keepSites ? settings.peptides : PeptideRequest();
    result.hits->setPeptideRequest(peptides);
    if (mapper.numbering().mode() == SiteNumbering::Mode::Reference)
        result.hits->setNumberingReference(mapper.referenceSites());

    FastaReader reader(fileName);
    if (keepOffsets)
        reader.keepAccessPoints();
    const qint64 size = reader.fileSize();
    control->progress(0, size);
    // One thread reads and scans the next batch while this one puts the last into the
    // hit set. Peptides are digested in between, on a third thread, which the system
    // shares out with the other two: the work of each is uneven enough that two alone
    // leave a core idle.
    std::vector<RecordBatch> batches(peptides.wanted() ? 4 : 3);
    const SequonScanner scanner(settings.rules);
    BatchReading reading(reader, scanner, mapper, settings.keepSites, settings.keepHits, peptides, control);
    std::vector<int> fileSites; // the digesting stage's
    const auto consume = [&](RecordBatch &batch) {
        if (batch.alignmentStopped) {
            result.status = Status::Stopped;
            return false;
        }
        HitSet &set = *result.hits;
        const int firstStrain = set.strainCount();
        for (size_t r = 0; r < batch.records.size() && result.status != Status::Failed; ++r) {
            const RecordBatch::Entry &entry = batch.records[r];
            if (keepOffsets)
                result.offsets->push_back(entry.offset);
            set.addStrain(batch.text(entry.name, entry.nameLength));
            if (settings.keepSites) {
                set.addStrainSites(batch.sequons.data() + entry.firstSequon,
                                   qsizetype(batch.sequonsEnd(r) - entry.firstSequon), entry.firstSite,
                                   entry.lastSite);
                set.addStrainUndecided(batch.undecided.data() + entry.firstUndecided,
                                       qsizetype(batch.undecidedEnd(r) - entry.firstUndecided));
                set.addStrainYear(entry.year);
            }
            if (peptides.compareEnzymes)
                set.addSequonEnzymes(batch.enzymeMasks.data() + entry.firstSequon);
            for (size_t h = entry.firstHit; h < batch.hitsEnd(r); ++h) {
                const RecordBatch::Hit &hit = batch.hits[h];
                if (!set.addHit(hit.tagPos, hit.prefixPos, hit.suffixPos,
                                batch.text(hit.peptide, hit.peptideLength), hit.site)) {
                    fail(
                        QStringLiteral("The file holds more sequons than one run can keep (4,294,967,295)."));
                    break;
                }
            }
        }
        if (peptides.enzyme && result.status != Status::Failed) {
            bool counted = true;
            for (size_t bucket = 0; bucket < batch.buckets.size(); ++bucket) {
                counted =
                    counted && batch.countPeptides(bucket, firstStrain,
                                                   [&set](int strain, int site, int missed, int sequons,
                                                          QByteArrayView letters, quint32 hash) {
                                                       return set.addSequonPeptide(strain, site, missed,
                                                                                   sequons, letters, hash);
                                                   });
            }
            if (!counted)
                fail(QStringLiteral("The file gives more peptides at one site than one run can keep "
                                    "(4,294,967,294)."));
        }
        const FastaReader::Status status = batch.status;
        if (settings.sink && result.status != Status::Failed && batch.error.isEmpty())
            settings.sink->strainsAdded(set, firstStrain, set.strainCount(),
                                        status != FastaReader::Status::Record);
        result.lowerCaseItems += batch.lowerCaseItems;
        result.noResidueItems += batch.noResidueItems;
        result.poorlyAligned += batch.poorlyAligned;
        result.otherText = result.otherText || batch.otherText;
        if (!batch.error.isEmpty()) {
            fail(batch.error);
            result.numberingFailed = true;
        }
        control->progress(batch.position, size);
        return result.status != Status::Failed;
    };
    const PipelineEnd end = BatchPipeline::run(
        batches, peptides.wanted() ? 1 : 0, control,
        [&reading](RecordBatch &batch) { return reading.fill(&batch); },
        [&peptides, &fileSites](RecordBatch &batch) { batch.digestBatch(peptides, &fileSites); }, consume);
    if (end == PipelineEnd::Stopped)
        result.status = Status::Stopped;
    if (result.status == Status::Done && !reader.errorText().isEmpty())
        fail(reader.errorText());
    result.hits->finishAdding();
    // Only a file of one item, with no header at all, may be other text.
    result.otherText = result.otherText && result.hits->strainCount() == 1;
    if (result.otherText)
        result.firstLine = reader.firstLine();
    if (result.status == Status::Done && keepOffsets)
        result.accessPoints = reader.accessPoints();
    if (result.status == Status::Done)
        control->progress(size, size);
    return result;
}
