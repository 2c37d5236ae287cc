// Reading plus scanning of hostile file shapes at growing sizes: each shape is
// written at 1, 2 and 4 times a base size, and the time per megabyte must stay
// flat. A ratio well above 1 at the larger sizes means more than linear time.
//
//     build/bench/bench_shapes [base-megabytes]

#include "DataProcess.h"
#include "SequenceItem.h"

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

// Seconds to read the file and scan every item, best of three.
double readAndScan(const QString &path, int *items)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        DataProcess data(path);
        for (int i = 0; i < data.itemCount(); ++i)
            data.releaseItem(data.createItem(i));
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        *items = data.itemCount();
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

    const Shape shapes[] = {
        {"one line", [](qsizetype bytes) {
             QRandomGenerator random(1);
             return ">one /line\n" + residues(bytes, random) + "\n";
         }},
        {"CR only", [](qsizetype bytes) {
             QRandomGenerator random(2);
             QByteArray text;
             for (int i = 0; text.size() < bytes; ++i)
                 text += ">c" + QByteArray::number(i) + " /x\r" + residues(560, random) + "\r";
             return text;
         }},
        {"tiny items", [](qsizetype bytes) {
             QByteArray text;
             for (int i = 0; text.size() < bytes; ++i)
                 text += ">t" + QByteArray::number(i) + "\nKNASK\n";
             return text;
         }},
        {"long headers", [](qsizetype bytes) {
             QRandomGenerator random(3);
             QByteArray text;
             for (int i = 0; text.size() < bytes; ++i)
                 text += ">" + QByteArray(10000, 'h') + QByteArray::number(i) + " /n\n" + residues(60, random) + "\n";
             return text;
         }},
        {"sequons only", [](qsizetype bytes) {
             QByteArray text = ">s\n";
             while (text.size() < bytes)
                 text += "KNNSTNNTTR";
             return text + "\n";
         }},
        {"NUL at the end", [](qsizetype bytes) {
             QRandomGenerator random(4);
             QByteArray text = ">b\n" + residues(bytes, random);
             text += '\0';
             return text;
         }},
    };

    std::printf("%-16s %10s %10s %12s %8s\n", "shape", "MB", "items", "s", "s/MB ratio");
    for (const Shape &shape : shapes) {
        double firstPerMegabyte = 0;
        for (int factor : {1, 2, 4}) {
            const QByteArray content = shape.make(base * factor);
            const QString path = dir.filePath(QStringLiteral("shape.fa"));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
                return 1;
            file.close();
            int items = 0;
            const double seconds = readAndScan(path, &items);
            const double megabytes = content.size() / 1e6;
            if (factor == 1)
                firstPerMegabyte = seconds / megabytes;
            std::printf("%-16s %10.1f %10d %12.3f %8.2f\n", shape.name, megabytes, items, seconds,
                        seconds / megabytes / firstPerMegabyte);
        }
    }
    return 0;
}
