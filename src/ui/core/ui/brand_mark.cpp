#include "ui/core/ui/brand_mark.h"

#include "ui/core/ui/picture_cache.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QString picture = QStringLiteral(":/assets/brand/pyrello-mark-v1.png");

} // namespace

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
    const QPixmap pixmap = smallPicture(picture, size() * devicePixelRatioF());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), _radius, _radius);
    painter.setClipPath(clip);
    painter.drawPixmap(QRectF(rect()), pixmap, QRectF(pixmap.rect()));
}
