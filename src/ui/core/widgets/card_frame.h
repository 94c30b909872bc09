#pragma once

#include <QFrame>

// The fill of a card: a colour role of the theme.
enum class CardColor { SurfaceContainerLow, SurfaceContainerHighest, PrimaryContainer, SecondaryContainer, ErrorContainer };

// A card: a rounded rectangle (radius 24) in surface container low with a soft
// painted shadow (elevated), or with an outline-variant border and no shadow
// (outlined). Lay children out in it as in any QFrame; the content margins
// already hold the padding and the room for the shadow.
class CardFrame : public QFrame
{
    Q_OBJECT
public:
    enum class Variant { Elevated, Outlined, Filled };

    explicit CardFrame(QWidget *parent = nullptr);
    explicit CardFrame(Variant variant, QWidget *parent = nullptr);

    Variant variant() const { return _variant; }
    void setVariant(Variant variant);

    CardColor color() const { return _color; }
    void setColor(CardColor color);

    // Space between the card's edge and its content (20 by default).
    void setPadding(int padding);
    int padding() const { return _padding; }

    // The card's visible body, inside the room kept for the shadow.
    QRectF bodyRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The application style sheet's polish resets a frame's contents margins;
    // the card puts its own back.
    bool event(QEvent *event) override;

private:
    void updateMargins();

    Variant _variant = Variant::Elevated;
    CardColor _color = CardColor::SurfaceContainerLow;
    int _padding = -1;
};
