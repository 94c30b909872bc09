#pragma once

#include "ui/core/widgets/pictogram.h"

#include <QColor>

// The checklist pictogram before a cook: a shield with three checklist lines
// and a small flame rising over them. Square; the shield and lines in primary
// (the outline colour when muted), the flame in tertiary (else secondary).
class CookPreflightMark : public Pictogram
{
    Q_OBJECT
public:
    struct Colors
    {
        QColor line;
        QColor flame;

        bool operator==(const Colors &other) const = default;
    };

    explicit CookPreflightMark(int size, bool muted = false, QWidget *parent = nullptr);

    bool isMuted() const { return _muted; }
    const Colors &colors() const { return _colors; }
    static Colors themeColors(bool muted);

    // Paints the mark into a square of side `side` at the painter's origin.
    static void paintMark(QPainter &painter, qreal side, const Colors &colors);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    bool _muted = false;
    Colors _colors;
};
