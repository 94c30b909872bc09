#pragma once

#include <QWidget>

enum class KitIcon;

// A kit icon on a tonal badge (a circle, or a rounded square of `radius`):
// the container and on-container colours of secondary, or of error.
class IconBadge : public QWidget
{
    Q_OBJECT
public:
    enum class Tone { Secondary, Error };

    // `radius` < 0 makes a circle. The icon takes the middle `iconShare` of the side.
    IconBadge(KitIcon icon, int size, Tone tone = Tone::Secondary, qreal radius = -1, qreal iconShare = 0.5,
              QWidget *parent = nullptr);

    KitIcon icon() const { return _icon; }
    Tone tone() const { return _tone; }
    void setIcon(KitIcon icon, Tone tone);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KitIcon _icon;
    Tone _tone;
    qreal _radius;
    qreal _iconShare;
};
