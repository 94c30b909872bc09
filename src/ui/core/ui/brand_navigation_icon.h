#pragma once

#include <QPixmap>
#include <QWidget>

class ProgressAnimation;

// The application's pictogram tile: the built-in picture
// "assets/visual/nav-<icon name>-v2.png" in a rounded box of (size + 10)
// squared, filled with primary container and outlined in half-opaque primary
// while selected. A change of selection animates over 220 ms (ease-out cubic),
// or lands at once when motion is off. Decorative: hidden from accessibility.
class BrandNavigationIcon : public QWidget
{
    Q_OBJECT
public:
    BrandNavigationIcon(const QString &iconName, bool selected, qreal size, QWidget *parent = nullptr);
    ~BrandNavigationIcon() override;

    const QString &iconName() const { return _iconName; }
    bool isSelected() const { return _selected; }
    qreal iconSize() const { return _size; }

    void setSelected(bool selected);

    // 0 (unselected) … 1 (selected); between the two while animating.
    qreal selectionProgress() const;

    QSize sizeHint() const override;

    // The resource path of an icon name's picture.
    static QString picturePath(const QString &iconName);
    // That picture, decoded (null when there is none).
    static QImage sourcePicture(const QString &iconName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture(qreal dpr) const;

    QString _iconName;
    bool _selected = false;
    qreal _size = 0;
    ProgressAnimation *_progress = nullptr;
};
