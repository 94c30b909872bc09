#include "ui/core/widgets/parchment_background.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/picture_cache.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

const QString picturePath = QStringLiteral(":/assets/visual/parchment-embers-background-v1.webp");
constexpr QSize pictureBox(1024, 1024);

// The surface with the parchment over it at `opacity`, cropped to cover
// `deviceSize`, centred. Opaque, so it is kept in three bytes a pixel: a
// quarter less than the screen's own format, for a blit still well under a
// millisecond a full screen.
QImage compose(const QImage &parchment, QSize deviceSize, qreal dpr, const QColor &surface, qreal opacity)
{
    QImage composed(deviceSize, QImage::Format_RGB32);
    composed.fill(surface);
    QPainter composer(&composed);
    composer.setRenderHint(QPainter::SmoothPixmapTransform);
    composer.setOpacity(opacity);
    const qreal scale = std::max(deviceSize.width() / qreal(parchment.width()),
                                 deviceSize.height() / qreal(parchment.height()));
    const QSizeF part(deviceSize.width() / scale, deviceSize.height() / scale);
    composer.drawImage(QRectF(QPointF(0, 0), QSizeF(deviceSize)), parchment,
                       QRectF(QPointF((parchment.width() - part.width()) / 2, (parchment.height() - part.height()) / 2),
                              part));
    composer.end();
    QImage kept = composed.convertToFormat(QImage::Format_RGB888);
    kept.setDevicePixelRatio(dpr);
    return kept;
}

} // namespace

ParchmentBackground *ParchmentBackground::install(QWidget *screen, Strength strength)
{
    return new ParchmentBackground(screen, strength);
}

ParchmentBackground::ParchmentBackground(QWidget *screen, Strength strength)
    : QObject(screen)
    , _screen(screen)
    , _strength(strength)
{
    screen->installEventFilter(this);
}

bool ParchmentBackground::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _screen) {
        if (event->type() == QEvent::Paint) {
            // Painted first; whatever the screen paints itself goes over it.
            paint();
        } else if (event->type() == QEvent::PaletteChange) {
            _composed = QImage();
        }
    }
    return QObject::eventFilter(watched, event);
}

void ParchmentBackground::paint()
{
    const AppTheme &theme = appTheme();
    QPainter painter(_screen);
    const qreal dpr = _screen->devicePixelRatioF();
    const QSize deviceSize = (QSizeF(_screen->size()) * dpr).toSize();
    if (_composed.size() != deviceSize || _composedDark != theme.isDark()) {
        // Decoded for the composition only, which is then all that is kept.
        const QImage parchment = PictureCache::shared().picture(picturePath, pictureBox, this,
                                                                [this] { _screen->update(); });
        if (!parchment.isNull()) {
            _composed = compose(parchment, deviceSize, dpr, theme.colors.surface,
                                theme.isDark() ? _strength.dark : _strength.light);
            _composedDark = theme.isDark();
            PictureCache::shared().forget(picturePath);
        }
    }
    if (_composed.isNull() || _composedDark != theme.isDark()) {
        painter.fillRect(_screen->rect(), theme.colors.surface);
        return;
    }
    // The last composition, unscaled from the top left, stands in while a
    // new size decodes; the surface fills what it leaves.
    painter.drawImage(QPointF(0, 0), _composed);
    const QSizeF covered = _composed.deviceIndependentSize();
    if (covered.width() < _screen->width() || covered.height() < _screen->height()) {
        QRegion rest(_screen->rect());
        rest -= QRect(QPoint(0, 0), covered.toSize());
        for (const QRect &rect : rest) {
            painter.fillRect(rect, theme.colors.surface);
        }
    }
}
