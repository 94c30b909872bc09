/*
 * Paints three line-art marks: a split book, an open book that is dotted or crossed out, and a
 * selection ring. Each is drawn in its own fixed square of design units, 56, 42 or 24, which
 * scaleTo fits to the given size. Colours travel by position: paintPictogram reads colors() by
 * index, so the order of the list in currentColors and those indexes must change together.
 */
#include "ui/settings/widgets/account_erasure_marks.h"

#include "ui/core/themes/theme_manager.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A scheme without a valid tertiary colour falls back to the secondary one.
QColor accentColor()
{
    const ColorScheme &c = appTheme().colors;
    return c.tertiary.isValid() ? c.tertiary : c.secondary;
}

// Scales the painter so that a box of `design` units fills `size`.
void scaleTo(QPainter &painter, const QSizeF &size, qreal design)
{
    // The shorter side decides, so the square fits without distortion: 56 units in 112 by 84 scale
    // by 1.5, and a pen of width 2 becomes 3. The drawing stays at the origin and is not centred.
    const qreal side = std::min(size.width(), size.height());
    painter.scale(side / design, side / design);
}

} // namespace

// ---- severed book

SeveredBookMark::SeveredBookMark(int size, QWidget *parent)
    : ThemedMark(size, parent)
{
    // Done in this constructor because the override of the virtual currentColors cannot be reached
    // while the base class is still being constructed.
    takeColors();
}

QList<QColor> SeveredBookMark::currentColors() const
{
    const ColorScheme &c = appTheme().colors;
    return {withOpacity(c.surface, 0.88), c.error};
}

void SeveredBookMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const QList<QColor> &c = colors();
    // Paired with the restore at the end, so scale, pen and brush do not leak to the caller.
    painter.save();
    scaleTo(painter, size, 56);

    // Two halves of an open book, pulled apart at the spine.
    QPainterPath left(QPointF(24, 15));
    // The halves mirror each other about x = 28: matching x values add up to 56, such as 24 and 32
    // or 5 and 51. Move a point on one side only together with its twin.
    left.cubicTo(QPointF(18, 11.5), QPointF(11, 11), QPointF(5, 12.5));
    left.lineTo(QPointF(5, 43));
    left.cubicTo(QPointF(11, 41.5), QPointF(18, 42), QPointF(24, 45.5));
    left.closeSubpath();
    QPainterPath right(QPointF(32, 15));
    right.cubicTo(QPointF(38, 11.5), QPointF(45, 11), QPointF(51, 12.5));
    right.lineTo(QPointF(51, 43));
    right.cubicTo(QPointF(45, 41.5), QPointF(38, 42), QPointF(32, 45.5));
    right.closeSubpath();
    painter.setPen(roundPen(c[1], 2.2));
    painter.setBrush(c[0]);
    painter.drawPath(left);
    painter.drawPath(right);

    // Page lines on each half.
    painter.setPen(roundPen(c[1], 1.5));
    // Each line drops 1.2 units towards the spine, following the slant of the pages.
    for (const qreal y : {21.0, 27.0, 33.0}) {
        painter.drawLine(QPointF(9.5, y), QPointF(19.5, y + 1.2));
        painter.drawLine(QPointF(36.5, y + 1.2), QPointF(46.5, y));
    }

    // The flame in the gap, the cracks above and below it.
    QPainterPath flame(QPointF(28, 22));
    // The control points lie between x = 24.8 and 31.4, which keeps the flame inside the gap from
    // 24 to 32.
    flame.cubicTo(QPointF(30.6, 25), QPointF(31.4, 28.5), QPointF(30.4, 31.2));
    flame.cubicTo(QPointF(29.8, 33), QPointF(28.9, 33.6), QPointF(28, 33.6));
    flame.cubicTo(QPointF(27.1, 33.6), QPointF(26.2, 33), QPointF(25.6, 31.2));
    flame.cubicTo(QPointF(24.8, 28.6), QPointF(25.8, 25.4), QPointF(28, 22));
    painter.setPen(Qt::NoPen);
    painter.fillPath(flame, c[1]);
    painter.setPen(roundPen(c[1], 1.6));
    painter.drawPolyline(QPolygonF{QPointF(27, 6), QPointF(29, 10), QPointF(27.2, 14)});
    painter.drawPolyline(QPolygonF{QPointF(29, 41), QPointF(27, 45), QPointF(28.8, 50)});
    painter.restore();
}

// ---- option

ErasureOptionMark::ErasureOptionMark(bool erasesDevice, QWidget *parent)
    : ThemedMark(defaultSize, parent)
    , _erasesDevice(erasesDevice)
{
    takeColors();
}

QList<QColor> ErasureOptionMark::currentColors() const
{
    const ColorScheme &c = appTheme().colors;
    return {_erasesDevice ? c.error : c.primary, accentColor()};
}

void ErasureOptionMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const QList<QColor> &c = colors();
    painter.save();
    scaleTo(painter, size, 42);
    painter.setPen(roundPen(c[0], 2.0));
    painter.setBrush(Qt::NoBrush);

    // An open book: two pages meeting at the spine.
    QPainterPath pages(QPointF(21, 13));
    // One closed outline covers both pages, passing the spine at its top and bottom; the spine
    // itself is a separate line.
    pages.cubicTo(QPointF(16.5, 10.5), QPointF(11, 10), QPointF(7, 11));
    pages.lineTo(QPointF(7, 31));
    pages.cubicTo(QPointF(11, 30), QPointF(16.5, 30.5), QPointF(21, 33));
    pages.cubicTo(QPointF(25.5, 30.5), QPointF(31, 30), QPointF(35, 31));
    pages.lineTo(QPointF(35, 11));
    pages.cubicTo(QPointF(31, 10), QPointF(25.5, 10.5), QPointF(21, 13));
    painter.drawPath(pages);
    painter.drawLine(QPointF(21, 13), QPointF(21, 33));

    if (_erasesDevice) {
        // The two strokes cross at (21, 22), on the spine, with a wider pen than the book so that
        // they stand out from it.
        painter.setPen(roundPen(c[0], 2.4));
        painter.drawLine(QPointF(9, 7), QPointF(33, 37));
        painter.drawLine(QPointF(33, 7), QPointF(9, 37));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c[1]);
        painter.drawEllipse(QPointF(21, 21), 2.8, 2.8);
    }
    painter.restore();
}

// ---- selection

ErasureSelectionMark::ErasureSelectionMark(QWidget *parent)
    : ThemedMark(defaultSize, parent)
{
    takeColors();
}

void ErasureSelectionMark::setSelected(bool selected)
{
    // Setting the same value again causes no repaint.
    if (selected == _selected) {
        return;
    }
    _selected = selected;
    // The ring's colour depends on _selected, so the colours are taken again after the change and
    // before the repaint.
    takeColors();
    invalidate();
}

QList<QColor> ErasureSelectionMark::currentColors() const
{
    const ColorScheme &c = appTheme().colors;
    return {_selected ? c.error : c.outline};
}

void ErasureSelectionMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const QList<QColor> &c = colors();
    painter.save();
    scaleTo(painter, size, 24);
    painter.setPen(roundPen(c[0], 2.0));
    painter.setBrush(Qt::NoBrush);
    // With half the pen width the ring reaches 10.5 units from the centre, leaving 1.5 free at
    // each edge of the box.
    painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    if (_selected) {
        painter.setPen(roundPen(c[0], 2.2));
        painter.drawPolyline(QPolygonF{QPointF(7.5, 12.2), QPointF(10.6, 15.2), QPointF(16.6, 8.8)});
    }
    painter.restore();
}
