#pragma once

#include "ui/core/themes/app_theme.h"

#include <QColor>
#include <QWidget>

// One line of text whose digits all take the same width (tabular figures), so
// a counting value such as a timer or a temperature never shifts the text
// around it. Digits are centred in cells as wide as the font's widest digit;
// every other run is drawn as it is. The colour is a theme role, read at
// paint time, so a theme switch needs nothing more. Assistive technology
// reads the text as the widget's name unless one is set.
class TabularLabel : public QWidget
{
    Q_OBJECT
public:
    // TertiaryText: text among tertiary accents (an upcoming timer), in the
    // member of the tertiary colours that keeps 4.5:1 on the theme's surfaces.
    enum class Tone { Normal, Variant, Primary, Secondary, Tertiary, TertiaryText, Error };

    explicit TabularLabel(TextStyle style, QWidget *parent = nullptr);

    const QString &text() const { return _text; }
    void setText(const QString &text);

    Tone tone() const { return _tone; }
    void setTone(Tone tone);

    void setBold(bool bold);
    void setAlignment(Qt::Alignment alignment);

    // The colour of `tone` in the theme in force.
    static QColor toneColor(Tone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateFont();
    qreal textWidth() const;

    TextStyle _style;
    QString _text;
    Tone _tone = Tone::Normal;
    bool _bold = false;
    Qt::Alignment _alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QFont _font;
    qreal _digitWidth = 0;
};
