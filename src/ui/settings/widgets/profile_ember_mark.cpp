/*
 * Paints a small pictogram with colours taken from the current theme. currentColors supplies a
 * list that paintPictogram reads by index, so the two must agree on its order and length. All
 * shapes are given in a square of 52 units and scaled to the size asked for.
 */
#include "ui/settings/widgets/profile_ember_mark.h"

#include "ui/core/themes/theme_manager.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal emberMarkDesignSide = 52;

QPen emberMarkPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

ProfileEmberMark::ProfileEmberMark(int size, QWidget *parent)
    : ThemedMark(size, parent)
{
    // A virtual call made while the base is still being constructed would not reach this class's
    // currentColors, so the colours are taken here.
    takeColors();
}

QList<QColor> ProfileEmberMark::currentColors() const
{
    const ColorScheme &c = appTheme().colors;
    const QColor accent = c.tertiary.isValid() ? c.tertiary : c.secondary;
    // By position: the frame, the head and shoulders, the flame, the grate.
    return {c.primary, c.onSurface, accent, c.outline};
}

void ProfileEmberMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal side = std::min(size.width(), size.height());
    const QList<QColor> &c = colors();
    painter.save();
    // The shorter side sets one factor for both axes, so the mark keeps its shape: 104 by 78 gives
    // 78 / 52 = 1.5, drawn from the top left corner.
    painter.scale(side / emberMarkDesignSide, side / emberMarkDesignSide);
    painter.setBrush(Qt::NoBrush);

    painter.setPen(emberMarkPen(c[0], 2.2));
    painter.drawRoundedRect(QRectF(2, 2, 48, 48), 12, 12);

    // Head and shoulders.
    painter.setPen(emberMarkPen(c[1], 2.3));
    painter.drawEllipse(QPointF(26, 22), 5.5, 5.5);
    QPainterPath shoulders(QPointF(15, 37));
    shoulders.cubicTo(QPointF(15, 31), QPointF(20, 29.5), QPointF(26, 29.5));
    shoulders.cubicTo(QPointF(32, 29.5), QPointF(37, 31), QPointF(37, 37));
    painter.drawPath(shoulders);

    // The grate below them: five short slanted strokes.
    painter.setPen(emberMarkPen(c[3], 2.0));
    for (const qreal x : {14.0, 20.0, 26.0, 32.0, 38.0}) {
        // The first stroke, at x = 14, rises from (12.4, 44) to (15.6, 40.5).
        painter.drawLine(QPointF(x - 1.6, 44), QPointF(x + 1.6, 40.5));
    }

    // A small flame above the head.
    QPainterPath flame(QPointF(26, 6));
    flame.quadTo(QPointF(30.5, 10), QPointF(29.2, 13.2));
    flame.quadTo(QPointF(28, 15.4), QPointF(26, 15.4));
    flame.quadTo(QPointF(24, 15.4), QPointF(22.8, 13.2));
    flame.quadTo(QPointF(22, 10.5), QPointF(26, 6));
    painter.setPen(Qt::NoPen);
    painter.fillPath(flame, c[2]);
    painter.restore();
}
