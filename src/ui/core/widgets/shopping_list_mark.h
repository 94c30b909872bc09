#pragma once

#include "ui/core/widgets/pictogram.h"

// The shopping list pictogram: a basket (a trapezoid with two handle strokes
// and three upright slats) with a small dot at its upper right. Square; the
// basket in primary, or in the outline colour when muted; the dot in
// tertiary, else secondary.
class ShoppingListMark : public AccentPictogram
{
    Q_OBJECT
public:
    explicit ShoppingListMark(int size, bool muted = false, QWidget *parent = nullptr);

    // Paints the mark into a square of side `side` at the painter's origin.
    static void paintMark(QPainter &painter, qreal side, const Colors &colors);
    // The basket alone, its strokes in `line` (also the add mark's).
    static void paintBasket(QPainter &painter, qreal side, const QColor &line);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};
