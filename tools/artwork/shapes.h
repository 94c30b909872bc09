#pragma once

// Reusable vector shapes: flames, hearts, stars, gears.

#include <QPainterPath>
#include <QRectF>

namespace art {

// One flame tongue filling `box` (tip at the top), leaning by `lean` (fraction of width).
QPainterPath flameTongue(const QRectF &box, double lean = 0.0);
// A three-tongued flame filling `box`.
QPainterPath flame(const QRectF &box);
QPainterPath heart(const QRectF &box);
QPainterPath gear(const QPointF &center, double outer, double inner, double hole, int teeth);
// Regular star with `points` rays.
QPainterPath star(const QPointF &center, double outer, double inner, int points, double rotation = 0);

} // namespace art
