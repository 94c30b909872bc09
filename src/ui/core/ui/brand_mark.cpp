/*
 * Paints the bundled mark into a fixed square, with a clip path rounding the corners of a picture
 * that smallPicture() has already scaled.
 */
#include "ui/core/ui/brand_mark.h"

#include "ui/core/ui/picture_cache.h"

#include <QPainter>
#include <QPainterPath>

QString BrandMark::picturePath()
{
    return QStringLiteral(":/assets/brand/pyrello-mark-v1.png");
}

BrandMark::BrandMark(int size, qreal radius, QWidget *parent)
    : QWidget(parent)
    , _radius(radius)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BrandMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Requested in device pixels: a 40-pixel mark at ratio 2 gets an 80-pixel picture, drawn back
    // into 40.
    const QPixmap pixmap = smallPicture(picturePath(), size() * devicePixelRatioF());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    painter.setClipPath(clip);
    painter.drawPixmap(QRectF(rect()), pixmap, QRectF(pixmap.rect()));
}
