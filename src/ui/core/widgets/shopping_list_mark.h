#pragma once

#include "ui/core/widgets/pictogram.h"

#include <QColor>

// The shopping list pictogram: a basket (a trapezoid with two handle strokes
// and three upright slats) with a small dot at its upper right. Square; the
// basket in primary, or in the outline colour when muted; the dot in
// tertiary, else secondary.
class ShoppingListMark : public Pictogram
{
    Q_OBJECT
public:
    struct Colors
    {
        QColor line;
        QColor accent;

        bool operator==(const Colors &other) const = default;
    };

    explicit ShoppingListMark(int size, bool muted = false, QWidget *parent = nullptr);

    bool isMuted() const { return _muted; }
    void setMuted(bool muted);

    const Colors &colors() const { return _colors; }
    static Colors themeColors(bool muted);

    // Paints the mark into a square of side `side` at the painter's origin.
    static void paintMark(QPainter &painter, qreal side, const Colors &colors);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    bool _muted = false;
    Colors _colors;
};
