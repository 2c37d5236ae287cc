// Reading and scanning throughput, step by step: the reader alone, the reader with
// the scanner, and a whole FileScan run that also builds the hit set (as the batch
// command does, and with the record offsets as the window does).
//
//     python3 bench/gen_fasta.py /tmp/qm-bench/strains-100k.fa
//     build/bench/bench_scan /tmp/qm-bench/strains-100k.fa [runs]

#include "FastaReader.h"
#include "FileScan.h"
#include "HitSet.h"
#include "SequonScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Counts
{
    qint64 records = 0;
    qint64 sequons = 0;
    qint64 hits = 0;
};

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Seconds of each run of step.
std::vector<double> timeRuns(int runs, const std::function<bool()> &step)
{
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!step())
            return {};
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    return seconds;
}

void report(const char *label, std::vector<double> seconds, double megabytes)
{
    const double first = seconds.front();
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("%-34s median %7.3f s  %6.0f MB/s   (best %.3f s, first run %.3f s)\n", label, median,
                megabytes / median, seconds.front(), first);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_scan FASTA-FILE [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const double megabytes = double(QFileInfo(path).size()) / 1e6;

    Counts counts;
    const auto readOnly = [&] {
        FastaReader reader(path);
        FastaRecord record;
        FastaReader::Status status;
        while ((status = reader.next(&record)) == FastaReader::Status::Record) {
        }
        return status == FastaReader::Status::End;
    };
    const auto readAndScan = [&] {
        FastaReader reader(path);
        const SequonScanner scanner;
        SequonScan scan;
        FastaRecord record;
        Counts c;
        FastaReader::Status status;
        while ((status = reader.next(&record)) == FastaReader::Status::Record) {
            ++c.records;
            scanner.scan(record.sequence, &scan);
            c.sequons += qint64(scan.sequons.size());
            c.hits += qint64(scan.hits.size());
        }
        counts = c;
        return status == FastaReader::Status::End;
    };
    const auto fileScan = [&](bool keepOffsets) {
        return [&path, keepOffsets] {
            const FileScan scan = FileScan::run(path, ScanRules(), nullptr, keepOffsets);
            return scan.status == FileScan::Status::Done && scan.hits->strainCount() > 0;
        };
    };

    const std::vector<double> reading = timeRuns(runs, readOnly);
    const std::vector<double> scanning = timeRuns(runs, readAndScan);
    const std::vector<double> batch = timeRuns(runs, fileScan(false));
    const std::vector<double> window = timeRuns(runs, fileScan(true));
    if (reading.empty() || scanning.empty() || batch.empty() || window.empty()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }

    std::printf("file      %s (%.1f MB)\n", qPrintable(path), megabytes);
    std::printf("records   %lld\nsequons   %lld\nhits      %lld\nruns      %d\n",
                static_cast<long long>(counts.records), static_cast<long long>(counts.sequons),
                static_cast<long long>(counts.hits), runs);
    report("read (FastaReader)", reading, megabytes);
    report("read + scan (SequonScanner)", scanning, megabytes);
    report("FileScan::run, hit set", batch, megabytes);
    report("FileScan::run, hit set + offsets", window, megabytes);
    std::printf("peak memory                        %.0f MiB\n", peakMiB());
    return 0;
}
