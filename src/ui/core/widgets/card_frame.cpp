/*
 * Paints a card's shadow, fill and border from the current theme and keeps the content margins in
 * step with the painted body. Both bodyRect() and the margins start from the theme's shadow
 * margins, so content is inset from the body by just the padding. Colours and radius are read at
 * each paint, while the margins are stored in the frame and need setting again after a padding or
 * style change.
 */
#include "ui/core/widgets/card_frame.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/soft_shadow.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor fillOf(CardColor color, const ColorScheme &c)
{
    switch (color) {
    case CardColor::SurfaceContainerLow:
        return c.surfaceContainerLow;
    case CardColor::SurfaceContainerHighest:
        return c.surfaceContainerHighest;
    case CardColor::PrimaryContainer:
        return c.primaryContainer;
    case CardColor::SecondaryContainer:
        return c.secondaryContainer;
    case CardColor::ErrorContainer:
        return c.errorContainer;
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return c.surfaceContainerLow;
}

} // namespace

CardFrame::CardFrame(QWidget *parent)
    : CardFrame(Variant::Elevated, parent)
{
}

CardFrame::CardFrame(Variant variant, QWidget *parent)
    : QFrame(parent)
    , _variant(variant)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_StyledBackground, false);
    updateMargins();
}

void CardFrame::setVariant(Variant variant)
{
    if (variant == _variant) {
        return;
    }
    _variant = variant;
    updateMargins();
    update();
}

void CardFrame::setColor(CardColor color)
{
    if (color == _color) {
        return;
    }
    _color = color;
    update();
}

void CardFrame::setPadding(int padding)
{
    _padding = padding;
    updateMargins();
}

void CardFrame::updateMargins()
{
    const ThemeMetrics &m = appTheme().metrics;
    // Any negative padding, such as the initial -1, selects the theme's; 0 is kept and puts
    // content at the body's edge.
    const int padding = _padding >= 0 ? _padding : m.cardPadding;
    // Every variant keeps the shadow's room, so cards of mixed variants align.
    setContentsMargins(m.cardShadowMargins + QMargins(padding, padding, padding, padding));
}

bool CardFrame::event(QEvent *event)
{
    // The base class goes first: margins set before its handling of the polish would be reset by
    // it.
    const bool handled = QFrame::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        updateMargins();
    }
    return handled;
}

QRectF CardFrame::bodyRect() const
{
    return QRectF(rect()).marginsRemoved(appTheme().metrics.cardShadowMargins.toMarginsF());
}

void CardFrame::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const qreal radius = theme.metrics.cardRadius;
    const QRectF body = bodyRect();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_variant == Variant::Elevated) {
        paintCardShadow(painter, body, radius);
    }
    QPainterPath path;
    if (_variant == Variant::Outlined) {
        // Half a pixel in, the border 1 wide stays inside the body on whole pixels: a left edge at
        // 10 is stroked from 10 to 11.
        path.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        painter.fillPath(path, fillOf(_color, theme.colors));
        painter.setPen(QPen(theme.colors.outlineVariant, 1));
        painter.drawPath(path);
    } else {
        path.addRoundedRect(body, radius, radius);
        painter.fillPath(path, fillOf(_color, theme.colors));
    }
}
