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
            _requestedSize = QSize();
            ++_generation; // one under way has the old colours
        }
    }
    return QObject::eventFilter(watched, event);
}

void ParchmentBackground::paint()
{
    const AppTheme &theme = appTheme();
    const qreal dpr = _screen->devicePixelRatioF();
    const QSize deviceSize = (QSizeF(_screen->size()) * dpr).toSize();
    const bool dark = theme.isDark();
    if (!deviceSize.isEmpty() && (_composed.size() != deviceSize || _composedDark != dark)
        && (_requestedSize != deviceSize || _requestedDark != dark)) {
        requestComposition(deviceSize, dpr, theme.colors.surface, dark ? _strength.dark : _strength.light, dark);
    }
    QPainter painter(_screen);
    if (_composed.isNull() || _composedDark != dark) {
        painter.fillRect(_screen->rect(), theme.colors.surface);
        return;
    }
    // The last composition, unscaled from the top left, stands in while a
    // new size is composed; the surface fills what it leaves.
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

void ParchmentBackground::requestComposition(QSize deviceSize, qreal dpr, const QColor &surface, qreal opacity,
                                             bool dark)
{
    // Decoded and composed on the picture cache's threads; the picture is
    // not kept, only its composition.
    _requestedSize = deviceSize;
    _requestedDark = dark;
    const int generation = ++_generation;
    PictureCache::shared().produce(
        [deviceSize, dpr, surface, opacity] {
            const QImage parchment = PictureCache::decodeNow(picturePath, pictureBox);
            return parchment.isNull() ? QImage() : compose(parchment, deviceSize, dpr, surface, opacity);
        },
        this,
        [this, generation, dark](const QImage &composed) {
            if (generation != _generation) {
                return; // a newer one is on its way
            }
            if (!composed.isNull()) {
                _composed = composed;
                _composedDark = dark;
                _screen->update();
            }
        });
}
