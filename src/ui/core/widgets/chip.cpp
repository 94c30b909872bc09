/*
 * Paints a checkable pill-shaped button in two kinds: a Filter chip shows a check mark while
 * checked, a Choice chip has room for a child avatar before its label. Size and painting are
 * worked out separately from the same theme metrics and avatar constants, so a change to the
 * spacing in one must be matched in the other. Text changes ask for both a new layout and a
 * repaint.
 */
#include "ui/core/widgets/chip.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/kit_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int iconSize = 18;

} // namespace

Chip::Chip(const QString &text, QWidget *parent)
    : Chip(Kind::Filter, text, parent)
{
}

Chip::Chip(Kind kind, const QString &text, QWidget *parent)
    : ClickableWidget(parent)
    , _kind(kind)
{
    setCheckable(true);
    setAccessibleRole(kind == Kind::Filter ? QAccessible::CheckBox : QAccessible::RadioButton);
    // Fixed both ways, so layouts keep the chip at exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (kind == Kind::Choice) {
        setCursor(Qt::PointingHandCursor);
    }
    setText(text);
}

void Chip::setText(const QString &text)
{
    if (text == _text) {
        return;
    }
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// The chip becomes the avatar's parent and so deletes it with itself. The pointer must not be
// null. The place is set once, centred in the constant Choice height, and needs no resize
// handling.
void Chip::setAvatar(QWidget *avatar)
{
    avatar->setParent(this);
    avatar->setGeometry(avatarInset, (choiceHeight - avatarSize) / 2, avatarSize, avatarSize);
}

// Only a Filter chip passes activation on to the base class; for a Choice chip the call ends here.
void Chip::activate()
{
    if (_kind == Kind::Filter) {
        ClickableWidget::activate();
    }
}

QSize Chip::sizeHint() const
{
    const ThemeMetrics &m = appTheme().metrics;
    const QFont font = appTheme().font(TextStyle::LabelLarge);
    if (_kind == Kind::Choice) {
        const qreal label = QFontMetricsF(font).horizontalAdvance(_text);
        // Rounded up, as cutting off the fraction would leave the label too narrow a space.
        return {avatarInset + avatarSize + avatarGap + int(std::ceil(label)) + choiceTrailing, choiceHeight};
    }
    const QFontMetrics fm(font);
    // The label has 8 of inner space on each side, inside 8 of the chip's own.
    int width = 2 * m.chipPaddingHorizontal + 2 * 8 + fm.horizontalAdvance(_text);
    if (isCheckable()) {
        width += iconSize; // room for the check mark, so checking never resizes the chip
    }
    // A font taller than the theme's chip height makes the chip grow instead of clipping the
    // label.
    const int height = std::max(m.chipHeight, fm.height() + 2 * m.chipPaddingVertical);
    return {width, height};
}

QSize Chip::minimumSizeHint() const
{
    return sizeHint();
}

void Chip::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const ColorScheme &c = theme.colors;
    const ThemeMetrics &m = theme.metrics;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1 wide outline falls inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m.chipRadius, m.chipRadius);

    const bool checked = isChecked();
    // Disabled wins over checked.
    const QColor content = !isEnabled() ? withOpacity(c.onSurface, m.disabledContentOpacity)
                           : checked    ? c.onPrimaryContainer
                                        : c.onSurfaceVariant;
    painter.fillPath(shape, checked ? c.primaryContainer : c.surfaceContainerLow);
    if (const qreal layer = stateLayerOpacity(); layer > 0) {
        painter.fillPath(shape, withOpacity(content, layer));
    }
    if (!checked) {
        painter.setPen(QPen(isEnabled() ? c.outlineVariant : withOpacity(c.onSurface, m.disabledContainerOpacity), 1));
        painter.drawPath(shape);
    } else if (_kind == Kind::Choice) {
        painter.setPen(QPen(withOpacity(c.primary, 0.5), 1));
        painter.drawPath(shape);
    }

    painter.setFont(theme.font(TextStyle::LabelLarge));
    if (_kind == Kind::Choice) {
        // The avatar is a child widget; the label follows it.
        const qreal x = avatarInset + avatarSize + avatarGap;
        painter.setPen(content);
        painter.drawText(QRectF(x, 0, width() - x - choiceTrailing + 4, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         _text);
    } else {
        paintFilterLabel(painter, content);
    }
    paintFocusRing(painter, shape);
}

// Both states fit the one width from sizeHint(). With a horizontal padding of 8 and a label of 50
// the chip is 100 wide: unchecked, the label starts at 25 and leaves 25 after it; checked, it
// starts at 34 and leaves 16.
void Chip::paintFilterLabel(QPainter &painter, const QColor &content) const
{
    const ThemeMetrics &m = appTheme().metrics;
    qreal x = m.chipPaddingHorizontal + 8;
    if (isChecked()) {
        x = m.chipPaddingHorizontal;
        const QRectF iconRect(x, (height() - iconSize) / 2.0, iconSize, iconSize);
        paintKitIcon(painter, KitIcon::Check, iconRect, appTheme().colors.onPrimaryContainer);
        x += iconSize + 8;
    } else if (isCheckable()) {
        x += iconSize / 2.0; // keep the label centred while unchecked
    }
    painter.setPen(content);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, _text);
}
