#pragma once

#include "ui/core/widgets/clickable_widget.h"

#include <QString>
#include <QVector>

class BrandNavigationIcon;
class ProgressAnimation;

// One destination of a navigation rail or bar.
struct NavigationDestination
{
    QString id;
    QString iconName; // a BrandNavigationIcon picture name
    QString label;
};

// A destination button: its brand tile, its label and the selection indicator
// (primary container at the theme's indicator opacity) in one of three forms.
class NavigationDestinationItem : public ClickableWidget
{
    Q_OBJECT
public:
    enum class Form {
        RailExtended, // tile and label side by side, the indicator spans the row
        RailCompact,  // label under the tile
        Bar,          // label under the tile, compact for the bottom bar
    };

    NavigationDestinationItem(const NavigationDestination &destination, Form form, QWidget *parent = nullptr);

    const QString &id() const { return _id; }
    Form form() const { return _form; }
    QString label() const { return _label; }
    void setLabel(const QString &label);

    bool isSelected() const { return _selected; }
    void setSelected(bool selected);

    BrandNavigationIcon *icon() const { return _icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF indicatorRect() const;
    QRectF labelRect() const;

    QString _id;
    QString _label;
    Form _form;
    bool _selected = false;
    BrandNavigationIcon *_icon = nullptr;
    ProgressAnimation *_indicator = nullptr;
};

// The common part of the navigation rail and bar: a row or column of
// destinations on surface container low, one of them selected. Picking one
// emits destinationPicked(index), also when it is already selected (the
// shell resets that branch).
class NavigationDestinations : public QWidget
{
    Q_OBJECT
public:
    int count() const { return static_cast<int>(_items.size()); }
    NavigationDestinationItem *item(int index) const { return _items.value(index); }

    int selectedIndex() const { return _selected; }
    void setSelectedIndex(int index);

    void setLabel(int index, const QString &label);

Q_SIGNALS:
    void destinationPicked(int index);

protected:
    NavigationDestinations(NavigationDestinationItem::Form form, QWidget *parent);

    // Creates the item and hands it to the subclass's layout.
    NavigationDestinationItem *createItem(const NavigationDestination &destination);

    void paintEvent(QPaintEvent *event) override;

private:
    NavigationDestinationItem::Form _form;
    QVector<NavigationDestinationItem *> _items;
    int _selected = -1;
};
