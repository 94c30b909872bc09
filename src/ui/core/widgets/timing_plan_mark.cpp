/*
 * Draws a dial with a flame from the theme's colours, all measures being fractions of the side so
 * that it scales to any size. The widget keeps the colours it last read: refreshColors() reads
 * them again and tells whether they changed, and paintPictogram() hands them to the static
 * paintMark(), which can also paint without a widget. The painting order matters, as each shape
 * covers the one before: disc, ring, ticks, flame, strokes.
 */
#include "ui/core/widgets/timing_plan_mark.h"

#include "ui/core/themes/theme_manager.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>
#include <utility>

TimingPlanMark::TimingPlanMark(int size, QWidget *parent)
    : Pictogram(parent)
    , _colors(themeColors())
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TimingPlanMark::Colors TimingPlanMark::themeColors()
{
    const ColorScheme &scheme = appTheme().colors;
    return Colors{
        scheme.primary,
        scheme.onSurface,
        scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface,
    };
}

bool TimingPlanMark::refreshColors()
{
    // The new colours are stored in either case; the old ones are kept just for the comparison.
    const Colors before = std::exchange(_colors, themeColors());
    return _colors != before;
}

void TimingPlanMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    paintMark(painter, std::min(size.width(), size.height()), _colors);
}

void TimingPlanMark::paintMark(QPainter &painter, qreal s, const Colors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(0.5 * s, 0.5 * s);
    // Half the ring's pen lies outside the radius: 0.41 + 0.0275 = 0.4375 of the side, which stays
    // inside the half side of 0.5.
    const qreal radius = 0.41 * s;

    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.fill);
    painter.drawEllipse(centre, radius, radius);

    // The ring: 295° clockwise from the upper left to the lower left, leaving
    // a gap of 65° around 9 o'clock (Qt counts degrees counter-clockwise).
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath ring;
    // The arc starts at 147.5° and ends at -147.5°, which is 212.5°. Without the move, arcTo()
    // would first draw a line from the path's origin.
    ring.arcMoveTo(box, 180 - 32.5);
    ring.arcTo(box, 180 - 32.5, -295);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.line, 0.055 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(ring);

    // Eight ticks, every 45° from 12 o'clock.
    painter.setPen(QPen(colors.line, 0.04 * s, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const qreal angle = i * std::numbers::pi / 4;
        // The y axis points down, hence the minus: i = 0 gives (0, -1), 12 o'clock, and i = 2
        // gives (1, 0), 3 o'clock.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * (0.76 * radius), centre + direction * (0.92 * radius));
    }

    // The fire: a flame with three short upright strokes in the disc colour.
    const auto p = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
    QPainterPath flame(p(0.5, 0.27));
    flame.cubicTo(p(0.56, 0.36), p(0.66, 0.43), p(0.66, 0.55));
    flame.cubicTo(p(0.66, 0.65), p(0.585, 0.71), p(0.5, 0.71));
    flame.cubicTo(p(0.415, 0.71), p(0.34, 0.65), p(0.34, 0.55));
    flame.cubicTo(p(0.34, 0.46), p(0.43, 0.38), p(0.5, 0.27));
    painter.fillPath(flame, colors.flame);
    // Strokes in the disc's colour over the flame look like gaps cut into it.
    painter.setPen(QPen(colors.fill, 0.035 * s, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(p(0.44, 0.53), p(0.44, 0.63));
    painter.drawLine(p(0.50, 0.47), p(0.50, 0.64));
    painter.drawLine(p(0.56, 0.53), p(0.56, 0.63));
    painter.restore();
}
