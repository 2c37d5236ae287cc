#include "ReportCommand.h"
#include "ReportOutputs.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

QtMessageHandler qtHandler = nullptr;

// The platform's notes about the session (no runtime folder, no display) are no
// concern of a batch run that draws offscreen; the command says itself what fails.
void keepSeriousMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        qtHandler(type, context, message);
}

} // namespace

// The batch command: the analysis without any window. A chart is drawn with the
// widgets' painting, on the offscreen platform: no display is needed.
int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (argumentsDrawPicture(arguments)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtHandler = qInstallMessageHandler(keepSeriousMessages);
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("quenmark-report"));
    return runReport(QCoreApplication::arguments());
}
