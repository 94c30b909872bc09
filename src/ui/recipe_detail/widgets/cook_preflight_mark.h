#pragma once

#include "ui/core/widgets/pictogram.h"

// The checklist pictogram before a cook: a shield with three checklist lines
// and a small flame rising over them. Square; the shield and lines in primary
// (the outline colour when muted), the flame in tertiary (else secondary).
class CookPreflightMark : public AccentPictogram
{
    Q_OBJECT
public:
    explicit CookPreflightMark(int size, bool muted = false, QWidget *parent = nullptr);

    // Paints the mark into a square of side `side` at the painter's origin.
    static void paintMark(QPainter &painter, qreal side, const Colors &colors);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};
