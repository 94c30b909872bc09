/*
 * The whole text is kept apart from the text the label shows, which is wrapped and cut afresh from
 * the whole one after a new text, a resize, or a font or style change.
 */
#include "ui/core/widgets/clamped_label.h"

#include "ui/core/widgets/wrapped_text.h"

#include <QEvent>

#include <algorithm>

ClampedLabel::ClampedLabel(int maxLines, QWidget *parent)
    : QLabel(parent)
    , _maxLines(maxLines)
{
    setTextFormat(Qt::PlainText);
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ClampedLabel::setFullText(const QString &text)
{
    // An empty text passes even when unchanged, so its name and tool tip are still set.
    if (text == _full && !text.isEmpty()) {
        return;
    }
    _full = text;
    setAccessibleName(text);
    setToolTip(plainToolTip(text));
    clamp();
}

void ClampedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    clamp();
}

void ClampedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        clamp();
    }
}

void ClampedLabel::clamp()
{
    const int width = std::max(contentsRect().width(), 1);
    const QString shown = wrappedLines(_full, font(), width, _maxLines).join(QLatin1Char('\n'));
    // Setting a text can cause a new layout and another resize; skipping an equal one stops that
    // loop.
    if (shown != text()) {
        setText(shown);
    }
}
