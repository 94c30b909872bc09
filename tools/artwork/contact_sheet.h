#pragma once

// Contact sheets for reviewing the artwork by eye.

#include <QImage>
#include <QList>
#include <QStringList>

namespace art {

// Each picture in a row at every size, clipped with `radiusFraction` of the size,
// over a light and a dark strip (the two themes).
QImage pictogramSheet(const QList<QImage> &pictures, const QList<int> &sizes, double radiusFraction);
// The picture tiled `count` × `count` times, to check the seams.
QImage tileSheet(const QImage &tile, int count);
// A grid of pictures scaled to `cell`, each with an optional caption.
QImage gridSheet(const QList<QImage> &pictures, const QStringList &captions, const QSize &cell, int columns);

} // namespace art
