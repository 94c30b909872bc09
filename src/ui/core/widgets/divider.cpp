/*
 * Draws a themed one-pixel line: the constructor fixes the thickness across the orientation and
 * lets the length grow with the layout, and each paint reads the colour from appTheme() instead of
 * keeping a copy.
 */
#include "ui/core/widgets/divider.h"

#include "ui/core/themes/theme_manager.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , _orientation(orientation)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

QSize Divider::sizeHint() const
{
    return _orientation == Qt::Horizontal ? QSize(16, 1) : QSize(1, 16);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), appTheme().colors.outlineVariant);
}
