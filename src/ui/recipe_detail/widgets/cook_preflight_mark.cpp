/*
 * Draws the shield, checklist lines and flame from coordinates given as fractions of the square's
 * side, so one set of numbers serves every size. The widget caches its two theme colours and hands
 * them to the static paintMark(), which depends on no widget and can draw on any painter.
 */
#include "ui/recipe_detail/widgets/cook_preflight_mark.h"

#include "ui/core/themes/theme_manager.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

CookPreflightMark::CookPreflightMark(int size, bool muted, QWidget *parent)
    : Pictogram(parent)
    , _muted(muted)
    , _colors(themeColors(muted))
{
    setFixedSize(size, size);
    // The mark is decoration: mouse events pass through to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CookPreflightMark::Colors CookPreflightMark::themeColors(bool muted)
{
    const ColorScheme &scheme = appTheme().colors;
    return Colors{
        muted ? scheme.outline : scheme.primary,
        scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary,
    };
}

bool CookPreflightMark::refreshColors()
{
    // exchange() stores the new colours and returns the old ones in one step, so the result is
    // true only if the theme change altered this mark.
    const Colors before = std::exchange(_colors, themeColors(_muted));
    return _colors != before;
}

void CookPreflightMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    // The shorter side sets the scale, so the mark stays square; in an area of 80 by 64 it is 64
    // wide and starts at the origin.
    paintMark(painter, std::min(size.width(), size.height()), _colors);
}

void CookPreflightMark::paintMark(QPainter &painter, qreal s, const Colors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Scales a fraction to the side: with s = 64, p(0.50, 0.10) is the point (32, 6.4). Pen widths
    // scale too, so the 0.065 outline is 4.16 wide.
    const auto p = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };

    // The shield: a curved top, straight sides down to 61 %, a point at the bottom.
    QPainterPath shield(p(0.16, 0.22));
    shield.quadTo(p(0.34, 0.19), p(0.50, 0.10));
    shield.quadTo(p(0.66, 0.19), p(0.84, 0.22));
    shield.lineTo(p(0.84, 0.61));
    shield.quadTo(p(0.80, 0.80), p(0.50, 0.92));
    shield.quadTo(p(0.20, 0.80), p(0.16, 0.61));
    shield.closeSubpath();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.line, 0.065 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(shield);

    // The checklist.
    painter.setPen(QPen(colors.line, 0.045 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The lines come before the flame because the filled flame has to cover their middle.
    for (const qreal y : {0.39, 0.51, 0.63}) {
        painter.drawLine(p(0.31, y), p(0.69, y));
    }

    // The flame, rising from the lower middle over the lines.
    QPainterPath flame(p(0.50, 0.82));
    flame.cubicTo(p(0.41, 0.82), p(0.37, 0.75), p(0.40, 0.68));
    flame.cubicTo(p(0.42, 0.63), p(0.47, 0.60), p(0.47, 0.53));
    flame.cubicTo(p(0.53, 0.57), p(0.55, 0.62), p(0.54, 0.66));
    flame.cubicTo(p(0.57, 0.64), p(0.58, 0.62), p(0.58, 0.60));
    flame.cubicTo(p(0.63, 0.66), p(0.63, 0.74), p(0.60, 0.78));
    flame.cubicTo(p(0.58, 0.81), p(0.54, 0.82), p(0.50, 0.82));
    flame.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.flame);
    painter.drawPath(flame);
    // Gives the caller back its own pen, brush and render hints.
    painter.restore();
}
