#pragma once

#include <QStringList>

class QApplication;

// Everything after the application object exists: reads the command line
// (arguments()[0] is the program; at most one FILE), opens the result database,
// shows the main window, opens FILE in it and runs the event loop. --help and
// --version print and return 0 without a window. Returns the exit code: 2 for a
// wrong command line, 1 when the database could not be opened, otherwise the
// event loop's. Before it returns, every job still running is stopped and waited for.
int runQuenmark(QApplication &app, const QStringList &arguments = {});
