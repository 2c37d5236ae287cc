// Reading plus scanning: builds the DataProcess of a FASTA file and one scanned
// SequenceItem per entry, and reports the time and throughput of each step.
//
//     python3 bench/gen_fasta.py bench/data/strains-100k.fa
//     build/bench/bench_scan bench/data/strains-100k.fa [runs]

#include "DataProcess.h"
#include "SequenceItem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_scan FASTA-FILE [runs]\n");
        return 2;
    }
    const QString path = arguments.at(1);
    const int runs = arguments.size() > 2 ? std::max(1, arguments.at(2).toInt()) : 5;
    const double megabytes = double(QFileInfo(path).size()) / 1e6;

    std::vector<double> readTimes;
    std::vector<double> scanTimes;
    qsizetype sequons = 0;
    qsizetype hits = 0;
    int items = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto *data = new DataProcess(path);
        const qint64 read = timer.nsecsElapsed();
        if (!data->readError().isEmpty() || data->itemCount() == 0) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        sequons = 0;
        hits = 0;
        items = data->itemCount();
        for (int index = 0; index < items; ++index) {
            const SequenceItem *item = data->createItem(index);
            sequons += item->sequons().size();
            hits += item->hits().size();
        }
        const qint64 total = timer.nsecsElapsed();
        readTimes.push_back(double(read) / 1e9);
        scanTimes.push_back(double(total - read) / 1e9);
        delete data;
    }

    const auto best = [](const std::vector<double> &times) {
        return *std::min_element(times.begin(), times.end());
    };
    std::vector<double> totals;
    for (int run = 0; run < runs; ++run)
        totals.push_back(readTimes[run] + scanTimes[run]);
    std::vector<double> sorted = totals;
    std::sort(sorted.begin(), sorted.end());

    std::printf("file     %s (%.1f MB)\n", qPrintable(path), megabytes);
    std::printf("items    %d\nsequons  %lld\nhits     %lld\n", items, static_cast<long long>(sequons),
                static_cast<long long>(hits));
    std::printf("runs     %d\n", runs);
    std::printf("read     %.3f s best (%.0f MB/s)\n", best(readTimes), megabytes / best(readTimes));
    std::printf("scan     %.3f s best (%.0f MB/s)\n", best(scanTimes), megabytes / best(scanTimes));
    std::printf("total    %.3f s best, %.3f s median (%.0f MB/s best, %.0f MB/s median)\n", sorted.front(),
                sorted[sorted.size() / 2], megabytes / sorted.front(), megabytes / sorted[sorted.size() / 2]);
    return 0;
}
