#include "HeapReserve.h"
#include "ReportCommand.h"

#include <QCoreApplication>

// The batch command: the analysis core without any window.
int main(int argc, char *argv[])
{
    reserveHeapForLargeRuns();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quenmark-report"));
    return runReport(QCoreApplication::arguments());
}
