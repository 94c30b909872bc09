/*
 * Draws the kit's icons as vector paths in the coordinates of a 24 by 24 grid, so one set of
 * numbers serves any target size. paintKitIcon() maps the grid onto the target rectangle and picks
 * the drawing; line work goes through strokePath(), while solid parts such as dots and arrow heads
 * are filled. kitIcon() reuses the same drawing for buttons by handing a callback to
 * paintedIcon(), which prepares the pixmap and wraps the result in a QIcon. No state is kept
 * between calls, so the colour comes in each time.
 */
#include "ui/core/widgets/kit_icons.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace {

void strokePath(QPainter &p, const QPainterPath &path, const QColor &color, qreal width)
{
    // Round caps reach half the pen width past each end point, so a 2-unit line ending at 20.5 is
    // inked up to 21.5; keep end points clear of the grid's edge.
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(path, pen);
}

// A filled arrow head whose base is centred on `base`, pointing at `angle`
// degrees (counter-clockwise from the right, as QPainterPath arcs count).
void fillArrowHead(QPainter &p, const QPointF &base, qreal angle, const QColor &color)
{
    const qreal a = angle * std::numbers::pi / 180;
    // The sine is negated because y grows downwards on screen: 90 degrees gives (0, -1), which is
    // up. The side vector is this one turned by a right angle.
    const QPointF forward(std::cos(a), -std::sin(a));
    const QPointF side(-forward.y(), forward.x());
    QPainterPath head;
    head.moveTo(base + forward * 3.6);
    head.lineTo(base + side * 3.2);
    head.lineTo(base - side * 3.2);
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
    if (out) {
        // Mirrors the frame about the middle of the grid, x becoming 24 - x, so it spans 4 to 11
        // with its open side to the right. The arrow is only shifted, to 9.5 to 20.5, and still
        // points right.
        door = QTransform(-1, 0, 0, 1, 24, 0).map(door);
        arrow.translate(6, 0);
    }
    strokePath(p, door, color, 2);
    strokePath(p, arrow, color, 2);
}

} // namespace

