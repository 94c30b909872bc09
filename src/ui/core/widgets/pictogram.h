#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// Base of the features' own drawn pictograms. A subclass paints its picture in
// paintPictogram() from the theme; the base caches it per size and device
// pixel ratio and repaints after invalidate(), or after a theme (palette or
// style) change that refreshColors() reports.
class Pictogram : public QWidget
{
    Q_OBJECT
public:
    explicit Pictogram(QWidget *parent = nullptr);

protected:
    // Paint into a box of `size` logical pixels (antialiasing is on).
    virtual void paintPictogram(QPainter &painter, const QSizeF &size) const = 0;

    // Drops the cached picture (call when what the picture shows changes).
    void invalidate();

    // Called on a theme change: takes the theme's colours and says whether
    // the picture changed with them (by default it always does).
    virtual bool refreshColors() { return true; }

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPixmap _cache;
};

// A square pictogram in two theme colours: its lines in primary (the outline
// colour when muted) and an accent in tertiary (secondary when the theme has
// none).
class AccentPictogram : public Pictogram
{
    Q_OBJECT
public:
    struct Colors
    {
        QColor line;
        QColor accent;

        bool operator==(const Colors &other) const = default;
    };

    AccentPictogram(int size, bool muted, QWidget *parent = nullptr);

    const Colors &colors() const { return _colors; }
    static Colors themeColors(bool muted);

protected:
    bool refreshColors() override;

private:
    bool _muted = false;
    Colors _colors;
};
