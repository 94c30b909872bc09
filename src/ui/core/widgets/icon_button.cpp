/*
 * Paints a round button over ClickableWidget, which supplies the state layer's opacity and the
 * focus ring. The layers go down in order: state layer, icon, then ring, so the tint never covers
 * the icon.
 */
#include "ui/core/widgets/icon_button.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/kit_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int buttonSize = 40;
constexpr int iconSize = 24;

} // namespace

IconButton::IconButton(KitIcon icon, QWidget *parent)
    : ClickableWidget(parent)
    , _icon(icon)
{
    setFixedSize(buttonSize, buttonSize);
}

QSize IconButton::sizeHint() const
{
    return {buttonSize, buttonSize};
}

void IconButton::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const ColorScheme &c = theme.colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    // A disabled button changes its base colour as well as its opacity, from onSurfaceVariant to a
    // faded onSurface.
    const QColor content = isEnabled() ? c.onSurfaceVariant : withOpacity(c.onSurface, theme.metrics.disabledContentOpacity);
    if (const qreal layer = stateLayerOpacity(); layer > 0) {
        painter.fillPath(circle, withOpacity(c.onSurface, layer));
    }
    // Centres the icon: (40 - 24) / 2 leaves 8 pixels on each side.
    const QRectF iconRect((width() - iconSize) / 2.0, (height() - iconSize) / 2.0, iconSize, iconSize);
    paintKitIcon(painter, _icon, iconRect, content);
    paintFocusRing(painter, circle);
}
