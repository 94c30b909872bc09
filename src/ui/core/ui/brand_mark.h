#pragma once

#include <QWidget>

// The Pyrello brand mark: a square picture of `size` with rounded corners of
// `radius`, decorative (it takes no clicks and says nothing to assistive
// technology).
class BrandMark : public QWidget
{
public:
    BrandMark(int size, qreal radius, QWidget *parent = nullptr);

    // The mark's picture in the bundle.
    static QString picturePath();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal _radius;
};
