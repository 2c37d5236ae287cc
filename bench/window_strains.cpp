// Drives the Strains view and the chart of sequons per strain over time on a FASTA
// file and measures what the user feels once the file is read:
//  - the profile and the counts alone, on this thread;
//  - the Strains view: from setHits() to the table filled and painted, then a sort
//    by Sequons, by Sites and by Year and a name typed in the filter, each to its
//    rows arranged off the GUI thread and painted;
//  - the chart: from setHits() to the chart counted and painted;
//  - for each, the longest stretch the event loop went without serving a 5 ms timer.
//
//     build/bench/bench_window_strains FILE [--reference R] [--start K] [--aligned]
//         [--regions FILE] [--hold SECONDS]
//
// --hold keeps the chart on screen that long at the end, for a screenshot under a
// virtual display (QT_QPA_PLATFORM=xcb).

#include "WindowBench.h"

#include "Analysis.h"
#include "CountsByYear.h"
#include "CountsChartWindow.h"
#include "FileScan.h"
#include "HitSet.h"
#include "Regions.h"
#include "ProductJob.h"
#include "StrainProfileModel.h"
#include "StrainsWindow.h"

#include <QChartView>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the Strains view and the sequons-per-strain chart."));
    addNumberingOptions(parser);
    parser.addOption({QStringLiteral("regions"), QStringLiteral("A region file in the numbering."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("hold"), QStringLiteral("Keep the chart shown this long at the end."),
                      QStringLiteral("SECONDS"), QStringLiteral("0")});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString path = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();

    const ScanSettings settings = numberedSiteSettings(parser);
    QElapsedTimer clock;
    clock.start();
    const FileScan scan = FileScan::run(path, settings, nullptr);
    if (scan.status != FileScan::Status::Done)
        giveUp(qPrintable(scan.error));
    const std::shared_ptr<const HitSet> hits = scan.hits;
    std::printf("file                   %s\n", qPrintable(path));
    std::printf("numbering              %s\n", qPrintable(hits->numbering().description()));
    std::printf("strains                %d\n", hits->strainCount());
    std::printf("read                   %.3f s\n", seconds(clock.elapsed()));

    std::shared_ptr<const RegionList> regions;
    if (parser.isSet(QStringLiteral("regions"))) {
        QString error;
        std::optional<RegionList> list =
            RegionList::read(parser.value(QStringLiteral("regions")), hits->numbering(), &error);
        if (!list)
            giveUp(qPrintable(error));
        regions = std::make_shared<const RegionList>(std::move(*list));
    }

    // The aggregations alone, as the jobs run them.
    Analysis::ProfileSettings profileSettings;
    if (regions)
        profileSettings.regions = *regions;
    clock.restart();
    // An analysis of its own: the views below make theirs anew.
    Analysis analysis(hits);
    const std::shared_ptr<const StrainProfile> profile = analysis.strainProfile(profileSettings);
    const qint64 profileMs = clock.restart();
    const CountsByYear counts = *CountsByYear::aggregate(profile);
    std::printf("aggregate: profile     %.3f s (site table, comparison, profile; %d regions)\n",
                seconds(profileMs), profile->regionCount());
    std::printf("aggregate: counts      %.3f s (%d groups, %d year columns)\n", seconds(clock.elapsed()),
                counts.groupCount(), counts.yearCount());
    std::fflush(stdout);

    FreezeMeter freeze;
    {
        StrainsWindow window;
        window.setRegions(regions);
        window.show();
        settle();
        StrainProfileModel *model = window.profileModel();
        auto *table = window.findChild<QTableView *>(QStringLiteral("strainsTable"));
        freeze.start();
        clock.restart();
        window.setHits(hits);
        if (!waitUntil(
                [&] {
                    return !window.isCounting() && model->profile() &&
                           model->rowCount() == model->shownCount();
                },
                900))
            giveUp("the strains were not profiled");
        table->viewport()->repaint();
        settle();
        std::printf("strains view           %.3f s filled (%d rows), longest freeze %lld ms\n",
                    seconds(clock.elapsed()), model->rowCount(), static_cast<long long>(freeze.stop()));
        const auto arrange = [&](const char *what, const std::function<void()> &request) {
            freeze.start();
            clock.restart();
            request();
            if (!waitUntil([&] { return !model->isArranging() && model->rowCount() == model->shownCount(); },
                           900))
                giveUp("the rows were not arranged");
            table->viewport()->repaint();
            settle();
            std::printf(
                "strains, %-13s %.3f s arranged and painted (%d rows, top: %s), longest freeze %lld ms\n",
                what, seconds(clock.elapsed()), model->rowCount(),
                qPrintable(model->index(0, StrainProfileModel::Strain).data().toString()),
                static_cast<long long>(freeze.stop()));
            std::fflush(stdout);
        };
        arrange("by Sequons", [&] { table->sortByColumn(StrainProfileModel::Sequons, Qt::DescendingOrder); });
        arrange("by Sites", [&] { table->sortByColumn(StrainProfileModel::Sites, Qt::AscendingOrder); });
        arrange("by Year", [&] { table->sortByColumn(StrainProfileModel::Year, Qt::AscendingOrder); });
        auto *filter = window.findChild<QLineEdit *>(QStringLiteral("strainFilter"));
        arrange("filtered", [&] { filter->setText(QStringLiteral("2009")); });
        arrange("unfiltered", [&] { filter->clear(); });
    }
    {
        CountsChartWindow window;
        window.setRegions(regions);
        window.resize(1200, 640);
        window.show();
        settle();
        freeze.start();
        clock.restart();
        window.setHits(hits);
        if (!waitUntil([&] { return !window.isCounting() && window.counts(); }, 900))
            giveUp("the sequons per strain were not counted");
        window.chartView()->viewport()->repaint();
        settle();
        std::printf("chart window           %.3f s counted and painted, longest freeze %lld ms\n",
                    seconds(clock.elapsed()), static_cast<long long>(freeze.stop()));
        std::fflush(stdout);
        const int hold = parser.value(QStringLiteral("hold")).toInt();
        if (hold > 0)
            waitUntil([] { return false; }, hold);
    }
    std::printf("peak memory            %.0f MiB\n", peakMiB());
    return 0;
}
