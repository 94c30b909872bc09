#pragma once

#include "ui/core/widgets/pictogram.h"

#include <QColor>

// The add-item mark of the shopping list: the basket outline in the
// on-primary-container colour with a filled accent disc at its upper right
// carrying a plus sign. Square.
class ShoppingAddMark : public Pictogram
{
    Q_OBJECT
public:
    struct Colors
    {
        QColor basket; // on primary container
        QColor accent; // tertiary, else secondary
        QColor plus;   // on tertiary, else on secondary

        bool operator==(const Colors &other) const = default;
    };

    explicit ShoppingAddMark(int size, QWidget *parent = nullptr);

    static Colors themeColors();
    static void paintMark(QPainter &painter, qreal side, const Colors &colors);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
    bool refreshColors() override;

private:
    Colors _colors;
};

// The edit-item mark: three half-transparent list lines in primary crossed by
// a bold pencil stroke with an accent tip and an accent dot at its upper end.
class ShoppingEditMark : public AccentPictogram
{
    Q_OBJECT
public:
    explicit ShoppingEditMark(int size, QWidget *parent = nullptr);

    static void paintMark(QPainter &painter, qreal side, const Colors &colors);

protected:
    void paintPictogram(QPainter &painter, const QSizeF &size) const override;
};
