/*
 * Paints an open book with a flame as a themed mark. The shapes are laid out on a square of 54
 * units and scaled to the size given at painting time. currentColors() supplies the palette as a
 * list, and paintPictogram() reads it back by index, so the two must agree on the order.
 */
#include "ui/settings/widgets/account_export_mark.h"

#include "ui/core/themes/theme_manager.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal exportMarkDesignSide = 54;

QPen exportMarkPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// One page from the spine outwards (`direction` -1 left, +1 right).
QPainterPath page(qreal direction)
{
    // The spine is the middle of the 54-unit square, and `direction` mirrors the page around it:
    // the outer edge lies at 27 - 23 = 4 or at 27 + 23 = 50.
    const qreal spine = 27;
    QPainterPath path(QPointF(spine, 14));
    path.cubicTo(QPointF(spine + direction * 7, 10), QPointF(spine + direction * 16, 10),
                 QPointF(spine + direction * 23, 12.5));
    path.lineTo(QPointF(spine + direction * 23, 42));
    path.cubicTo(QPointF(spine + direction * 16, 39.5), QPointF(spine + direction * 7, 39.5), QPointF(spine, 44));
    path.closeSubpath();
    return path;
}

} // namespace

AccountExportMark::AccountExportMark(int size, QWidget *parent)
    : ThemedMark(size, parent)
{
    // Done here because a base class constructor cannot yet reach this class's override of
    // currentColors().
    takeColors();
}

QList<QColor> AccountExportMark::currentColors() const
{
    const ColorScheme &c = appTheme().colors;
    const QColor accent = c.tertiary.isValid() ? c.tertiary : c.secondary;
    QColor fill = c.surface;
    fill.setAlphaF(0.72);
    // Order used by the painting code: 0 page outlines and spine, 1 page fill, 2 flame, 3 grill
    // bars.
    return {c.primary, fill, accent, c.outline};
}

void AccountExportMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    // Scaling by the shorter side keeps the proportions; a side of 27 gives a factor of 0.5, pen
    // widths included.
    const qreal side = std::min(size.width(), size.height());
    const QList<QColor> &c = colors();
    painter.save();
    painter.scale(side / exportMarkDesignSide, side / exportMarkDesignSide);

    // The two pages over their translucent fill.
    for (const qreal direction : {-1.0, 1.0}) {
        const QPainterPath sheet = page(direction);
        painter.fillPath(sheet, c[1]);
        painter.strokePath(sheet, exportMarkPen(c[0], 2.2));
    }
    // The spine, parted around the flame.
    painter.setPen(exportMarkPen(c[0], 1.8));
    // The gap runs from 16.5 to 33.5 and the flame from 18 to 32, which leaves 1.5 units free at
    // each end.
    painter.drawLine(QPointF(27, 14), QPointF(27, 16.5));
    painter.drawLine(QPointF(27, 33.5), QPointF(27, 44));

    // Grill bars across the pages, short and slanted, clear of the flame.
    painter.setPen(exportMarkPen(c[3], 1.8));
    for (const qreal x : {9.5, 15.0, 20.5, 33.5, 39.0, 44.5}) {
        painter.drawLine(QPointF(x - 1.5, 36), QPointF(x + 1.5, 31));
    }

    // The flame at the centre, over the spine.
    QPainterPath flame(QPointF(27, 18));
    flame.quadTo(QPointF(33.5, 23.5), QPointF(32, 28.4));
    flame.quadTo(QPointF(30.6, 32), QPointF(27, 32));
    flame.quadTo(QPointF(23.4, 32), QPointF(22, 28.4));
    flame.quadTo(QPointF(20.8, 24.2), QPointF(27, 18));
    painter.fillPath(flame, c[2]);
    painter.restore();
}
