/*
 * Paints the shopping list pictogram as a basket with an accent dot. The basket is a separate
 * static method, so other marks can draw it in a colour of their own. Coordinates are fractions of
 * the side, which keeps the proportions and stroke widths at every size.
 */
#include "ui/core/widgets/shopping_list_mark.h"

#include <QPainter>
#include <QPainterPath>

ShoppingListMark::ShoppingListMark(int size, bool muted, QWidget *parent)
    : AccentPictogram(size, muted, parent)
{
}

void ShoppingListMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    paintMark(painter, std::min(size.width(), size.height()), colors());
}

void ShoppingListMark::paintMark(QPainter &painter, qreal s, const Colors &colors)
{
    painter.save();
    // paintBasket() restores the painter when it returns, so the hints, pen and brush for the dot
    // are set afterwards.
    paintBasket(painter, s, colors.line);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.accent);
    painter.drawEllipse(QPointF(0.83 * s, 0.2 * s), 0.075 * s, 0.075 * s);
    painter.restore();
}

void ShoppingListMark::paintBasket(QPainter &painter, qreal s, const QColor &line)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto p = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(line, 0.07 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    // The basket, wider at the top.
    QPainterPath basket(p(0.14, 0.42));
    basket.lineTo(p(0.86, 0.42));
    basket.lineTo(p(0.74, 0.84));
    basket.lineTo(p(0.26, 0.84));
    basket.closeSubpath();
    painter.drawPath(basket);
    // The handles.
    painter.drawLine(p(0.30, 0.42), p(0.42, 0.20));
    painter.drawLine(p(0.70, 0.42), p(0.58, 0.20));
    // The slats.
    for (const qreal x : {0.38, 0.50, 0.62}) {
        painter.drawLine(p(x, 0.53), p(x, 0.73));
    }
    painter.restore();
}
