#pragma once

#include <QByteArrayView>
#include <QString>

// The words of the warnings about a file that gives fewer sequons than its reader
// may expect (InputChecks.h finds the cases): the window shows each in a box, the
// batch command writes it on standard error. One text for both.
struct InputWarning
{
    QString title;   // the box's title
    QString text;    // what was found
    QString details; // why it matters, or what the file holds; may hold line breaks
};

// A file with no header whose one item looks like other text; firstLine as
// firstLineShown() gives it.
InputWarning otherTextWarning(const QString &firstLine);
// items of itemCount items hold lower case that hides sequons.
InputWarning lowerCaseWarning(int items, int itemCount);
// items of itemCount items hold no residue letter (a header with no sequence after it).
InputWarning noResiduesWarning(int items, int itemCount);

// The first line of a file's text as a warning shows it: decoded as UTF-8, without
// its line end, cut at 200 characters.
QString firstLineShown(QByteArrayView textStart);
