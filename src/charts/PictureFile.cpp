#include "PictureFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

enum class Format { Png, Svg, Unknown };

Format formatOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return Format::Png;
    if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return Format::Svg;
    return Format::Unknown;
}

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

bool savePicture(const QString &path, QSize size,
                 const std::function<void(QPainter &, const QRectF &)> &paint, QString *error)
{
    const Format format = formatOf(path);
    if (format == Format::Unknown) {
        return fail(error, QStringLiteral("Cannot save %1: a picture is saved as PNG or SVG, so its name "
                                          "must end in .png or .svg")
                               .arg(QDir::toNativeSeparators(path)));
    }
    if (size.isEmpty())
        return fail(error, cannotWrite(path, QStringLiteral("the picture has no size")));

    // The file named is replaced only once the whole picture is written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, cannotWrite(path, file.errorString()));

    if (format == Format::Png) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        paintOnWhite(painter, size, paint);
        painter.end();
        if (!image.save(&file, "PNG"))
            return fail(error, cannotWrite(path, file.error() != QFileDevice::NoError
                                                     ? file.errorString()
                                                     : QStringLiteral("the PNG could not be encoded")));
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QFileInfo(path).completeBaseName());
        // As a picture: text in points takes the room it was measured for on screen.
        svg.setResolution(QImage(1, 1, QImage::Format_ARGB32).logicalDpiX());
        QPainter painter;
        if (!painter.begin(&svg))
            return fail(error, cannotWrite(path, QStringLiteral("the SVG could not be started")));
        paintOnWhite(painter, size, paint);
        painter.end();
        // The generator does not report failed writes; the device keeps them.
        if (file.error() != QFileDevice::NoError)
            return fail(error, cannotWrite(path, file.errorString()));
    }
    if (!file.commit())
        return fail(error, cannotWrite(path, file.errorString()));
    return true;
}
