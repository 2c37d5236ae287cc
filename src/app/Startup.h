#pragma once

class QApplication;

// Everything after the application object exists: opens the result database,
// shows the main window and runs the event loop. Returns the exit code: 1 when
// the database could not be opened, otherwise the event loop's.
int runQuenmark(QApplication &app);
