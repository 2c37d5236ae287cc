#include "ReportCommand.h"

#include <QCoreApplication>

// The batch command: the analysis without any window.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quenmark-report"));
    return runReport(QCoreApplication::arguments());
}
