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

    // The first run takes its memory fresh from the system; the later ones reuse
    // what the earlier ones gave back, so they show the cost of the code itself.
    const auto report = [megabytes](const char *label, double read, double scan) {
        std::printf("%-18s read %.3f s + scan %.3f s = %.3f s  (%.0f MB/s)\n", label, read, scan, read + scan,
                    megabytes / (read + scan));
    };
    std::printf("file     %s (%.1f MB)\n", qPrintable(path), megabytes);
    std::printf("items    %d\nsequons  %lld\nhits     %lld\n", items, static_cast<long long>(sequons),
                static_cast<long long>(hits));
    report("first run", readTimes.front(), scanTimes.front());
    if (runs > 1) {
        std::vector<int> order;
        for (int run = 1; run < runs; ++run)
            order.push_back(run);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return readTimes[a] + scanTimes[a] < readTimes[b] + scanTimes[b]; });
        report("later runs, best", readTimes[order.front()], scanTimes[order.front()]);
        const int median = order[order.size() / 2];
        report("later runs, median", readTimes[median], scanTimes[median]);
    }
    return 0;
}
