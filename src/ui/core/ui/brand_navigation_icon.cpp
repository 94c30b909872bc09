/*
 * Draws a navigation picture over a tile that fades in with selection. setSelected() starts the
 * animation, whose steps call update(), and paintEvent() reads the progress to set the tile's
 * opacity. The scaled picture comes from QPixmapCache, so animation frames need not scale it again
 * while its entry lasts.
 */
#include "ui/core/ui/brand_navigation_icon.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/motion/motion.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

// The progress starts at its end value, so an icon built as selected shows its tile at once,
// without animating.
BrandNavigationIcon::BrandNavigationIcon(const QString &iconName, bool selected, qreal size, QWidget *parent)
    : QWidget(parent)
    , _iconName(iconName)
    , _selected(selected)
    , _size(size)
    , _progress(new ProgressAnimation(selected ? 1.0 : 0.0, appTheme().metrics.brandTileAnimationMs,
                                      [this](qreal) { update(); }, this))
{
    // Rounded up so a fractional size is not cut off: 22.5 gives a side of 33. The 10 must match
    // the box in paintEvent().
    const int side = static_cast<int>(std::ceil(size + 10));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

BrandNavigationIcon::~BrandNavigationIcon() = default;

QString BrandNavigationIcon::picturePath(const QString &iconName)
{
    return QStringLiteral(":/assets/visual/nav-%1-v2.png").arg(iconName);
}

void BrandNavigationIcon::setSelected(bool selected)
{
    if (selected == _selected) {
        return;
    }
    _selected = selected;
    _progress->animateTo(selected ? 1.0 : 0.0);
}

qreal BrandNavigationIcon::selectionProgress() const
{
    return _progress->value();
}

QSize BrandNavigationIcon::sizeHint() const
{
    return size();
}

QImage BrandNavigationIcon::sourcePicture(const QString &iconName)
{
    // Kept for the process; the tiles of every size scale from it.
    return keptSmallPicture(picturePath(iconName));
}

QPixmap BrandNavigationIcon::picture(qreal dpr) const
{
    // Cover-scaled once per name, size and pixel ratio.
    const int pixels = static_cast<int>(std::round(_size * dpr));
    // The key holds device pixels, so size 24 at ratio 2 and size 48 at ratio 1 share one entry.
    // That is why the ratio is set on the pixmap after each lookup or insert.
    const QString key = QStringLiteral("brand-tile:%1:%2").arg(_iconName).arg(pixels);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) {
        pixmap.setDevicePixelRatio(dpr);
        return pixmap;
    }
    QImage image = sourcePicture(_iconName);
    if (image.isNull()) {
        // A missing picture is not cached; paintEvent() fills its place with a plain surface
        // colour.
        return {};
    }
    const QSize target(pixels, pixels);
    image = image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Keeps the centre of the overhanging side: a 200 by 100 picture for 48 pixels scales to 96 by
    // 48 and is cut from x = 24.
    const QRect crop(QPoint((image.width() - pixels) / 2, (image.height() - pixels) / 2), target);
    pixmap = QPixmap::fromImage(image.copy(crop));
    QPixmapCache::insert(key, pixmap);
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

void BrandNavigationIcon::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = appTheme();
    const ThemeMetrics &m = theme.metrics;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF box(0, 0, _size + 10, _size + 10);
    if (const qreal progress = _progress->value(); progress > 0) {
        // A stroke is centred on its path, so insetting by half its width keeps the whole outline
        // inside the box.
        const qreal half = m.brandTileBorderWidth / 2;
        QPainterPath tile;
        tile.addRoundedRect(box.adjusted(half, half, -half, -half), m.brandTileRadius, m.brandTileRadius);
        painter.fillPath(tile, withOpacity(theme.colors.primaryContainer, progress));
        painter.setPen(QPen(withOpacity(theme.colors.primary, m.brandTileBorderOpacity * progress),
                            m.brandTileBorderWidth));
        painter.drawPath(tile);
    }

    // Centring in a box 10 larger leaves a margin of 5 on each side, where the tile shows.
    const QRectF imageRect(box.center().x() - _size / 2, box.center().y() - _size / 2, _size, _size);
    QPainterPath clip;
    clip.addRoundedRect(imageRect, m.brandTileImageRadius, m.brandTileImageRadius);
    const QPixmap pixmap = picture(devicePixelRatioF());
    if (pixmap.isNull()) {
        painter.fillPath(clip, theme.colors.surfaceContainerHighest);
        return;
    }
    painter.setClipPath(clip);
    painter.drawPixmap(imageRect, pixmap, QRectF(pixmap.rect()));
}
