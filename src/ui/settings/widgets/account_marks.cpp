/*
 * Draws small account symbols as vector paths, for direct painting, for button icons and for a
 * round status badge. Both the icon and the badge go through paintAccountGlyph, which maps a
 * 24-unit grid onto the target rectangle, so the shapes below are written in grid units and scale
 * with their strokes. The cloud symbol is the exception and is handed to the kit icon painter. The
 * badge widget keeps only the symbol and an error flag, and reads its colours from the theme while
 * painting.
 */
#include "ui/settings/widgets/account_marks.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/kit_icons.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace {

// Round caps and joins give open ends and corners the same soft look. The width is in the
// painter's current units, so under the 24-unit scale a width of 2 in an 18-pixel icon comes out
// as 1.5 pixels.
void strokePath(QPainter &p, const QPainterPath &path, const QColor &color, qreal width)
{
    p.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A filled arrow head with its tip at `tip`, pointing at `angle` degrees
// (counter-clockwise from the right, as QPainterPath arcs count).
void fillArrowHead(QPainter &p, const QPointF &tip, qreal angle, const QColor &color)
{
    const qreal a = angle * std::numbers::pi / 180;
    // The sine is negated because y grows downwards on screen while the angle counts
    // counter-clockwise. At 90 degrees, forward is (0, -1), which is up, and side is (1, 0). The
    // head is 4.2 long and 6 wide at its base.
    const QPointF forward(std::cos(a), -std::sin(a));
    const QPointF side(-forward.y(), forward.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - forward * 4.2 + side * 3);
    head.lineTo(tip - forward * 4.2 - side * 3);
    head.closeSubpath();
    p.fillPath(head, color);
}

// A door frame with an arrow pointing right: into the frame on the right
// (signing in), or out of the frame on the left (signing out).
void paintDoorArrow(QPainter &p, bool out, const QColor &color)
{
    QPainterPath door;
    door.moveTo(13, 4);
    door.lineTo(18.5, 4);
    door.quadTo(20, 4, 20, 5.5);
    door.lineTo(20, 18.5);
    door.quadTo(20, 20, 18.5, 20);
    door.lineTo(13, 20);
    QPainterPath arrow;
    arrow.moveTo(3.5, 12);
    arrow.lineTo(14.5, 12);
    arrow.moveTo(10, 7.5);
    arrow.lineTo(14.5, 12);
    arrow.lineTo(10, 16.5);
    // Mirroring with x' = 24 - x moves the frame from 13..20 to 4..11. The arrow is shifted and
    // not mirrored, so it still points right and now runs from 9.5 to 20.5, starting inside the
    // frame and ending outside it.
    if (out) {
        door = QTransform(-1, 0, 0, 1, 24, 0).map(door);
        arrow.translate(6, 0);
    }
    strokePath(p, door, color, 2);
    strokePath(p, arrow, color, 2);
}

} // namespace

void paintAccountGlyph(QPainter &painter, AccountGlyph glyph, const QRectF &rect, const QColor &color)
{
    // Returns before save(), since the kit icon works from the plain rectangle and not from the
    // 24-unit transform set up below.
    if (glyph == AccountGlyph::CloudOff) {
        paintKitIcon(painter, KitIcon::CloudOff, rect, color);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale and the glyph is centred, so a rectangle that is not square
    // leaves empty bands and does not stretch the shape.
    const qreal side = std::min(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);

    QPainterPath path;
    switch (glyph) {
    // Already handled above; the case is kept so that the switch names every enumerator.
    case AccountGlyph::CloudOff:
        break;
    case AccountGlyph::Sync: {
        // Two arcs of one circle, each ending in a head that points along it.
        const QRectF circle(4.5, 4.5, 15, 15);
        // Each arc sweeps 130 degrees counter-clockwise, from 110 to 240 and from 290 to 420,
        // which is 60. That leaves a 50-degree gap after each end for the arrow heads. arcMoveTo
        // starts a new subpath, so no line joins the two arcs.
        path.arcMoveTo(circle, 110);
        path.arcTo(circle, 110, 130);
        path.arcMoveTo(circle, 290);
        path.arcTo(circle, 290, 130);
        strokePath(painter, path, color, 2);
        for (const qreal end : {240.0, 60.0}) {
            const qreal a = end * std::numbers::pi / 180;
            const QPointF tip(12 + 7.5 * std::cos(a), 12 - 7.5 * std::sin(a));
            // Adding 90 gives the direction of travel at the arc's end, and 12 more turns the head
            // slightly inwards to follow the curve. For the end at 60 degrees the tip is near
            // (15.75, 5.5) and the head points at 162. The angles in this loop must match the arc
            // ends above.
            fillArrowHead(painter, tip, end + 90 + 12, color);
        }
        break;
    }
    case AccountGlyph::Person:
        path.addEllipse(QPointF(12, 8), 3.8, 3.8);
        path.moveTo(4.5, 20);
        path.lineTo(4.5, 18.5);
        path.cubicTo(4.5, 15.5, 8, 13.8, 12, 13.8);
        path.cubicTo(16, 13.8, 19.5, 15.5, 19.5, 18.5);
        path.lineTo(19.5, 20);
        path.closeSubpath();
        strokePath(painter, path, color, 2);
        break;
    case AccountGlyph::VerifiedUser:
        path.moveTo(12, 2.8);
        path.lineTo(19.5, 5.8);
        path.lineTo(19.5, 11);
        path.cubicTo(19.5, 15.8, 16.4, 19.6, 12, 21.2);
        path.cubicTo(7.6, 19.6, 4.5, 15.8, 4.5, 11);
        path.lineTo(4.5, 5.8);
        path.closeSubpath();
        path.moveTo(8.4, 12.2);
        path.lineTo(11, 14.8);
        path.lineTo(15.8, 9.8);
        strokePath(painter, path, color, 2);
        break;
    case AccountGlyph::Login:
    case AccountGlyph::Logout:
        paintDoorArrow(painter, glyph == AccountGlyph::Logout, color);
        break;
    }
    // Pairs with save() above, so a new case must leave the switch with break; a return would
    // leave the caller's painter scaled and moved.
    painter.restore();
}

QIcon accountGlyphIcon(AccountGlyph glyph, int size, const QColor &color, qreal devicePixelRatio)
{
    // The lambda refers to the caller's colour and does not copy it, so it can be used only while
    // that colour exists.
    return paintedIcon(size, devicePixelRatio, [glyph, &color](QPainter &painter, qreal side) {
        paintAccountGlyph(painter, glyph, QRectF(0, 0, side, side), color);
    });
}

AccountStatusMark::AccountStatusMark(int size, QWidget *parent)
    : Pictogram(parent)
{
    setFixedSize(size, size);
    // Clicks pass through the mark to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AccountStatusMark::setGlyph(AccountGlyph glyph, bool error)
{
    if (glyph != _glyph || error != _error) {
        _glyph = glyph;
        _error = error;
        invalidate();
    }
}

void AccountStatusMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const ColorScheme &c = appTheme().colors;
    const QRectF box(QPointF(0, 0), size);
    QPainterPath badge;
    badge.addEllipse(box);
    painter.fillPath(badge, _error ? c.errorContainer : c.secondaryContainer);
    // The margin is a share of the width, so the glyph keeps its proportion at each badge size: a
    // 44-pixel badge has margins of 10.56 and a glyph of 22.88.
    const qreal margin = box.width() * 0.24;
    paintAccountGlyph(painter, _glyph, box.adjusted(margin, margin, -margin, -margin),
                      _error ? c.onErrorContainer : c.onSecondaryContainer);
}
