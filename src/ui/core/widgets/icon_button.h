#pragma once

#include "ui/core/widgets/clickable_widget.h"

enum class KitIcon;

// A round 40-pixel button showing one kit icon in on-surface-variant. Give it
// an accessible name: the icon alone says nothing to assistive technology.
class IconButton : public ClickableWidget
{
    Q_OBJECT
public:
    explicit IconButton(KitIcon icon, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KitIcon _icon;
};
