// Reading items again through the window's per-file object, as choosing an item in
// the chooser and listing strains with their notes do: for each FILE (a plain file
// and a gzip copy of it, say) the time of reading it, then of DataProcess::item()
// for the last, the middle and the first item and for random ones, and of
// itemNote() for a run of items spread over the file as a long strain list is.
//
//     build/bench/bench_session_item FILE... [--rounds N]

#include "DataProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Times
{
    std::vector<double> ms;

    double median()
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
    double slowest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

template <class Work> double timed(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

bool measure(const QString &path, int rounds)
{
    DataProcess data(path);
    QEventLoop loop;
    QObject::connect(&data, &DataProcess::readFinished, &loop, &QEventLoop::quit);
    QElapsedTimer reading;
    reading.start();
    data.read();
    loop.exec();
    const double readSeconds = reading.elapsed() / 1e3;
    if (!data.readError().isEmpty() || data.itemCount() == 0) {
        std::fprintf(stderr, "%s: not read: %s\n", qPrintable(path), qPrintable(data.readError()));
        return false;
    }
    const int count = data.itemCount();
    std::printf("%s\n  items %d, read in %.2f s\n", qPrintable(path), count, readSeconds);

    const auto item = [&data](int index, Times *times) {
        bool read = false;
        times->ms.push_back(timed([&] { read = data.item(index).read; }));
        return read;
    };
    Times last, middle, first, random;
    QRandomGenerator generator(1);
    for (int round = 0; round < rounds; ++round) {
        if (!item(count - 1, &last) || !item(count / 2, &middle) || !item(0, &first) ||
            !item(generator.bounded(count), &random)) {
            std::fprintf(stderr, "%s: an item was not read again\n", qPrintable(path));
            return false;
        }
    }
    std::printf("  item(last)    median %7.2f ms, slowest %7.2f ms\n", last.median(), last.slowest());
    std::printf("  item(middle)  median %7.2f ms, slowest %7.2f ms\n", middle.median(), middle.slowest());
    std::printf("  item(first)   median %7.2f ms, slowest %7.2f ms\n", first.median(), first.slowest());
    std::printf("  item(random)  median %7.2f ms, slowest %7.2f ms\n", random.median(), random.slowest());

    // A strain list: up to 1000 notes of items in file order, every step-th.
    for (const int step : {1, 50, std::max(1, count / 1000)}) {
        int notes = 0;
        const double ms = timed([&] {
            for (int index = 0; index < count && notes < 1000; index += step, ++notes)
                data.itemNote(index);
        });
        std::printf("  %4d notes, every %d-th item: %.1f ms\n", notes, step, ms);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    int rounds = 20;
    const qsizetype option = files.indexOf(QStringLiteral("--rounds"));
    if (option >= 0 && option + 1 < files.size()) {
        rounds = files.at(option + 1).toInt();
        files.remove(option, 2);
    }
    if (files.isEmpty() || rounds < 1) {
        std::fprintf(stderr, "usage: %s FILE... [--rounds N]\n", argv[0]);
        return 2;
    }
    for (const QString &file : files) {
        if (!measure(file, rounds))
            return 1;
    }
    return 0;
}
