#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// A soft shadow of a rounded rectangle: `blur` logical pixels of falloff,
// moved by `offset`. Painted from a cached nine-slice image made at the
// painter's device pixel ratio, so any size costs the same and stays crisp.
void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal blur,
                     QPointF offset);

// The shadow of a card of the theme's elevation.
void paintCardShadow(QPainter &painter, const QRectF &rect, qreal radius);