void paintKitIcon(QPainter &painter, KitIcon icon, const QRectF &rect, const QColor &color)
{
    // The translation, scale and render hint set below must not leak into the caller's later
    // painting; restore() at the end undoes them.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The largest centred square keeps the icon undistorted: in a 48 by 24 rectangle it is 24 wide
    // and starts 12 in from the left. Pen widths are scaled too, so a 2-unit line in a 48-pixel
    // square is 4 pixels thick.
    const qreal side = std::min(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);

    QPainterPath path;
    // There is no default branch: a new KitIcon value draws nothing until it has a case here.
    switch (icon) {
    case KitIcon::Check:
        path.moveTo(5, 12.5);
        path.lineTo(9.5, 17);
        path.lineTo(19, 7.5);
        strokePath(painter, path, color, 2.2);
        break;
    case KitIcon::Refresh: {
        const QRectF circle(5, 5, 14, 14);
        path.arcMoveTo(circle, 40);
        // Runs counter-clockwise from 40 to 330 degrees, leaving a gap of 70 degrees on the right.
        path.arcTo(circle, 40, 290);
        strokePath(painter, path, color, 2);
        // The arrow head at the start of the arc, pointing along it.
        QPainterPath head;
        const qreal a = 40 * std::numbers::pi / 180;
        const QPointF tip(12 + 7 * std::cos(a), 12 - 7 * std::sin(a));
        head.moveTo(tip + QPointF(-4.6, -1.2));
        head.lineTo(tip + QPointF(0.6, -0.2));
        head.lineTo(tip + QPointF(0.9, -5.4));
        head.closeSubpath();
        painter.fillPath(head, color);
        break;
    }
    case KitIcon::ArrowBack:
        path.moveTo(19, 12);
        path.lineTo(5.5, 12);
        path.moveTo(11.5, 6);
        path.lineTo(5.5, 12);
        path.lineTo(11.5, 18);
        strokePath(painter, path, color, 2);
        break;
    case KitIcon::Close:
        path.moveTo(6.5, 6.5);
        path.lineTo(17.5, 17.5);
        path.moveTo(17.5, 6.5);
        path.lineTo(6.5, 17.5);
        strokePath(painter, path, color, 2);
        break;
    case KitIcon::ErrorOutline:
    case KitIcon::Info: {
        path.addEllipse(QPointF(12, 12), 9, 9);
        strokePath(painter, path, color, 2);
        const bool error = icon == KitIcon::ErrorOutline;
        QPainterPath bar;
        // The error's bar sits above its dot, as in an exclamation mark; the info's bar sits below
        // it, as in a small i.
        bar.moveTo(12, error ? 7.5 : 11);
        bar.lineTo(12, error ? 12.8 : 16.5);
        strokePath(painter, bar, color, 2);
        QPainterPath dot;
        dot.addEllipse(QPointF(12, error ? 16.3 : 7.7), 1.25, 1.25);
        painter.fillPath(dot, color);
        break;
    }
    case KitIcon::LightMode: {
        path.addEllipse(QPointF(12, 12), 4.2, 4.2);
        strokePath(painter, path, color, 2);
        QPainterPath rays;
        // Eight rays, 45 degrees apart. They start at radius 7.2, which with the round caps leaves
        // about one unit clear of the stroked disc's edge at 5.2.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * std::numbers::pi / 4;
            rays.moveTo(12 + 7.2 * std::cos(a), 12 + 7.2 * std::sin(a));
            rays.lineTo(12 + 9.6 * std::cos(a), 12 + 9.6 * std::sin(a));
        }
        strokePath(painter, rays, color, 2);
        break;
    }
    case KitIcon::DarkMode: {
        QPainterPath moon;
        moon.addEllipse(QPointF(12, 12), 8.5, 8.5);
        QPainterPath bite;
        bite.addEllipse(QPointF(16.5, 7.5), 6.8, 6.8);
        // Cutting one circle from the other first gives a single crescent outline; stroking both
        // circles would show the arcs that should be missing.
        strokePath(painter, moon.subtracted(bite), color, 2);
        break;
    }
    case KitIcon::BrightnessAuto: {
        path.addEllipse(QPointF(12, 12), 8.5, 8.5);
        strokePath(painter, path, color, 2);
        QPainterPath half;
        half.moveTo(12, 3.5);
        // Sweeps from the top through the left to the bottom, and closing the path adds the
        // straight diameter, so the left half is filled. The rectangle's radius of 8.5 matches the
        // ring.
        half.arcTo(QRectF(3.5, 3.5, 17, 17), 90, 180);
        half.closeSubpath();
        painter.fillPath(half, color);
        break;
    }
    case KitIcon::SearchOff:
    case KitIcon::FilterOff:
        if (icon == KitIcon::SearchOff) {
            path.addEllipse(QPointF(10, 10), 6, 6);
            path.moveTo(14.5, 14.5);
            path.lineTo(20, 20);
        } else {
            path.moveTo(4, 5);
            path.lineTo(20, 5);
            path.lineTo(14, 12.5);
            path.lineTo(14, 19);
            path.lineTo(10, 17);
            path.lineTo(10, 12.5);
            path.closeSubpath();
        }
        // Shared by both struck-through icons; moveTo() starts a new subpath, so the stroke is not
        // joined to the outline before it.
        path.moveTo(3.5, 3.5);
        path.lineTo(20.5, 20.5);
        strokePath(painter, path, color, 2);
        break;
    case KitIcon::CloudOff:
        path.moveTo(7, 18.5);
        path.lineTo(17.5, 18.5);
        path.cubicTo(20, 18.5, 21.5, 16.8, 21.5, 14.8);
        path.cubicTo(21.5, 12.8, 20, 11.2, 18, 11.1);
        path.cubicTo(17.4, 7.8, 14.9, 5.5, 11.8, 5.5);
        path.cubicTo(8.9, 5.5, 6.6, 7.5, 6, 10.2);
        path.cubicTo(3.9, 10.6, 2.5, 12.3, 2.5, 14.4);
        path.cubicTo(2.5, 16.7, 4.5, 18.5, 7, 18.5);
        path.moveTo(3.5, 3.5);
        path.lineTo(20.5, 20.5);
        strokePath(painter, path, color, 1.9);
        break;
    case KitIcon::Translate:
        // An "A" on the right, a glyph stroke on the left, an arrow between.
        path.moveTo(12.5, 20);
        path.lineTo(16.5, 10);
        path.lineTo(20.5, 20);
        path.moveTo(14, 16.5);
        path.lineTo(19, 16.5);
        path.moveTo(3.5, 6);
        path.lineTo(11.5, 6);
        path.moveTo(7.5, 4);
        path.lineTo(7.5, 6);
        path.moveTo(10, 6);
        path.cubicTo(9.2, 9.8, 6.8, 12.6, 3.8, 14.2);
        path.moveTo(5.8, 8.6);
        path.cubicTo(6.8, 10.6, 8.4, 12, 10.4, 13);
        strokePath(painter, path, color, 1.8);
        break;
    // The list lines lie 3.5 units apart, so a 1.7-unit pen leaves 1.8 units clear between them.
    case KitIcon::FactCheck:
        path.addRoundedRect(QRectF(3, 4.5, 18, 15), 2, 2);
        path.moveTo(6.5, 9);
        path.lineTo(10.5, 9);
        path.moveTo(6.5, 12.5);
        path.lineTo(10.5, 12.5);
        path.moveTo(6.5, 16);
        path.lineTo(10.5, 16);
        path.moveTo(13, 12.5);
        path.lineTo(15, 14.5);
        path.lineTo(18.5, 10);
        strokePath(painter, path, color, 1.7);
        break;
    case KitIcon::Inventory:
        path.addRoundedRect(QRectF(4, 9, 16, 11), 1.5, 1.5); // the body
        // The lid's lower edge meets the body's top at y = 9, and it overhangs the body by one
        // unit on each side.
        path.addRoundedRect(QRectF(3, 4.5, 18, 4.5), 1.5, 1.5); // the lid
        path.moveTo(10, 12.5);
        path.lineTo(14, 12.5);
        strokePath(painter, path, color, 1.8);
        break;
    case KitIcon::Sync: {
        // Two arcs of one circle, each ending in a head that points along it.
        const QRectF circle(4.5, 4.5, 15, 15);
        path.arcMoveTo(circle, 115);
        path.arcTo(circle, 115, 125);
        path.arcMoveTo(circle, 295);
        path.arcTo(circle, 295, 125);
        strokePath(painter, path, color, 2);
        // These are the ends of the arcs above: 115 + 125 = 240, and 295 + 125 = 420, which is 60.
        // Change the sweeps and these must follow.
        for (const qreal end : {240.0, 60.0}) {
            const qreal a = end * std::numbers::pi / 180;
            // The arcs run counter-clockwise, so the direction of travel is the end angle plus 90.
            fillArrowHead(painter, QPointF(12 + 7.5 * std::cos(a), 12 - 7.5 * std::sin(a)), end + 90, color);
        }
        break;
    }
    case KitIcon::Person:
        path.addEllipse(QPointF(12, 8), 3.8, 3.8);
        path.moveTo(4.5, 20);
        path.lineTo(4.5, 18.5);
        path.cubicTo(4.5, 15.5, 8, 13.8, 12, 13.8);
        path.cubicTo(16, 13.8, 19.5, 15.5, 19.5, 18.5);
        path.lineTo(19.5, 20);
        path.closeSubpath();
        strokePath(painter, path, color, 2);
        break;
    case KitIcon::VerifiedUser:
        path.moveTo(12, 2.8);
        path.lineTo(19.5, 5.8);
        path.lineTo(19.5, 11);
        path.cubicTo(19.5, 15.8, 16.4, 19.6, 12, 21.2);
        path.cubicTo(7.6, 19.6, 4.5, 15.8, 4.5, 11);
        path.lineTo(4.5, 5.8);
        // Closes the shield only; the tick begins its own subpath and stays open.
        path.closeSubpath();
        path.moveTo(8.4, 12.2);
        path.lineTo(11, 14.8);
        path.lineTo(15.8, 9.8);
        strokePath(painter, path, color, 2);
        break;
    case KitIcon::Login:
    case KitIcon::Logout:
        paintDoorArrow(painter, icon == KitIcon::Logout, color);
        break;
    }
    painter.restore();
}

QIcon kitIcon(KitIcon icon, int size, const QColor &color, qreal devicePixelRatio)
{
    // The colour can be captured by reference because paintedIcon() runs the callback before it
    // returns.
    return paintedIcon(size, devicePixelRatio, [icon, &color](QPainter &painter, qreal side) {
        paintKitIcon(painter, icon, QRectF(0, 0, side, side), color);
    });
}

QIcon paintedIcon(int size, qreal devicePixelRatio, const std::function<void(QPainter &painter, qreal side)> &paint)
{
    // The pixmap holds device pixels while the callback works in logical ones: size 24 at a ratio
    // of 1.5 gives 36 by 36 pixels, still painted as a square of side 24.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, size);
    // Painting has to finish before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}
