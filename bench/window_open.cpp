// Opens a FASTA file in the real main window (offscreen) and measures what a user
// feels: the time from choosing the file to a usable window, the longest stretch
// in which the event loop did not run (a frozen window), the time to show an
// item chosen in the chooser, and the memory after clicking through many items.
//
//   QT_QPA_PLATFORM=offscreen bench_window_open FILE [items-to-click]

#include "MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

static double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [items-to-click]\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int clicks = argc > 2 ? std::atoi(argv[2]) : 1000;

    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("temp.dat")));
    if (!db.open())
        return 1;

    MainWindow window;
    window.show();
    app.processEvents();

    // The longest gap between ticks of a 5 ms timer is the longest freeze.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });

    QElapsedTimer total;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(path);
        sinceTick.start();
        ticker.start(5);
        total.start();
        QMetaObject::invokeMethod(edit, "returnPressed");
    });
    window.findChild<QCommandLinkButton *>(QStringLiteral("clButton_openfile"))->click();
    const double openSeconds = total.elapsed() / 1000.0;
    ticker.stop();
    const double afterOpen = peakMiB();

    auto *chooser = window.findChild<QComboBox *>(QStringLiteral("comboBox_itemTitle"));
    QRandomGenerator random(7);
    QElapsedTimer choosing;
    choosing.start();
    qint64 slowest = 0;
    for (int i = 0; i < clicks; ++i) {
        QElapsedTimer one;
        one.start();
        chooser->setCurrentIndex(random.bounded(chooser->count()));
        app.processEvents();
        slowest = std::max(slowest, one.elapsed());
    }
    const double perItem = clicks ? choosing.elapsed() / double(clicks) : 0;

    std::printf("items            %d\n", chooser->count());
    std::printf("open to ready    %.2f s\n", openSeconds);
    std::printf("longest freeze   %lld ms\n", static_cast<long long>(longestGap));
    std::printf("choose an item   %.2f ms average, %lld ms slowest (%d items)\n", perItem,
                static_cast<long long>(slowest), clicks);
    std::printf("peak memory      %.0f MiB after opening, %.0f MiB after choosing\n", afterOpen, peakMiB());
    return 0;
}
