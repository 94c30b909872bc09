/*
 * Paints the round check mark from a cached set of theme colours. The widget paints through the
 * static paintMark(), which takes state and colours as arguments and so can serve any painter
 * without a widget. A change of the checked state or of the colours is what calls for a new
 * picture.
 */
#include "ui/core/widgets/shopping_check_mark.h"

#include "ui/core/themes/theme_manager.h"

#include <QPainter>

#include <utility>

ShoppingCheckMark::ShoppingCheckMark(bool checked, int size, QWidget *parent)
    : Pictogram(parent)
    , _checked(checked)
    , _colors(themeColors())
{
    setFixedSize(size, size);
    // Clicks pass through to the widget below, so the mark does not take them from the row it sits
    // in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ShoppingCheckMark::Colors ShoppingCheckMark::themeColors()
{
    const ColorScheme &scheme = appTheme().colors;
    return Colors{
        scheme.primary,
        scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface,
        scheme.surfaceContainer,
    };
}

void ShoppingCheckMark::setChecked(bool checked)
{
    if (_checked != checked) {
        _checked = checked;
        invalidate();
    }
}

bool ShoppingCheckMark::refreshColors()
{
    // Stores the new colours and reports whether they differ from the old ones in a single step.
    const Colors before = std::exchange(_colors, themeColors());
    return _colors != before;
}

void ShoppingCheckMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    paintMark(painter, std::min(size.width(), size.height()), _checked, _colors);
}

void ShoppingCheckMark::paintMark(QPainter &painter, qreal s, bool checked, const Colors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal ring = 0.07 * s;
    painter.setPen(QPen(colors.ring, ring));
    painter.setBrush(checked ? colors.ring : colors.empty);
    // The pen straddles the ellipse, so insetting by half its width keeps the ring inside the
    // square: at side 100 the pen is 7 wide and the ellipse runs from 3.5 to 96.5.
    painter.drawEllipse(QRectF(ring / 2, ring / 2, s - ring, s - ring));
    if (checked) {
        painter.setPen(QPen(colors.stroke, 0.09 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF{QPointF(0.30 * s, 0.52 * s), QPointF(0.44 * s, 0.66 * s),
                                       QPointF(0.71 * s, 0.37 * s)});
    }
    painter.restore();
}
