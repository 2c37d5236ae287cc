// Drives the real main window (offscreen) through what a user does with a large
// file and measures what the user feels:
//  - opening: from openFile() to the read file on display (openFinished) and to a
//    ready window (hits stored, not busy, the result buttons on); with --dialog,
//    as a user opens a file: the Open button, the path typed into the file dialog,
//    and the time from pressing Return there;
//  - choosing items in the chooser: average and slowest;
//  - the detail, summary and split windows: from the click to tablesReady (every
//    table filled), and to the first paint after that;
//  - in each of these phases the longest stretch in which the event loop did not
//    run: the longest gap between ticks of a 5 ms timer;
//  - the peak resident memory (getrusage) after each phase.
// temp.dat lives in a temporary folder. Any message box (a refused file, a
// database error) ends the run with its text.
//
//     build/bench/bench_window_open FILE [items-to-choose] [timeout-seconds] [--dialog]
//
// On a real X display, as a user runs the program:
//
//     xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/bench_window_open FILE 0 60 --dialog

#include "WindowBench.h"
#include "EnTableWidget.h"
#include "MainWindow.h"
#include "ResultDatabase.h"
#include "ResultTableModel.h"
#include "ResultWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// How long any one step may take before the run gives up.
int timeoutSeconds = 900;

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool throughDialog = arguments.removeAll(QStringLiteral("--dialog")) > 0;
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: %s FILE [items-to-choose] [timeout-seconds] [--dialog]\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(arguments.at(0)).absoluteFilePath();
    const int choices = arguments.size() > 1 ? std::max(0, arguments.at(1).toInt()) : 1000;
    if (arguments.size() > 2)
        timeoutSeconds = std::max(1, arguments.at(2).toInt());

    const BenchDatabase database;
    MainWindow window;
    window.show();
    app.processEvents();
    auto *details = window.findChild<QCommandLinkButton *>(QStringLiteral("clButton_details"));
    auto *summary = window.findChild<QCommandLinkButton *>(QStringLiteral("clButton_summary"));
    auto *split = window.findChild<QCommandLinkButton *>(QStringLiteral("clButton_Splitter"));
    auto *chooser = window.findChild<QComboBox *>(QStringLiteral("comboBox_itemTitle"));
    auto *open = window.findChild<QCommandLinkButton *>(QStringLiteral("clButton_openfile"));
    if (!details || !summary || !split || !chooser || !open)
        giveUp("the main window's controls are missing");

    // Opening: reading, then storing.
    FreezeMeter freeze;
    QElapsedTimer clock;
    qint64 readMs = -1;
    bool opened = false;
    QObject::connect(&window, &MainWindow::openFinished, [&](bool ok) {
        readMs = clock.elapsed();
        opened = ok;
    });
    if (throughDialog) {
        // The dialog runs its own event loop inside the button's click: the path is
        // typed once it shows, and the clock starts as Return is pressed.
        QTimer typing;
        QObject::connect(&typing, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit || !dialog->isVisible())
                return;
            typing.stop();
            edit->setText(path);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            freeze.start();
            clock.start();
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        });
        typing.start(50);
        open->click();
        if (!clock.isValid())
            giveUp("the file dialog did not take the path");
    } else {
        freeze.start();
        clock.start();
        window.openFile(path);
    }
    if (!waitUntil([&] { return readMs >= 0 && !window.isBusy() && details->isEnabled() && summary->isEnabled(); },
                   timeoutSeconds)) {
        std::fprintf(stderr, "read %s, busy %d, result buttons %s\n", readMs >= 0 ? "done" : "not done",
                     int(window.isBusy()), details->isEnabled() ? "on" : "off");
        giveUp("the window did not get ready");
    }
    const qint64 readyMs = clock.elapsed();
    const qint64 openFreeze = freeze.stop();
    if (!opened)
        giveUp("the file was refused");
    const double openPeak = peakMiB();

    std::printf("file                %s\n", qPrintable(path));
    std::printf("items               %d\n", chooser->count());
    std::printf("open: read          %.3f s (file read and shown)\n", readMs / 1000.0);
    std::printf("open: ready         %.3f s (hits stored, result buttons on)\n", readyMs / 1000.0);
    std::printf("open: longest freeze %lld ms\n", static_cast<long long>(openFreeze));
    std::printf("peak memory, opened %.0f MiB\n", openPeak);
    std::fflush(stdout);

    // Choosing items: each choice reads the item again from the file and shows it.
    QRandomGenerator random(7);
    qint64 slowest = 0;
    clock.restart();
    for (int i = 0; i < choices; ++i) {
        QElapsedTimer one;
        one.start();
        chooser->setCurrentIndex(random.bounded(chooser->count()));
        app.processEvents();
        slowest = std::max(slowest, one.elapsed());
    }
    if (choices > 0) {
        std::printf("choose an item      %.2f ms average, %lld ms slowest (%d items)\n",
                    clock.elapsed() / double(choices), static_cast<long long>(slowest), choices);
    }

    // The result windows, one at a time, each closed before the next.
    const struct
    {
        const char *name;
        QCommandLinkButton *button;
    } results[] = {{"detail window ", details}, {"summary window", summary}, {"split window  ", split}};
    for (const auto &result : results) {
        if (!result.button->isEnabled())
            giveUp("a result button is off");
        freeze.start();
        clock.restart();
        result.button->click();
        const QList<ResultWindow *> windows = window.findChildren<ResultWindow *>(Qt::FindDirectChildrenOnly);
        if (windows.size() != 1)
            giveUp("no result window opened");
        QPointer<ResultWindow> shown = windows.front();
        qint64 filledMs = -1;
        QObject::connect(shown, &ResultWindow::tablesReady, [&] { filledMs = clock.elapsed(); });
        // Only a window without a job reports ready inside its constructor.
        if (!shown->isAggregating())
            filledMs = clock.elapsed();
        if (!waitUntil([&] { return filledMs >= 0; }, timeoutSeconds))
            giveUp("the result tables were not filled");
        // The first paint of the filled tables, which the next update would bring.
        shown->repaint();
        app.processEvents();
        const qint64 paintedMs = clock.elapsed();
        const qint64 longest = freeze.stop();

        QStringList rows;
        for (TableKind kind : {TableKind::Detail, TableKind::Summary}) {
            for (EnTableWidget *table : shown->findChildren<EnTableWidget *>()) {
                if (table->resultModel()->kind() == kind)
                    rows << QString::number(table->resultModel()->rowCount());
            }
        }
        std::printf("%s      %.3f s table filled (%s rows), %.3f s painted, longest freeze %lld ms, "
                    "peak memory %.0f MiB\n",
                    result.name, filledMs / 1000.0, qPrintable(rows.join(QStringLiteral(" + "))),
                    paintedMs / 1000.0, static_cast<long long>(longest), peakMiB());
        std::fflush(stdout);

        // Closed from inside the loop that waits: a window deletes itself later, in
        // the event loop it was closed from.
        QTimer::singleShot(0, shown, &QWidget::close);
        if (!waitUntil([&] { return shown.isNull() && result.button->isEnabled(); }, timeoutSeconds))
            giveUp("the result window did not close");
    }
    std::printf("peak memory         %.0f MiB\n", peakMiB());
    return 0;
}
