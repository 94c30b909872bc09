/*
 * Builds the small shared pieces of the cook widgets: plain labels, keyed buttons, a label
 * coloured by theme role and a rounded panel. The two classes follow the theme in different ways.
 * ToneLabel bakes the colour into a style sheet and must rebuild it on a palette change, while
 * TintedPanel keeps only the role and looks the colours up at each paint.
 */
#include "ui/cook/widgets/cook_widget_parts.h"

#include "ui/core/themes/theme_manager.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr qreal panelRadius = 18;

} // namespace

QLabel *cookText(TextStyle style, QWidget *parent, const QString &text)
{
    // Plain text shows markup such as "<b>" as typed instead of rendering it.
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, style);
    return label;
}

QPushButton *cookButton(const QString &key, const QString &buttonStyle, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    // "filled" leaves the property unset, so the default look applies.
    if (buttonStyle != QLatin1String("filled")) {
        button->setProperty("buttonStyle", buttonStyle);
    }
    return button;
}

void announce(QWidget *widget)
{
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

ToneLabel::ToneLabel(TextStyle style, CookTone tone, QWidget *parent)
    : QLabel(parent)
    , _tone(tone)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextStyle(this, style);
    applyColor();
}

void ToneLabel::setTone(CookTone tone)
{
    if (tone != _tone) {
        _tone = tone;
        applyColor();
    }
}

void ToneLabel::setBold(bool bold)
{
    if (bold != _bold) {
        _bold = bold;
        applyColor();
    }
}

void ToneLabel::applyColor()
{
    const QString sheet = QStringLiteral("color: %1;%2") .arg(TabularLabel::toneColor(_tone).name(QColor::HexArgb),
                                                              _bold ? QStringLiteral(" font-weight: 700;") : QString());
    // _applied is stored before setStyleSheet(), so a palette change raised by that call finds the
    // same sheet and ends there instead of recursing. An opaque red in bold gives "color:
    // #ffff0000; font-weight: 700;".
    if (sheet != _applied) {
        _applied = sheet;
        setStyleSheet(sheet);
    }
}

void ToneLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        applyColor();
    }
    QLabel::changeEvent(event);
}

TintedPanel::TintedPanel(CookTone tone, qreal fillOpacity, qreal borderOpacity, QWidget *parent)
    : QFrame(parent)
    , _tone(tone)
    , _fillOpacity(fillOpacity)
    , _borderOpacity(borderOpacity)
{
}

void TintedPanel::setTint(CookTone tone, qreal fillOpacity, qreal borderOpacity)
{
    // The fill mode is compared too: after setSolid() the old tint values are still stored, and
    // the same tint must be able to come back.
    if (_fill == Fill::Tint && tone == _tone && fillOpacity == _fillOpacity && borderOpacity == _borderOpacity) {
        return;
    }
    _tone = tone;
    _fillOpacity = fillOpacity;
    _borderOpacity = borderOpacity;
    _fill = Fill::Tint;
    update();
}

void TintedPanel::setSolid(bool alarm)
{
    const Fill fill = alarm ? Fill::Alarm : Fill::Surface;
    if (fill != _fill) {
        _fill = fill;
        update();
    }
}

void TintedPanel::setPrimaryContainer(qreal opacity)
{
    // This overwrites the tint's fill opacity; setTint() passes all its values again, so a later
    // tint does not depend on it.
    _fill = Fill::PrimaryContainer;
    _fillOpacity = opacity;
    update();
}

void TintedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &c = appTheme().colors;
    const QColor tone = TabularLabel::toneColor(_tone);
    QColor fill = withOpacity(tone, _fillOpacity);
    QColor border = withOpacity(tone, _borderOpacity);
    if (_fill == Fill::Alarm) {
        fill = c.errorContainer;
        border = c.error;
    } else if (_fill == Fill::PrimaryContainer) {
        fill = withOpacity(c.primaryContainer, _fillOpacity);
        border = Qt::transparent;
    } else if (_fill == Fill::Surface) {
        fill = c.surface;
        border = c.outlineVariant;
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // A 1 wide pen is centred on the outline, so half a pixel of inset keeps the frame whole and
    // sharp: a 100 by 40 panel draws a 99 by 39 outline.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius, panelRadius);
}
