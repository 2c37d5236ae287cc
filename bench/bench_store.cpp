// Storing and aggregation: reads and scans a FASTA file once into a hit set, then,
// run after run, stores every hit in tempTable of a temp.dat in a temporary folder
// (as the window's storing job does, without waiting for the disk), aggregates the
// detail and the summary table and writes their saved text (each table, and both as
// the split window saves them). Prints medians and the peak resident memory.
//
//     python3 bench/gen_fasta.py /tmp/qm-bench/strains-100k.fa
//     build/bench/bench_store /tmp/qm-bench/strains-100k.fa [runs]

#include "FileScan.h"
#include "HitSet.h"
#include "HitStore.h"
#include "ResultTable.h"
#include "TableText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Stores the whole set in one transaction, as the storing job does; false on a
// failure.
bool store(HitStore &db, const HitSet &hits)
{
    if (db.storeHits(hits, nullptr))
        return true;
    std::fprintf(stderr, "storing failed: %s\n", qPrintable(db.errorText()));
    return false;
}

struct Run
{
    double storeFresh = 0; // into a new temp.dat
    double storeAgain = 0; // over the previous file's rows, as a second opening does
    double detail = 0;
    double summary = 0;
    double detailText = 0;
    double summaryText = 0;
    double allText = 0; // both tables as the split window saves them
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_store FASTA-FILE [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QByteArray database = QFile::encodeName(folder.filePath(QStringLiteral("temp.dat")));

    QElapsedTimer clock;
    clock.start();
    const FileScan scan = FileScan::run(path, ScanRules(), nullptr, true);
    const double readSeconds = clock.nsecsElapsed() / 1e9;
    if (scan.status != FileScan::Status::Done || scan.hits->strainCount() == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(scan.error));
        return 1;
    }
    const std::shared_ptr<const HitSet> hits = scan.hits;

    std::vector<Run> measured;
    int detailRows = 0;
    int summaryRows = 0;
    for (int r = 0; r < runs; ++r) {
        Run run;
        QFile::remove(QFile::decodeName(database));
        // As the window opens its working copy.
        HitStore db;
        HitStore::Options options;
        options.withoutSync = true;
        if (!db.open(QFile::decodeName(database), options)) {
            std::fprintf(stderr, "cannot open %s: %s\n", database.constData(), qPrintable(db.errorText()));
            return 1;
        }
        clock.restart();
        bool stored = store(db, *hits);
        run.storeFresh = clock.nsecsElapsed() / 1e9;
        clock.restart();
        stored = stored && store(db, *hits);
        run.storeAgain = clock.nsecsElapsed() / 1e9;
        db.close();
        if (!stored)
            return 1;

        clock.restart();
        std::optional<ResultTable> detail = ResultTable::aggregate(hits, TableKind::Detail);
        run.detail = clock.nsecsElapsed() / 1e9;
        clock.restart();
        std::optional<ResultTable> summary = ResultTable::aggregate(hits, TableKind::Summary);
        run.summary = clock.nsecsElapsed() / 1e9;
        if (!detail || !summary)
            return 1;
        detailRows = detail->rowCount();
        summaryRows = summary->rowCount();

        const auto timeWrite = [&folder](const char *name, const auto &writer) {
            QFile out(folder.filePath(QString::fromLatin1(name)));
            QElapsedTimer timer;
            timer.start();
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || !writer(out) || !out.flush()) {
                std::fprintf(stderr, "cannot write %s\n", name);
                return -1.0;
            }
            out.close();
            return timer.nsecsElapsed() / 1e9;
        };
        run.detailText =
            timeWrite("detail.txt", [&](QIODevice &out) { return TableText::write(*detail, out); });
        run.summaryText =
            timeWrite("summary.txt", [&](QIODevice &out) { return TableText::write(*summary, out); });
        run.allText = timeWrite("all.txt", [&](QIODevice &out) {
            return TableText::write(*detail, out) && out.write("\n", 1) == 1 &&
                   TableText::write(*summary, out);
        });
        if (run.detailText < 0 || run.summaryText < 0 || run.allText < 0)
            return 1;
        measured.push_back(run);
    }

    const auto med = [&measured](double Run::*field) {
        std::vector<double> values;
        for (const Run &run : measured)
            values.push_back(run.*field);
        return median(values);
    };
    const double fresh = med(&Run::storeFresh);
    const double again = med(&Run::storeAgain);
    const double count = double(hits->hitCount());
    std::printf("file                 %s\n", qPrintable(path));
    std::printf("strains              %d\nhits                 %lld\n", hits->strainCount(),
                static_cast<long long>(hits->hitCount()));
    std::printf("detail rows          %d\nsummary rows         %d\n", detailRows, summaryRows);
    std::printf("runs                 %d (medians)\n", runs);
    std::printf("read + scan          %.3f s (once, with offsets)\n", readSeconds);
    std::printf("store, new temp.dat  %.3f s  (%.0f hits/s)\n", fresh, count / fresh);
    std::printf("store over old rows  %.3f s  (%.0f hits/s)\n", again, count / again);
    std::printf("aggregate detail     %.3f s\n", med(&Run::detail));
    std::printf("aggregate summary    %.3f s\n", med(&Run::summary));
    std::printf("write detail text    %.3f s\n", med(&Run::detailText));
    std::printf("write summary text   %.3f s\n", med(&Run::summaryText));
    std::printf("write split text     %.3f s (detail, a line break, summary)\n", med(&Run::allText));
    std::printf("peak memory          %.0f MiB\n", peakMiB());
    return 0;
}
