#pragma once

#include "domain/models/recipe_collection.h"

#include <QColor>
#include <QWidget>

class ProgressAnimation;

// The picture of a collection icon, "assets/visual/collections/
// collection-<icon>-v2.png", in a rounded frame of `size` squared (corner
// radius 0.24 × size; the picture clipped at 0.16 × size). Selected: inner
// margin 2, primary-container fill, 2-pixel primary border. Not selected:
// inner margin 4, high surface-container fill, 1-pixel outline-variant
// border. A change of selection animates over 180 ms (at once when motion is
// off).
//
// Decorative: it takes no input and names nothing; the control around it
// carries the label.
class CollectionPictogram : public QWidget
{
    Q_OBJECT
public:
    static constexpr int animationMs = 180;

    CollectionPictogram(RecipeCollectionIcon icon, int size, bool selected, QWidget *parent = nullptr);
    ~CollectionPictogram() override;

    RecipeCollectionIcon icon() const { return _icon; }
    void setIcon(RecipeCollectionIcon icon);

    bool isSelected() const { return _selected; }
    void setSelected(bool selected);

    // The look as painted now (between the two looks while animating).
    qreal frameRadius() const;
    qreal imageRadius() const;
    qreal innerMargin() const;
    qreal borderWidth() const;
    QColor fillColor() const;
    QColor borderColor() const;

    QSize sizeHint() const override;

    // The resource path of an icon's picture.
    static QString picturePath(RecipeCollectionIcon icon);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    RecipeCollectionIcon _icon;
    int _size;
    bool _selected;
    ProgressAnimation *_selection = nullptr;
};
