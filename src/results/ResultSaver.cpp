#include "ResultSaver.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>

#include <optional>

namespace {

std::optional<QString> nextSaveFileName;

QString askFileName(QWidget *window, const QString &caption, const QString &filter)
{
    // The ending of the filter chosen; for a filter of any name, that of the first.
    const QString firstEnding = ResultSaver::filterEnding(filter.section(QStringLiteral(";;"), 0, 0));
    const auto endingFor = [firstEnding](const QString &chosen) {
        const QString ending = ResultSaver::filterEnding(chosen);
        return ending.isEmpty() ? firstEnding : ending;
    };
    if (nextSaveFileName) {
        const QString fileName = *nextSaveFileName;
        nextSaveFileName.reset();
        return fileName.isEmpty() ? fileName : ResultSaver::withEnding(fileName, firstEnding);
    }
    // The dialog adds the ending itself, before it asks whether to replace a file of
    // that name.
    QFileDialog dialog(window, caption, QStringLiteral("."), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(firstEnding);
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, endingFor](const QString &chosen) { dialog.setDefaultSuffix(endingFor(chosen)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return ResultSaver::withEnding(dialog.selectedFiles().constFirst(),
                                   endingFor(dialog.selectedNameFilter()));
}

void warnCannotWrite(QWidget *window, const QString &title, const QString &fileName, const QString &reason)
{
    // The file name is the user's and may look like markup: it is shown as written.
    QMessageBox box(QMessageBox::Warning, title,
                    QStringLiteral("Cannot write file %1:%2.").arg(fileName, reason), QMessageBox::Ok,
                    window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// A file device that writes every byte or fails with the device's error. The
// file is unbuffered: a buffered file device reports a short write (a full disk, a
// size limit) as success and drops the rest. A short write is retried, so the
// second attempt runs into the error and the device records its reason.
class WholeWrites : public QIODevice
{
public:
    explicit WholeWrites(QFileDevice &file) : m_file(file) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        qint64 written = 0;
        while (written < size) {
            const qint64 count = m_file.write(data + written, size - written);
            if (count <= 0)
                return -1;
            written += count;
        }
        return written;
    }

private:
    QFileDevice &m_file;
};

} // namespace

QString ResultSaver::save(QWidget *window, const QString &caption, const QString &warningTitle,
                          const std::function<bool(QIODevice &)> &write)
{
    return save(window, caption, QStringLiteral("text Files (*.txt)"), warningTitle,
                [&write](QIODevice &out, const QString &) { return write(out); });
}

QString ResultSaver::save(QWidget *window, const QString &caption, const QString &filter,
                          const QString &warningTitle,
                          const std::function<bool(QIODevice &, const QString &fileName)> &write)
{
    const QString fileName = askFileName(window, caption, filter);
    if (fileName.isEmpty())
        return QString();

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        warnCannotWrite(window, warningTitle, fileName, file.errorString());
        return QString();
    }
    // The chosen file is replaced only by commit(); when the write or the commit
    // fails the temporary file is discarded and the old file stays as it was.
    WholeWrites out(file);
    if (!write(out, fileName) || !file.commit()) {
        warnCannotWrite(window, warningTitle, fileName, file.errorString());
        return QString();
    }
    return fileName;
}

QString ResultSaver::withEnding(const QString &fileName, const QString &suffix)
{
    // A folder's name stays as it is, as the dialog leaves it: writing fails there.
    const QString last = fileName.section(QLatin1Char('/'), -1);
    if (suffix.isEmpty() || last.isEmpty() || last.contains(QLatin1Char('.')) || QFileInfo(fileName).isDir())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

QString ResultSaver::filterEnding(const QString &filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

void ResultSaver::setNextSaveFileName(const QString &fileName)
{
    nextSaveFileName = fileName;
}
