#include "ResultSaver.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

#include <optional>

namespace {

std::optional<QString> nextSaveFileName;

QString askFileName(QWidget *window, const QString &caption)
{
    if (nextSaveFileName) {
        const QString fileName = *nextSaveFileName;
        nextSaveFileName.reset();
        return fileName;
    }
    return QFileDialog::getSaveFileName(window, caption, QStringLiteral("."),
                                        QStringLiteral("text Files (*.txt)"));
}

void warnCannotWrite(QWidget *window, const QString &title, const QString &fileName, const QString &reason)
{
    // The file name is the user's and may look like markup: it is shown as written.
    QMessageBox box(QMessageBox::Warning, title, QStringLiteral("Cannot write file %1:%2.").arg(fileName, reason),
                    QMessageBox::Ok, window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Writes every byte or fails with the device's error. The file is unbuffered: a
// buffered file device reports a short write (a full disk, a size limit) as
// success and drops the rest. A short write is retried, so the second attempt
// runs into the error and the device records its reason.
bool writeAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

} // namespace

bool ResultSaver::save(QWidget *window, const QString &caption, const QString &warningTitle,
                       const std::function<QString()> &text)
{
    const QString fileName = askFileName(window, caption);
    if (fileName.isEmpty())
        return false;

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        warnCannotWrite(window, warningTitle, fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = text().toUtf8();
    // The chosen file is replaced only by commit(); when the write or the commit
    // fails the temporary file is discarded and the old file stays as it was.
    if (!writeAll(file, bytes) || !file.commit()) {
        warnCannotWrite(window, warningTitle, fileName, file.errorString());
        return false;
    }
    return true;
}

void ResultSaver::setNextSaveFileName(const QString &fileName)
{
    nextSaveFileName = fileName;
}
