// Digest throughput: trypsin with up to two missed cleavages and the mass of every
// peptide, as the peptide tables need; the enzyme comparison's detectable bits, as
// the reading computes them for every strain; and, for scale, the same bits from
// nine separate digests. The file is read and scanned once, outside the timings.
//
//     python3 bench/gen_fasta.py /tmp/qm-bench/strains-100k.fa
//     build/bench/bench_digest /tmp/qm-bench/strains-100k.fa [runs]

#include "Enzyme.h"
#include "FastaReader.h"
#include "PeptideMass.h"
#include "SequonScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Every record's residues, end to end, and its sequons.
struct Strains
{
    QByteArray residues;
    std::vector<qsizetype> residueStarts{0};
    std::vector<std::vector<int>> sequons;
    size_t sequonCount = 0;

    size_t count() const { return residueStarts.size() - 1; }
    QByteArrayView strain(size_t i) const
    {
        return QByteArrayView(residues).sliced(residueStarts[i], residueStarts[i + 1] - residueStarts[i]);
    }
};

// Seconds of each run of step.
std::vector<double> timeRuns(int runs, const std::function<void()> &step)
{
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        step();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    return seconds;
}

void report(const char *label, std::vector<double> seconds, size_t strains)
{
    const double first = seconds.front();
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double per100k = 1e5 / double(strains);
    std::printf("%-44s median %7.1f ms per 100k strains  (best %.1f ms, first run %.1f ms)\n", label,
                median * per100k * 1e3, seconds.front() * per100k * 1e3, first * per100k * 1e3);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_digest FASTA-FILE [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    Strains strains;
    {
        FastaReader reader(path);
        const SequonScanner scanner;
        SequonScan scan;
        FastaRecord record;
        FastaReader::Status status;
        while ((status = reader.next(&record)) == FastaReader::Status::Record) {
            // Peptides are ASCII letters; other text is left out, as the reading does.
            if (!record.asciiSequence)
                continue;
            scanner.scan(record.sequence, &scan);
            strains.residues.append(record.sequence);
            strains.residueStarts.push_back(strains.residues.size());
            strains.sequons.push_back(scan.sequons);
            strains.sequonCount += scan.sequons.size();
        }
        if (status != FastaReader::Status::End || strains.count() == 0) {
            std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(reader.errorText()));
            return 1;
        }
    }
    const std::vector<std::vector<int>> &sequons = strains.sequons;

    const Enzyme &trypsin = *enzymeNamed(u"trypsin");
    qint64 peptides = 0;
    qint64 withMass = 0;
    qint64 massSum = 0; // micro-daltons
    const auto digestAndWeigh = [&] {
        std::vector<SequonPeptide> digest;
        qint64 count = 0;
        qint64 weighed = 0;
        qint64 sum = 0;
        for (size_t i = 0; i < strains.count(); ++i) {
            const QByteArrayView residues = strains.strain(i);
            digest.clear();
            digestSequons(residues, sequons[i], trypsin, 2, &digest);
            for (const SequonPeptide &peptide : digest) {
                const std::optional<qint64> mass =
                    PeptideMass::peptide(residues.sliced(peptide.first, peptide.last - peptide.first + 1));
                if (mass) {
                    sum += *mass;
                    ++weighed;
                }
            }
            count += qint64(digest.size());
        }
        peptides = count;
        withMass = weighed;
        massSum = sum;
    };

    qint64 bits = 0;
    const auto detectable = [&] {
        std::vector<quint16> masks;
        qint64 set = 0;
        for (size_t i = 0; i < strains.count(); ++i) {
            detectableByEnzyme(strains.strain(i), sequons[i], &masks);
            for (quint16 mask : masks)
                set += qPopulationCount(mask);
        }
        bits = set;
    };

    qint64 bitsByDigests = 0;
    const auto nineDigests = [&] {
        std::vector<SequonPeptide> digest;
        qint64 set = 0;
        for (size_t i = 0; i < strains.count(); ++i) {
            const QByteArrayView residues = strains.strain(i);
            for (const Enzyme &enzyme : enzymes()) {
                digest.clear();
                digestSequons(residues, sequons[i], enzyme, 0, &digest);
                for (const SequonPeptide &peptide : digest)
                    set += PeptideMass::detectable(
                        residues.sliced(peptide.first, peptide.last - peptide.first + 1));
            }
        }
        bitsByDigests = set;
    };

    const std::vector<double> digesting = timeRuns(runs, digestAndWeigh);
    const std::vector<double> detecting = timeRuns(runs, detectable);
    const std::vector<double> digestingAll = timeRuns(runs, nineDigests);

    std::printf("file      %s\n", qPrintable(path));
    std::printf("strains   %zu\nsequons   %zu\nruns      %d\n", strains.count(), strains.sequonCount, runs);
    std::printf("trypsin, up to 2 missed: %lld peptides, %lld with a mass (sum %.3f Da)\n",
                static_cast<long long>(peptides), static_cast<long long>(withMass), double(massSum) / 1e6);
    std::printf("detectable (sequon, enzyme) pairs: %lld (nine digests: %lld)\n",
                static_cast<long long>(bits), static_cast<long long>(bitsByDigests));
    report("digestSequons (trypsin, missed 2) + masses", digesting, strains.count());
    report("detectableByEnzyme", detecting, strains.count());
    report("nine digests + PeptideMass::detectable", digestingAll, strains.count());
    return bits == bitsByDigests ? 0 : 1;
}
