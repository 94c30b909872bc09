#pragma once

#include "ui/core/widgets/pictogram.h"

#include <QColor>

// The painted check of a shopping line (also the rows of the checklist before
// a cook): a disc ringed in primary, filled with primary and carrying a check
// stroke in the surface-container colour when checked, filled with the
// highest surface container (else surface) when not. Square.
class ShoppingCheckMark : public Pictogram
{
    Q_OBJECT
public:
    struct Colors
    {
        QColor ring;   // primary
        QColor empty;  // highest surface container, else surface
        QColor stroke; // surface container

        bool operator==(const Colors &other) const = default;
    };

    ShoppingCheckMark(bool checked, int size, QWidget *parent = nullptr);

    bool isChecked() const { return _checked; }
    void setChecked(bool checked);

    static Colors themeColors();
    // Paints the mark into a square of side `side` at the painter's origin.
    static void paintMark(QPainter &painter, qreal side, bool checked, const Colors &colors);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    bool _checked = false;
    Colors _colors;
};
