#pragma once

#include "ui/core/widgets/clickable_widget.h"

// A chip: a label in a rounded box (radius 14) of surface container low with
// an outline-variant border; checked chips fill with primary container.
//
// A filter chip (the default) toggles on a click, shows a check mark while
// checked and is announced as a check box. A choice chip is one of a strip
// that picks one thing: it leads with a round avatar, keeps a half-strength
// primary border while checked, is announced as a radio button, and a click
// only reports it (the owner checks the chosen chip).
class Chip : public ClickableWidget
{
    Q_OBJECT
public:
    enum class Kind { Filter, Choice };

    // A choice chip's height and the diameter of its avatar.
    static constexpr int choiceHeight = 40;
    static constexpr int avatarSize = 28;

    explicit Chip(const QString &text = {}, QWidget *parent = nullptr);
    Chip(Kind kind, const QString &text, QWidget *parent = nullptr);

    Kind kind() const { return _kind; }

    QString text() const { return _text; }
    void setText(const QString &text);

    // A choice chip's avatar, a widget that paints a round picture; the chip
    // takes it as a child and places it.
    void setAvatar(QWidget *avatar);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void activate() override;
    void paintEvent(QPaintEvent *event) override;

private:
    // A choice chip: the avatar's inset from the leading edge, the gap after
    // it and the room after the label.
    static constexpr int avatarInset = 6;
    static constexpr int avatarGap = 8;
    static constexpr int choiceTrailing = 16;

    void paintFilterLabel(QPainter &painter, const QColor &content) const;

    Kind _kind;
    QString _text;
};
