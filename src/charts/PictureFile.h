#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;
class QPainter;

// How a picture is drawn: into a rectangle of the picture's size.
using PaintPicture = std::function<void(QPainter &, const QRectF &)>;

enum class PictureFormat { Png, Svg };

// The format a file name's ending names (".png" or ".svg", in any case), if any.
std::optional<PictureFormat> pictureFormatOf(const QString &fileName);

// Writes a picture of the given size, on white, to a device: PNG, or SVG with the
// title given. False, with *error saying why, when the device fails.
bool writePicture(QIODevice &out, PictureFormat format, QSize size, const QString &title,
                  const PaintPicture &paint, QString *error);

// Saves a picture as PNG or SVG, as the path's ending says; an SVG is titled with
// the file's base name. The file is replaced only once the whole picture is
// written. False, with *error saying why, for another ending or a file that cannot
// be written.
bool savePicture(const QString &path, QSize size, const PaintPicture &paint, QString *error);
