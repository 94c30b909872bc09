#pragma once

#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/pictogram.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One flame: filled, its body in primary with a thin primary outline and a
// smaller inner flame in tertiary; empty, its body in the surface-container
// colour with a heavier outline in the outline colour.
class CookFlameMark : public Pictogram
{
    Q_OBJECT
public:
    CookFlameMark(int size, bool filled, QWidget *parent = nullptr);

    bool isFilled() const { return _filled; }
    void setFilled(bool filled);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    struct Colors
    {
        QColor primary, tertiary, surface, outline;
        bool operator==(const Colors &other) const = default;
    };
    static Colors themeColors();

    bool _filled;
    Colors _colors;
};

// A small photo frame: a rounded frame on the surface-container colour with a
// zigzag mountain line and a teardrop in its lower right corner.
class CookPhotoMark : public AccentPictogram
{
    Q_OBJECT
public:
    explicit CookPhotoMark(int size, bool muted = false, QWidget *parent = nullptr);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};

// The rating row: five flames for 1 to 5, flame n filled when the rating is
// at least n. Each flame is its own 48 x 48 accessible button named by
// `ratingLabel(n)` ("cook-rating-flame-n"); with a change callback a click on
// flame n sets the rating to n, without one the row is read-only.
class CookRatingFlames : public QWidget
{
    Q_OBJECT
public:
    CookRatingFlames(std::optional<int> rating, std::function<QString(int)> ratingLabel,
                     std::function<void(int)> onChanged = {}, int flameSize = 30, QWidget *parent = nullptr);

    std::optional<int> rating() const { return _rating; }
    void setRating(std::optional<int> rating);

private:
    std::optional<int> _rating;
    std::function<void(int)> _onChanged;
    std::vector<ClickableWidget *> _flames;
    std::vector<CookFlameMark *> _marks;
};
