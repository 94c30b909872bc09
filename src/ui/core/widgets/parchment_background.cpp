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
            _composed = QPixmap();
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
        // Decoded for the composition only, which is then all that is kept; the
        // last composition stands in, stretched, while a new size decodes.
        const QImage parchment = PictureCache::shared().picture(picturePath, pictureBox, this,
                                                                [this] { _screen->update(); });
        if (!parchment.isNull()) {
            // Cropped to cover the screen, centred.
            QPixmap composed(deviceSize);
            composed.setDevicePixelRatio(dpr);
            composed.fill(theme.colors.surface);
            QPainter composer(&composed);
            composer.setRenderHint(QPainter::SmoothPixmapTransform);
            composer.setOpacity(theme.isDark() ? _strength.dark : _strength.light);
            const qreal scale = std::max(deviceSize.width() / qreal(parchment.width()),
                                         deviceSize.height() / qreal(parchment.height()));
            const QSizeF part(deviceSize.width() / scale, deviceSize.height() / scale);
            composer.drawImage(QRectF(QPointF(0, 0), QSizeF(_screen->size())), parchment,
                               QRectF(QPointF((parchment.width() - part.width()) / 2,
                                              (parchment.height() - part.height()) / 2),
                                      part));
            composer.end();
            _composed = composed;
            _composedDark = theme.isDark();
            PictureCache::shared().forget(picturePath);
        }
    }
    if (_composed.isNull() || _composedDark != theme.isDark()) {
        painter.fillRect(_screen->rect(), theme.colors.surface);
    } else if (_composed.size() == deviceSize) {
        painter.drawPixmap(0, 0, _composed);
    } else {
        painter.drawPixmap(QRectF(_screen->rect()), _composed, QRectF(_composed.rect()));
    }
}
