/*
 * Keeps a drawn picture in a pixmap so that ordinary repaints only copy it. paintEvent() calls the
 * subclass's paintPictogram() when the pixmap is missing or its size or pixel ratio no longer
 * fits. invalidate() and changeEvent() empty it when state or colours move.
 */
#include "ui/core/widgets/pictogram.h"

#include "ui/core/themes/theme_manager.h"

#include <QEvent>
#include <QPainter>

Pictogram::Pictogram(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void Pictogram::invalidate()
{
    _cache = QPixmap();
    update();
}

void Pictogram::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    // Rounded to whole device pixels, so 25 logical at a ratio of 1.5 asks for 38.
    const QSize pixels = size() * dpr;
    if (_cache.isNull() || _cache.size() != pixels || !qFuzzyCompare(_cache.devicePixelRatio(), dpr)) {
        _cache = QPixmap(pixels);
        _cache.setDevicePixelRatio(dpr);
        _cache.fill(Qt::transparent);
        QPainter cachePainter(&_cache);
        cachePainter.setRenderHint(QPainter::Antialiasing);
        cachePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        // With the ratio set on the pixmap, the subclass draws in logical pixels.
        paintPictogram(cachePainter, QSizeF(size()));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, _cache);
}

void Pictogram::changeEvent(QEvent *event)
{
    // refreshColors() also stores the new colours, so it runs just for these two events.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && refreshColors()) {
        invalidate();
    }
    QWidget::changeEvent(event);
}

AccentPictogram::AccentPictogram(int size, bool muted, QWidget *parent)
    : Pictogram(parent)
    , _muted(muted)
    , _colors(themeColors(muted))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

AccentPictogram::Colors AccentPictogram::themeColors(bool muted)
{
    const ColorScheme &scheme = appTheme().colors;
    return Colors{
        muted ? scheme.outline : scheme.primary,
        scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary,
    };
}

bool AccentPictogram::refreshColors()
{
    const Colors before = std::exchange(_colors, themeColors(_muted));
    return _colors != before;
}
