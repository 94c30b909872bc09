/*
 * Draws line icons as vector strokes and picks one for a platform name. syncDeviceIcon() scales
 * the painter so that 24 units span the icon's side and sets the pen and an empty brush;
 * paintGlyph() then draws in those units, so its coordinates hold for any size.
 */
#include "ui/settings/widgets/sync_device_icons.h"

#include "ui/core/widgets/kit_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Expects the scale, pen and empty brush set by syncDeviceIcon(). A case may change pen or brush
// without restoring them, since one call draws one glyph.
void paintGlyph(QPainter &p, SyncDeviceIcon icon)
{
    switch (icon) {
    case SyncDeviceIcon::Devices:
        p.drawRoundedRect(QRectF(2.5, 4.5, 14, 10), 1.2, 1.2);
        p.drawLine(QPointF(5, 18.5), QPointF(12, 18.5));
        p.drawRoundedRect(QRectF(15.5, 9.5, 6, 11), 1.2, 1.2);
        break;
    case SyncDeviceIcon::Computer:
        p.drawRoundedRect(QRectF(3, 4.5, 18, 12), 1.5, 1.5);
        p.drawLine(QPointF(12, 16.5), QPointF(12, 19.5));
        p.drawLine(QPointF(7.5, 19.5), QPointF(16.5, 19.5));
        break;
    case SyncDeviceIcon::AndroidRobot: {
        QPainterPath head;
        head.moveTo(5, 13);
        // Starts at the left end (5, 13) and sweeps clockwise over the top to (19, 13); closing
        // the path draws the flat lower edge.
        head.arcTo(QRectF(5, 7, 14, 12), 180, -180);
        head.closeSubpath();
        p.drawPath(head);
        p.drawLine(QPointF(7.5, 8.5), QPointF(6, 6));
        p.drawLine(QPointF(16.5, 8.5), QPointF(18, 6));
        p.drawRoundedRect(QRectF(5, 14.5, 14, 5.5), 1.5, 1.5);
        // Set only after the outlines are drawn, so that just the two eyes are filled.
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(9.5, 11), 0.8, 0.8);
        p.drawEllipse(QPointF(14.5, 11), 0.8, 0.8);
        break;
    }
    case SyncDeviceIcon::Phone:
        p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2, 2);
        p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
        break;
    case SyncDeviceIcon::Globe:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawEllipse(QPointF(12, 12), 4, 9);
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
        p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
        break;
    case SyncDeviceIcon::LinkOff:
        p.drawRoundedRect(QRectF(2.5, 8, 9, 8), 4, 4);
        p.drawRoundedRect(QRectF(12.5, 8, 9, 8), 4, 4);
        p.setPen(QPen(p.pen().color(), p.pen().widthF() * 1.1, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
        break;
    case SyncDeviceIcon::LocationPin: {
        QPainterPath pin;
        pin.moveTo(12, 21.5);
        pin.cubicTo(8, 16.5, 5, 13, 5, 9.5);
        // Joins the curve where it ended, at (5, 9.5), and runs over the top to (19, 9.5), where
        // the next curve begins.
        pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
        pin.cubicTo(19, 13, 16, 16.5, 12, 21.5);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
        break;
    }
    }
}

} // namespace

QIcon syncDeviceIcon(SyncDeviceIcon icon, int size, const QColor &color, qreal devicePixelRatio)
{
    return paintedIcon(size, devicePixelRatio, [icon, color](QPainter &p, qreal side) {
        p.setRenderHint(QPainter::Antialiasing);
        // For a side of 48 the factor is 2, so the 1.8 pen set below draws 3.6 wide.
        p.scale(side / 24.0, side / 24.0);
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        paintGlyph(p, icon);
    });
}

SyncDeviceIcon platformIcon(const QString &platform)
{
    // Only case is evened out: a name with spaces around it matches nothing and gets the generic
    // icon.
    const QString name = platform.toLower();
    if (name == u"windows" || name == u"macos" || name == u"linux") {
        return SyncDeviceIcon::Computer;
    }
    if (name == u"android") {
        return SyncDeviceIcon::AndroidRobot;
    }
    if (name == u"ios") {
        return SyncDeviceIcon::Phone;
    }
    if (name == u"web") {
        return SyncDeviceIcon::Globe;
    }
    return SyncDeviceIcon::Devices;
}
