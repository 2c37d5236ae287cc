// Reading and scanning of hostile file shapes at growing sizes: each shape is
// written at 1, 2 and 4 times a base size and read into a hit set with its record
// offsets (a FileScan run, as the window reads). The time per megabyte must stay
// flat: a ratio well above 1 at the larger sizes means more than linear time.
//
//     build/bench/bench_shapes [base-megabytes]

#include "FileScan.h"
#include "HitSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QByteArray residues(qsizetype length, QRandomGenerator &random)
{
    static const char alphabet[] = "ACDEFGHIKLMNPQRSTVWY";
    QByteArray text(length, 'A');
    for (char &c : text)
        c = alphabet[random.bounded(20)];
    return text;
}

struct Shape
{
    const char *name;
    std::function<QByteArray(qsizetype bytes)> make;
};

// Seconds to read and scan the file, best of five.
double readAndScan(const QString &path, int *records, bool *failed)
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const FileScan scan = FileScan::run(path, ScanRules(), nullptr, true);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        *records = scan.hits->strainCount();
        *failed = scan.status == FileScan::Status::Failed;
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double baseMegabytes = argc > 1 ? std::atof(argv[1]) : 8.0;
    const qsizetype base = qsizetype(baseMegabytes * 1e6);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    const Shape shapes[] = {
        {"one line",
         [](qsizetype bytes) {
             QRandomGenerator random(1);
             return ">one /line\n" + residues(bytes, random) + "\n";
         }},
        {"CR only",
         [](qsizetype bytes) {
             QRandomGenerator random(2);
             QByteArray text;
             for (int i = 0; text.size() < bytes; ++i)
                 text += ">c" + QByteArray::number(i) + " /x\r" + residues(560, random) + "\r";
             return text;
         }},
        {"tiny items",
         [](qsizetype bytes) {
             QByteArray text;
             for (int i = 0; text.size() < bytes; ++i)
                 text += ">t" + QByteArray::number(i) + "\nKNASK\n";
             return text;
         }},
        {"long headers",
         [](qsizetype bytes) {
             QRandomGenerator random(3);
             QByteArray text;
             for (int i = 0; text.size() < bytes; ++i)
                 text += ">" + QByteArray(10000, 'h') + QByteArray::number(i) + " /n\n" +
                         residues(60, random) + "\n";
             return text;
         }},
        {"sequons only",
         [](qsizetype bytes) {
             QByteArray text = ">s\n";
             while (text.size() < bytes)
                 text += "KNNSTNNTTR";
             return text + "\n";
         }},
        {"NUL at the end",
         [](qsizetype bytes) {
             QRandomGenerator random(4);
             QByteArray text = ">b\n" + residues(bytes, random);
             text += '\0';
             return text;
         }},
    };

    std::printf("%-16s %8s %10s %9s %9s %10s\n", "shape", "MB", "records", "s", "s/MB", "vs base");
    for (const Shape &shape : shapes) {
        double basePerMegabyte = 0;
        for (int factor : {1, 2, 4}) {
            const QString path = dir.filePath(QStringLiteral("shape.fa"));
            qsizetype size = 0;
            {
                const QByteArray content = shape.make(base * factor);
                size = content.size();
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != size)
                    return 1;
            }
            int records = 0;
            bool failed = false;
            const double seconds = readAndScan(path, &records, &failed);
            const double megabytes = size / 1e6;
            if (factor == 1)
                basePerMegabyte = seconds / megabytes;
            std::printf("%-16s %8.1f %10d %9.3f %9.4f %10.2f%s\n", shape.name, megabytes, records, seconds,
                        seconds / megabytes, seconds / megabytes / basePerMegabyte,
                        failed ? "  (refused)" : "");
        }
    }
    return 0;
}
