#include "ResultSaver.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

#include <optional>

namespace {

std::optional<QString> nextSaveFileName;

QString askFileName(QWidget *window, const QString &caption, const QString &filter)
{
    if (nextSaveFileName) {
        const QString fileName = *nextSaveFileName;
        nextSaveFileName.reset();
        return fileName;
    }
    return QFileDialog::getSaveFileName(window, caption, QStringLiteral("."), filter);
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

bool ResultSaver::save(QWidget *window, const QString &caption, const QString &warningTitle,
                       const std::function<bool(QIODevice &)> &write)
{
    return save(window, caption, QStringLiteral("text Files (*.txt)"), warningTitle,
                [&write](QIODevice &out, const QString &) { return write(out); });
}

bool ResultSaver::save(QWidget *window, const QString &caption, const QString &filter,
                       const QString &warningTitle,
                       const std::function<bool(QIODevice &, const QString &fileName)> &write)
{
    const QString fileName = askFileName(window, caption, filter);
    if (fileName.isEmpty())
        return false;

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        warnCannotWrite(window, warningTitle, fileName, file.errorString());
        return false;
    }
    // The chosen file is replaced only by commit(); when the write or the commit
    // fails the temporary file is discarded and the old file stays as it was.
    WholeWrites out(file);
    if (!write(out, fileName) || !file.commit()) {
        warnCannotWrite(window, warningTitle, fileName, file.errorString());
        return false;
    }
    return true;
}

void ResultSaver::setNextSaveFileName(const QString &fileName)
{
    nextSaveFileName = fileName;
}
