#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QWidget;

// Saves the text of a result window into a file the user chooses. The file is
// written through a temporary file that replaces the chosen one only when every
// byte has reached the disk, so a failed write never leaves a truncated file
// behind; failures are reported in a warning box. A name typed without any ending
// gets the ending of the filter chosen (".txt" for the text filter), or of the
// first filter when the one chosen takes any name.
class ResultSaver
{
public:
    // Asks for a file name (dialog caption `caption`, filter "text Files (*.txt)",
    // starting in the working directory) and lets write() fill it; write() returns
    // false when the device failed. A cancelled dialog writes nothing and says
    // nothing. Returns the name of the file written, empty when none was.
    static QString save(QWidget *window, const QString &caption, const QString &warningTitle,
                        const std::function<bool(QIODevice &)> &write);
    // The same with the dialog's name filters, and a write() that learns the chosen
    // name (to pick a format by its ending).
    static QString save(QWidget *window, const QString &caption, const QString &filter,
                        const QString &warningTitle,
                        const std::function<bool(QIODevice &, const QString &fileName)> &write);

    // The name with ".suffix" added when its last part has no ending (no dot) and it
    // names no folder; otherwise the name as it is.
    static QString withEnding(const QString &fileName, const QString &suffix);
    // The ending a name filter offers first: "txt" for "text Files (*.txt)", empty
    // for "All files (*)".
    static QString filterEnding(const QString &filter);

    // Test hook: the next save takes this name instead of asking, as if typed with
    // the first filter chosen; an empty name stands for a cancelled dialog. Used once.
    static void setNextSaveFileName(const QString &fileName);
};
