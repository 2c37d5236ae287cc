#include "PictureFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString cannotWrite(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

void paintOnWhite(QPainter &painter, QSize size, const std::function<void(QPainter &, const QRectF &)> &paint)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // A viewer's dark background would otherwise show through the chart's margins.
    painter.fillRect(bounds, Qt::white);
    paint(painter, bounds);
}

} // namespace

std::optional<PictureFormat> pictureFormatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return PictureFormat::Png;
    if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return PictureFormat::Svg;
    return std::nullopt;
}

bool writePicture(QIODevice &out, PictureFormat format, QSize size, const QString &title,
                  const PaintPicture &paint, QString *error)
{
    if (size.isEmpty())
        return fail(error, QStringLiteral("the picture has no size"));
    if (format == PictureFormat::Png) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        paintOnWhite(painter, size, paint);
        painter.end();
        if (!image.save(&out, "PNG"))
            return fail(error, out.errorString().isEmpty() ? QStringLiteral("the PNG could not be encoded")
                                                           : out.errorString());
        return true;
    }
    QSvgGenerator svg;
    svg.setOutputDevice(&out);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    // As a picture: text in points takes the room it was measured for on screen.
    svg.setResolution(QImage(1, 1, QImage::Format_ARGB32).logicalDpiX());
    QPainter painter;
    if (!painter.begin(&svg))
        return fail(error, QStringLiteral("the SVG could not be started"));
    paintOnWhite(painter, size, paint);
    painter.end();
    // The generator does not report failed writes; the device keeps them.
    auto *file = qobject_cast<QFileDevice *>(&out);
    if (file && file->error() != QFileDevice::NoError)
        return fail(error, file->errorString());
    return true;
}

bool savePicture(const QString &path, QSize size, const PaintPicture &paint, QString *error)
{
    const std::optional<PictureFormat> format = pictureFormatOf(path);
    if (!format) {
        return fail(error, QStringLiteral("Cannot save %1: a picture is saved as PNG or SVG, so its name "
                                          "must end in .png or .svg")
                               .arg(QDir::toNativeSeparators(path)));
    }
    // The file named is replaced only once the whole picture is written.
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly))
        reason = file.errorString();
    else if (writePicture(file, *format, size, QFileInfo(path).completeBaseName(), paint, &reason) &&
             !file.commit())
        reason = file.errorString();
    else if (!reason.isEmpty())
        file.cancelWriting();
    return reason.isEmpty() || fail(error, cannotWrite(path, reason));
}
