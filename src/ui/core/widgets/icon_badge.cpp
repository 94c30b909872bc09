/*
 * Paints a fixed-size tonal shape with a kit icon centred on it, taking the colours from the theme
 * at each paint. setIcon() schedules a repaint only when the icon or tone differs.
 */
#include "ui/core/widgets/icon_badge.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/kit_icons.h"

#include <QPainter>
#include <QPainterPath>

IconBadge::IconBadge(KitIcon icon, int size, Tone tone, qreal radius, qreal iconShare, QWidget *parent)
    : QWidget(parent)
    , _icon(icon)
    , _tone(tone)
    , _radius(radius)
    , _iconShare(iconShare)
{
    setFixedSize(size, size);
    // Mouse events pass to the widget beneath, so a badge on a clickable card does not block it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconBadge::setIcon(KitIcon icon, Tone tone)
{
    if (icon != _icon || tone != _tone) {
        _icon = icon;
        _tone = tone;
        update();
    }
}

void IconBadge::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = appTheme().colors;
    const bool error = _tone == Tone::Error;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (_radius < 0) {
        shape.addEllipse(QRectF(rect()));
    } else {
        shape.addRoundedRect(QRectF(rect()), _radius, _radius);
    }
    painter.fillPath(shape, error ? c.errorContainer : c.secondaryContainer);
    // Splits what the icon leaves over between both sides: a 40-pixel badge with a share of 0.5
    // gets margins of 10 and a 20-pixel icon.
    const qreal margin = width() * (1 - _iconShare) / 2;
    paintKitIcon(painter, _icon, QRectF(rect()).adjusted(margin, margin, -margin, -margin),
                 error ? c.onErrorContainer : c.onSecondaryContainer);
}
