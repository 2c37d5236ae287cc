// Drives the conservation chart window (offscreen) on a large file and measures
// what the user feels:
//  - from a finished site table: building the bars and showing the window, to its
//    first paint;
//  - from setHits(): the count on the worker thread to its end, and to the first
//    paint after it;
//  - the threshold moved to 0 % (every site) and back: the bars rebuilt and painted;
//  - in each phase the longest stretch in which the event loop did not run: the
//    longest gap between ticks of a 5 ms timer.
// Reading the file and counting its sites first are timed for reference only.
//
//     build/bench/bench_window_chart FILE [--reference REF [--start N]] [--aligned]
//                                    [--minimum PERCENT] [--grab WINDOW.png]
//                                    [--picture CHART.png|svg]
//
// --grab saves the window as shown, --picture the chart as the batch command
// saves it, both at the --minimum threshold (1 %).

#include "WindowBench.h"
#include "ConservationChart.h"
#include "ConservationChartWindow.h"
#include "FileScan.h"
#include "ProductJob.h"
#include "SiteListing.h"

#include <QApplication>
#include <QChartView>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPixmap>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Notes when the chart's view has next been painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    void arm(const QElapsedTimer &clock)
    {
        m_clock = &clock;
        paintedMs = -1;
    }
    qint64 paintedMs = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Stamped once the paint has returned.
        if (event->type() == QEvent::Paint && m_clock && !m_stamping) {
            m_stamping = true;
            QTimer::singleShot(0, this, [this] {
                paintedMs = m_clock->elapsed();
                m_clock = nullptr;
                m_stamping = false;
            });
        }
        return false;
    }

private:
    const QElapsedTimer *m_clock = nullptr;
    bool m_stamping = false;
};

int fail(const char *what)
{
    std::fprintf(stderr, "bench_window_chart: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the conservation chart window on a FASTA file."));
    addNumberingOptions(parser);
    parser.addOption({QStringLiteral("minimum"),
                      QStringLiteral("The threshold, in percent of the strains, for --grab and --picture."),
                      QStringLiteral("PERCENT"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("grab"), QStringLiteral("Save the window as shown to this PNG file."),
                      QStringLiteral("PNG")});
    parser.addOption({QStringLiteral("picture"), QStringLiteral("Save the chart to this PNG or SVG file."),
                      QStringLiteral("FILE")});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString path = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();

    const ScanSettings settings = numberedSiteSettings(parser);
    QElapsedTimer clock;
    clock.start();
    const FileScan scan = FileScan::run(path, settings, nullptr);
    if (scan.status != FileScan::Status::Done)
        return fail(qPrintable(scan.error));
    const qint64 readMs = clock.restart();
    std::optional<SiteListing> listing = SiteListing::make(scan.hits);
    if (!listing)
        return fail("the sites were not counted");
    const std::shared_ptr<const SiteTable> sites = listing->table;
    const qint64 countMs = clock.elapsed();
    std::printf("file                 %s\n", qPrintable(path));
    std::printf("strains              %d, %d sites, %zu at 1 %% or more\n", sites->strainTotal(),
                sites->rowCount(), ConservationChart::shownRows(*sites, 1.0).size());
    std::printf("read (reference)     %.3f s\n", readMs / 1000.0);
    std::printf("count (reference)    %.3f s\n", countMs / 1000.0);

    FreezeMeter freeze;
    ConservationChartWindow window;
    PaintWatch painted(window.chartView()->viewport());

    // From the finished table to the painted window.
    freeze.start();
    clock.restart();
    painted.arm(clock);
    window.showTable(sites);
    const qint64 builtMs = clock.elapsed();
    window.show();
    if (!waitUntil([&] { return painted.paintedMs >= 0; }))
        return fail("the window was not painted");
    std::printf("open from table      %.3f s bars built, %.3f s painted, longest freeze %lld ms\n",
                builtMs / 1000.0, painted.paintedMs / 1000.0, static_cast<long long>(freeze.stop()));

    // From the hit set: the count runs off the GUI thread. Its end is noted from the
    // job's own signal, after the window's: the paint that follows may come before
    // a poll would see the count ended.
    freeze.start();
    clock.restart();
    window.setHits(scan.hits);
    qint64 countedMs = -1;
    QObject::connect(window.countingJob(), &Job::succeeded, [&] {
        countedMs = clock.elapsed();
        painted.arm(clock);
    });
    if (!waitUntil([&] { return countedMs >= 0 && painted.paintedMs >= 0; }))
        return fail("the window was not painted after the count");
    std::printf("open from hits       %.3f s counted, %.3f s painted, longest freeze %lld ms\n",
                countedMs / 1000.0, painted.paintedMs / 1000.0, static_cast<long long>(freeze.stop()));

    // The threshold: every site, then the default again.
    for (const int value : {0, 10}) {
        freeze.start();
        clock.restart();
        painted.arm(clock);
        window.slider()->setValue(value);
        if (!waitUntil([&] { return painted.paintedMs >= 0; }))
            return fail("the window was not painted");
        std::printf("threshold %4.1f %%     %zu bars, %.3f s painted, longest freeze %lld ms\n", value / 10.0,
                    window.shownRows().size(), painted.paintedMs / 1000.0,
                    static_cast<long long>(freeze.stop()));
    }

    const double minimum = parser.value(QStringLiteral("minimum")).toDouble();
    painted.arm(clock);
    window.setMinimumPercent(minimum);
    // The chart lays out its axes in the event loop: a grab before that shows the old ones.
    window.chartView()->viewport()->update();
    if (!waitUntil([&] { return painted.paintedMs >= 0; }))
        return fail("the window was not painted");
    if (parser.isSet(QStringLiteral("grab"))) {
        if (!window.grab().save(parser.value(QStringLiteral("grab"))))
            return fail("cannot save the window's picture");
    }
    if (parser.isSet(QStringLiteral("picture"))) {
        QString error;
        clock.restart();
        if (!saveConservationChart(*sites, parser.value(QStringLiteral("picture")), &error, minimum))
            return fail(qPrintable(error));
        std::printf("chart saved          %.3f s\n", clock.elapsed() / 1000.0);
    }
    return 0;
}
