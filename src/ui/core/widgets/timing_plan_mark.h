#pragma once

#include "ui/core/widgets/pictogram.h"

#include <QColor>

// The timing plan pictogram: a dial, open on the left, with eight ticks and a
// fire in its centre. Square; drawn in the theme's primary (the flame),
// on-surface (the lines) and highest surface container (the disc).
class TimingPlanMark : public Pictogram
{
    Q_OBJECT
public:
    struct Colors
    {
        QColor flame; // primary
        QColor line;  // on-surface
        QColor fill;  // highest surface container, else surface

        bool operator==(const Colors &other) const = default;
    };

    explicit TimingPlanMark(int size, QWidget *parent = nullptr);

    const Colors &colors() const { return _colors; }
    static Colors themeColors();

    // Paints the mark into a square of side `side` at the painter's origin.
    static void paintMark(QPainter &painter, qreal side, const Colors &colors);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    Colors _colors;
};
