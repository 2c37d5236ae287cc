#pragma once

#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// Saves a picture as PNG or SVG, as the path's ending says (".png" or ".svg", in
// any case): paint draws it into a rectangle of the given size. False, with *error
// saying why, for another ending or a file that cannot be written.
bool savePicture(const QString &path, QSize size, const std::function<void(QPainter &, const QRectF &)> &paint,
                 QString *error);
