#pragma once

#include "ui/core/themes/app_theme.h"
#include "ui/core/widgets/tabular_label.h"

#include <QFrame>
#include <QLabel>

class QPushButton;

using CookTone = TabularLabel::Tone;

// A wrapping plain-text label in `style`.
QLabel *cookText(TextStyle style, QWidget *parent, const QString &text = {});

// A push button named `key` in the kit's `buttonStyle` ("filled" is the
// default look, "tonal", "outlined", "text").
QPushButton *cookButton(const QString &key, const QString &buttonStyle, QWidget *parent);

// Tells assistive technology that `widget` changed and should be read out
// (a live region).
void announce(QWidget *widget);

// A plain-text label drawn in a theme role's colour; follows theme switches.
class ToneLabel : public QLabel
{
    Q_OBJECT
public:
    ToneLabel(TextStyle style, CookTone tone, QWidget *parent = nullptr);

    CookTone tone() const { return _tone; }
    void setTone(CookTone tone);
    void setBold(bool bold);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();

    CookTone _tone;
    bool _bold = false;
    QString _applied;
};

// A rounded panel tinted with a theme role: filled with it at one opacity and
// framed with it at another. Follows theme switches.
class TintedPanel : public QFrame
{
    Q_OBJECT
public:
    TintedPanel(CookTone tone, qreal fillOpacity, qreal borderOpacity, QWidget *parent = nullptr);

    CookTone tone() const { return _tone; }
    void setTint(CookTone tone, qreal fillOpacity, qreal borderOpacity);
    // Instead of the tint: the error container framed in error (`alarm`), or
    // the surface framed in outline variant.
    void setSolid(bool alarm);
    // Instead of the tint: the primary container at `opacity`, no frame.
    void setPrimaryContainer(qreal opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CookTone _tone;
    qreal _fillOpacity;
    qreal _borderOpacity;
    enum class Fill { Tint, Alarm, Surface, PrimaryContainer } _fill = Fill::Tint;
};
