/*
 * Makes word-wrapping labels that show markup literally; the bold variant builds on the plain one,
 * so a change there reaches both.
 */
#include "ui/core/widgets/wrapping_label.h"

#include <QLabel>

QLabel *wrappingLabel(QWidget *parent, TextStyle style, TextTone tone)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, style);
    setTextTone(label, tone);
    return label;
}

QLabel *boldWrappingLabel(QWidget *parent, TextStyle style, TextTone tone)
{
    QLabel *label = wrappingLabel(parent, style, tone);
    setTextEmphasis(label, TextEmphasis::Bold);
    return label;
}
