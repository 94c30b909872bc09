#pragma once

#include <QLayout>
#include <QList>

// Lays its items out left to right and wraps them onto further rows when the
// width runs out; each row is as tall as its tallest item.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);

    // Gives every item this width (at most the layout's), instead of its size hint's.
    void setItemWidth(int width) { _itemWidth = width; }
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(_items.size()); }
    QLayoutItem *itemAt(int index) const override { return _items.value(index); }
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> _items;
    int _horizontal;
    int _vertical;
    int _itemWidth = 0;
};
