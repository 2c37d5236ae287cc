#include "ReportOutputs.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

// Writes the man page of the batch command: its text, with the marked lines
// replaced by what the table of options makes of them, so that the page names
// the options --help names.
//     quenmark-report-manpage TEXT PAGE
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: quenmark-report-manpage TEXT PAGE\n");
        return 2;
    }
    QFile in(arguments.at(1));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quenmark-report-manpage: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    QString page = QString::fromUtf8(in.readAll());
    const std::pair<const char *, QString> marks[]{{".\\\" [synopsis]\n", manSynopsis()},
                                                   {".\\\" [standard output]\n", manStandardOutput()}};
    for (const auto &[mark, text] : marks) {
        if (!page.contains(QLatin1String(mark))) {
            std::fprintf(stderr, "quenmark-report-manpage: %s lacks the line %s", qPrintable(arguments.at(1)),
                         mark);
            return 1;
        }
        page.replace(QLatin1String(mark), text);
    }
    QSaveFile out(arguments.at(2));
    if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "quenmark-report-manpage: cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    return 0;
}
