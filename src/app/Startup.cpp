#include "Startup.h"

#include "Job.h"
#include "MainWindow.h"
#include "QuenmarkVersion.h"
#include "ResultDatabase.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <optional>

namespace {

void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The names QSettings keeps the recent files under and the desktop knows the
// program by. The application name is the program's file name, as Qt's default.
void nameProgram()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quenmark"));
    QCoreApplication::setApplicationName(QStringLiteral("quenmark"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUENMARK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("quenmark"));
}

// The file to open at start (empty: none), or the exit code when the command line
// asks for no window.
std::optional<int> readCommandLine(const QStringList &arguments, QString *file)
{
    if (arguments.size() < 2)
        return std::nullopt;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Predicts N-linked glycosylation sites in the protein FASTA file FILE."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("a FASTA file to open at start"),
                                 QStringLiteral("[FILE]"));
    if (!parser.parse(arguments)) {
        print(stderr, QStringLiteral("quenmark: %1\n\n%2").arg(parser.errorText(), parser.helpText()));
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("quenmark " QUENMARK_VERSION "\n"));
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        print(stderr, QStringLiteral("quenmark: only one FILE can be opened.\n\n%1").arg(parser.helpText()));
        return 2;
    }
    *file = files.value(0);
    return std::nullopt;
}

} // namespace

int runQuenmark(QApplication &app, const QStringList &arguments)
{
    nameProgram();
    QString file;
    if (const std::optional<int> exitCode = readCommandLine(arguments, &file))
        return *exitCode;
    if (!openResultDatabase())
        return 1;
    MainWindow window;
    window.show();
    // Read once the event loop runs; a file that fails leaves the window empty.
    if (!file.isEmpty())
        window.openFile(file);
    const int exitCode = app.exec();
    // Jobs that nobody owns (a closed result window's, a search's) were only asked
    // to stop: none may outlive the window, the file's data and the database.
    Job::stopAllAndWait();
    closeResultDatabase();
    return exitCode;
}
