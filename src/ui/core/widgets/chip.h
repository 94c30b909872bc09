#pragma once

#include "ui/core/widgets/clickable_widget.h"

#include <optional>

enum class KitIcon;

// A filter chip: a label in a rounded box (radius 14) of surface container low
// with an outline-variant border; checked chips fill with primary container and
// show a check mark. Checkable by default.
class Chip : public ClickableWidget
{
    Q_OBJECT
public:
    explicit Chip(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString &text);

    // A leading icon shown while the chip is not checked.
    void setIcon(std::optional<KitIcon> icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool hasLeading() const;

    QString _text;
    std::optional<KitIcon> _icon;
};
