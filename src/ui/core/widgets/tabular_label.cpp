/*
 * Draws one line of text with every digit in a cell of the same width. updateFont() takes the
 * theme font and measures the widest digit; textWidth() and paintEvent() then walk the same runs
 * with that width, so the size asked for matches what is drawn. Any change of style, font or
 * weight must pass through updateFont(), or the cells would no longer fit the digits. Colours are
 * not stored, so a palette change only needs a repaint.
 */
#include "ui/core/widgets/tabular_label.h"

#include "ui/core/themes/theme_manager.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Only ASCII digits count, the same ten that updateFont() measures; digits of other scripts are
// drawn as ordinary text.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Calls `run(start, length, digits)` for each maximal run of digits or of
// other characters.
template<typename F>
void forEachRun(const QString &text, F run)
{
    // "12:05" gives the runs (0, 2, digits), (2, 1, other) and (3, 2, digits). An empty text gives
    // none.
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = isDigit(text.at(start));
        qsizetype end = start + 1;
        while (end < text.size() && isDigit(text.at(end)) == digits) {
            ++end;
        }
        run(start, end - start, digits);
        start = end;
    }
}

} // namespace

TabularLabel::TabularLabel(TextStyle style, QWidget *parent)
    : QWidget(parent)
    , _style(style)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateFont();
}

void TabularLabel::setText(const QString &text)
{
    if (text == _text) {
        return;
    }
    const qreal before = textWidth();
    _text = text;
    setAccessibleName(text);
    // qFuzzyCompare is relative and unfit for comparing with zero, which is the width of an empty
    // text, so both sides are moved up by one. A timer going from "12:05" to "12:06" keeps its
    // width and causes no new layout, only a repaint.
    if (!qFuzzyCompare(before + 1, textWidth() + 1)) {
        updateGeometry();
    }
    update();
}

void TabularLabel::setTone(Tone tone)
{
    if (tone != _tone) {
        _tone = tone;
        update();
    }
}

void TabularLabel::setBold(bool bold)
{
    if (bold != _bold) {
        _bold = bold;
        updateFont();
    }
}

void TabularLabel::setAlignment(Qt::Alignment alignment)
{
    _alignment = alignment;
    update();
}

QColor TabularLabel::toneColor(Tone tone)
{
    const ColorScheme &c = appTheme().colors;
    switch (tone) {
    case Tone::Variant:
        return c.onSurfaceVariant;
    case Tone::Primary:
        return c.primary;
    case Tone::Secondary:
        return c.secondary;
    case Tone::Tertiary:
        // A theme may leave the tertiary colour unset; the secondary one then stands in.
        return c.tertiary.isValid() ? c.tertiary : c.secondary;
    case Tone::TertiaryText:
        // The light tertiary (0xB97923) gives about 3:1 on the light surfaces;
        // its on-container partner gives 7:1. The dark tertiary gives 8:1.
        return appTheme().isDark() ? toneColor(Tone::Tertiary) : c.onTertiaryContainer;
    case Tone::Error:
        return c.error;
    case Tone::Normal:
        break;
    }
    return c.onSurface;
}

void TabularLabel::updateFont()
{
    _font = appTheme().font(_style);
    if (_bold) {
        _font.setWeight(QFont::Bold);
    }
    const QFontMetricsF metrics(_font);
    // Starting from zero lets the cell shrink again when the new font is narrower than the last.
    _digitWidth = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        _digitWidth = std::max(_digitWidth, metrics.horizontalAdvance(QChar(d)));
    }
    updateGeometry();
    update();
}

qreal TabularLabel::textWidth() const
{
    const QFontMetricsF metrics(_font);
    qreal width = 0;
    forEachRun(_text, [&](qsizetype start, qsizetype length, bool digits) {
        // "12:05" measures four digit cells plus the advance of ":". Other runs are measured
        // whole, so kerning within them counts.
        width += digits ? length * _digitWidth : metrics.horizontalAdvance(_text.mid(start, length));
    });
    return width;
}

QSize TabularLabel::sizeHint() const
{
    const QFontMetricsF metrics(_font);
    // Rounded up, since a fraction cut off would clip the text: a width of 41.2 asks for 42.
    return QSize(int(std::ceil(textWidth())), int(std::ceil(metrics.height())));
}

QSize TabularLabel::minimumSizeHint() const
{
    return sizeHint();
}

void TabularLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(_font);
    painter.setPen(toneColor(_tone));
    const QFontMetricsF metrics(_font);
    const qreal width = textWidth();
    qreal x = 0;
    // Only the horizontal flags are read here; the line is centred vertically whatever the
    // alignment says. Without a right or centre flag it starts at 0.
    if (_alignment & Qt::AlignRight) {
        x = this->width() - width;
    } else if (_alignment & Qt::AlignHCenter) {
        x = (this->width() - width) / 2;
    }
    const qreal baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    forEachRun(_text, [&](qsizetype start, qsizetype length, bool digits) {
        if (!digits) {
            const QString run = _text.mid(start, length);
            painter.drawText(QPointF(x, baseline), run);
            x += metrics.horizontalAdvance(run);
            return;
        }
        for (qsizetype i = start; i < start + length; ++i) {
            const QChar digit = _text.at(i);
            // Half of the spare width goes before the digit: in a cell of 10, a digit 6 wide
            // starts 2 in. The pen then moves by the full cell, not by the digit's own advance.
            painter.drawText(QPointF(x + (_digitWidth - metrics.horizontalAdvance(digit)) / 2, baseline), digit);
            x += _digitWidth;
        }
    });
}

void TabularLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        updateFont();
    } else if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}
