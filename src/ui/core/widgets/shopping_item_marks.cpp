/*
 * Paints the add and edit marks of the shopping list. Both scale fractions of the side by the
 * smaller dimension of the given size, so they stay square in any rectangle. The add mark keeps
 * its own three colours and borrows the basket from ShoppingListMark, while the edit mark uses the
 * line and accent colours of its base class.
 */
#include "ui/core/widgets/shopping_item_marks.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/shopping_list_mark.h"

#include <QPainter>

#include <utility>

ShoppingAddMark::ShoppingAddMark(int size, QWidget *parent)
    : Pictogram(parent)
    , _colors(themeColors())
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ShoppingAddMark::Colors ShoppingAddMark::themeColors()
{
    const ColorScheme &scheme = appTheme().colors;
    // One test decides both accent and plus, so the plus always comes from the same colour pair as
    // the disc beneath it.
    const bool tertiary = scheme.tertiary.isValid();
    return Colors{scheme.onPrimaryContainer, tertiary ? scheme.tertiary : scheme.secondary,
                  tertiary ? scheme.onTertiary : scheme.onSecondary};
}

bool ShoppingAddMark::refreshColors()
{
    const Colors before = std::exchange(_colors, themeColors());
    return _colors != before;
}

void ShoppingAddMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    paintMark(painter, std::min(size.width(), size.height()), _colors);
}

void ShoppingAddMark::paintMark(QPainter &painter, qreal s, const Colors &colors)
{
    // The basket comes first because the disc covers part of its right handle.
    ShoppingListMark::paintBasket(painter, s, colors.basket);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(0.78 * s, 0.24 * s);
    const qreal radius = 0.2 * s;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.accent);
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(QPen(colors.plus, 0.06 * s, Qt::SolidLine, Qt::RoundCap));
    // With its round caps the plus reaches 0.13 of the side from the centre, well inside the
    // disc's radius of 0.2.
    const qreal arm = 0.1 * s;
    painter.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    painter.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
    painter.restore();
}

ShoppingEditMark::ShoppingEditMark(int size, QWidget *parent)
    : AccentPictogram(size, false, parent)
{
}

void ShoppingEditMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    paintMark(painter, std::min(size.width(), size.height()), colors());
}

void ShoppingEditMark::paintMark(QPainter &painter, qreal s, const Colors &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto p = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };

    // The list.
    QColor faint = colors.line;
    // Only this copy is made translucent; the pencil below uses the line colour at its own
    // opacity.
    faint.setAlphaF(0.5);
    painter.setPen(QPen(faint, 0.07 * s, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(p(0.14, 0.30), p(0.62, 0.30));
    painter.drawLine(p(0.14, 0.50), p(0.52, 0.50));
    painter.drawLine(p(0.14, 0.70), p(0.40, 0.70));

    // The pencil, from its tip at the lower left to its upper end.
    const QPointF tip = p(0.46, 0.86);
    const QPointF neck = p(0.55, 0.74);
    const QPointF end = p(0.84, 0.30);
    // The body is drawn before the tip, so the tip's narrower accent stroke lies on top where the
    // two meet at the neck.
    painter.setPen(QPen(colors.line, 0.13 * s, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(neck, end);
    painter.setPen(QPen(colors.accent, 0.09 * s, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(tip, neck);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.accent);
    // The dot overlaps the rounded end of the body and is painted last to stay whole.
    painter.drawEllipse(p(0.88, 0.20), 0.07 * s, 0.07 * s);
    painter.restore();
}
