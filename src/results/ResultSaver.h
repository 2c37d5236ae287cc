#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QWidget;

// Saves the text of a result window into a file the user chooses. The file is
// written through a temporary file that replaces the chosen one only when every
// byte has reached the disk, so a failed write never leaves a truncated file
// behind; failures are reported in a warning box.
class ResultSaver
{
public:
    // Asks for a file name (dialog caption `caption`, filter "text Files (*.txt)",
    // starting in the working directory) and lets write() fill it; write() returns
    // false when the device failed. A cancelled dialog writes nothing and says
    // nothing. Returns true when the file was written.
    static bool save(QWidget *window, const QString &caption, const QString &warningTitle,
                     const std::function<bool(QIODevice &)> &write);
    // The same with the dialog's name filter, and a write() that learns the chosen
    // name (to pick a format by its suffix).
    static bool save(QWidget *window, const QString &caption, const QString &filter,
                     const QString &warningTitle,
                     const std::function<bool(QIODevice &, const QString &fileName)> &write);

    // Test hook: the next save takes this name instead of asking; an empty name
    // stands for a cancelled dialog. Used once.
    static void setNextSaveFileName(const QString &fileName);
};
