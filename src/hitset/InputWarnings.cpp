/*
 * Builds the warnings the window shows about an input file. Each warning has a title, a message
 * and a detail text. itemsOf chooses the singular or plural wording from the item count.
 * firstLineShown makes a file's opening bytes into a short line for display.
 */
#include "InputWarnings.h"

namespace {

// "1 of 3 items holds ...", "2 of 3 items hold ...".
QString itemsOf(int items, int itemCount, const char *one, const char *several)
{
    // Only a count of exactly 1 takes the singular wording, so 0 reads "0 of 3 items hold".
    return items == 1
               ? QStringLiteral("1 of %1 items %2").arg(itemCount).arg(QLatin1String(one))
               : QStringLiteral("%1 of %2 items %3").arg(items).arg(itemCount).arg(QLatin1String(several));
}

} // namespace

InputWarning otherTextWarning(const QString &firstLine)
{
    return {QStringLiteral("File Format"), QStringLiteral("This file does not look like FASTA"),
            QStringLiteral("Its first line:\n%1").arg(firstLine)};
}

InputWarning lowerCaseWarning(int items, int itemCount)
{
    return {QStringLiteral("Lower-Case Residues"),
            itemsOf(items, itemCount, "holds lower-case residues that would form sequons in upper case.",
                    "hold lower-case residues that would form sequons in upper case."),
            QStringLiteral("Sequons are found in upper-case letters only: lower-case letters form none.")};
}

InputWarning noResiduesWarning(int items, int itemCount)
{
    return {QStringLiteral("Items Without Residues"),
            itemsOf(items, itemCount, "holds no residues.", "hold no residues."),
            QStringLiteral("A header with no sequence lines after it gives an item without residues: "
                           "it has no sequons.")};
}

QString firstLineShown(QByteArrayView textStart)
{
    // With no newline in the text, the whole text counts as the first line.
    qsizetype end = textStart.indexOf('\n');
    if (end < 0)
        end = textStart.size();
    QByteArrayView line = textStart.first(end);
    // Trailing carriage returns are removed, so a line from a CRLF file shows without them.
    while (line.endsWith('\r'))
        line.chop(1);
    QString text = QString::fromUtf8(line);
    // The 200-character limit counts UTF-16 units of the decoded line, not bytes.
    if (text.size() > 200)
        text = text.left(200) + QStringLiteral("…");
    return text;
}
