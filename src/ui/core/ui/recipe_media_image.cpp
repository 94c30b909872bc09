/*
 * Draws a recipe picture in a box, taking it from a remote source or the bundled files and keeping
 * a finished rendering for repaints. A scope stored as a property on a root widget supplies the
 * controller and the remote pictures, and a view finds it by walking up its parents. Changes of
 * name, scope or controller only mark the view stale; paintEvent() then asks currentPicture(),
 * which may return nothing yet and leaves a callback that marks the view stale again. What arrives
 * goes through render() and is painted from there, so all loading is driven by painting.
 */
#include "ui/core/ui/recipe_media_image.h"

#include "data/services/media/recipe_media_controller.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/remote_pictures.h"
#include "ui/motion/motion.h"

#include <QEvent>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr const char *scopeProperty = "pyrelloRecipeMediaScope";
constexpr int fadeMs = 180; // an arriving picture over the loading tone
// A picture that follows its box within a few frames (a screen opening over
// pictures decoding beside it) simply shows; only a later one fades in.
constexpr int quickArrivalMs = 120;

// The prefix keeps the cache keys of remote pictures apart from the resource paths of bundled
// ones.
QString remoteSourceId(const QUrl &url)
{
    return QStringLiteral("remote:") + url.toString(QUrl::FullyEncoded);
}

} // namespace

RecipeMediaScope::RecipeMediaScope(RecipeMediaController *controller, RemotePictures *remotePictures, QWidget *root)
    : QObject(root)
    , _root(root)
    , _controller(controller)
    , _remotePictures(remotePictures)
{
    // One property per root: a second scope on the same root replaces the first.
    root->setProperty(scopeProperty, QVariant::fromValue<QObject *>(this));
}

RecipeMediaScope::~RecipeMediaScope()
{
    // Cleared only while it still names this scope, so a newer scope on the same root stays in
    // place.
    if (_root && _root->property(scopeProperty).value<QObject *>() == this) {
        _root->setProperty(scopeProperty, QVariant());
    }
}

RecipeMediaController *RecipeMediaScope::controller() const
{
    return _controller;
}

RemotePictures *RecipeMediaScope::remotePictures() const
{
    return _remotePictures;
}

RecipeMediaScope *RecipeMediaScope::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(scopeProperty);
        // The nearest widget with a value ends the search. A removed scope leaves an invalid
        // value, so the walk goes on to the scopes further up.
        if (value.isValid()) {
            return qobject_cast<RecipeMediaScope *>(value.value<QObject *>());
        }
    }
    return nullptr;
}

RecipeMediaImage::RecipeMediaImage(RecipeMediaVariantKind variant, QWidget *parent)
    : QWidget(parent)
    , _variant(variant)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

RecipeMediaImage::~RecipeMediaImage() = default;

void RecipeMediaImage::setImageName(const QString &imageName)
{
    if (imageName == _imageName) {
        return;
    }
    _imageName = imageName;
    // Dropped here, unlike in sourceChanged(), so that the picture of the former name is not shown
    // while the new one decodes.
    _rendered = QImage();
    sourceChanged();
}

void RecipeMediaImage::setFallback(FallbackPainter fallback)
{
    _fallback = std::move(fallback);
    update();
}

void RecipeMediaImage::setColorOverlay(const QColor &color, QPainter::CompositionMode mode)
{
    _overlay = color;
    _overlayMode = mode;
    // The overlay is blended into the rendering, so a new one needs a new rendering.
    _rendered = QImage();
    update();
}

void RecipeMediaImage::setCornerRadii(qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft)
{
    _radii[0] = topLeft;
    _radii[1] = topRight;
    _radii[2] = bottomRight;
    _radii[3] = bottomLeft;
    // A picture with transparency has its corners cut in the rendering, so that cannot be reused
    // for other radii.
    _rendered = QImage();
    update();
}

void RecipeMediaImage::setCircular(bool circular)
{
    _circular = circular;
    _rendered = QImage();
    update();
}

// Schedules no paint: the memory stays free until something else causes one.
void RecipeMediaImage::releasePicture()
{
    _rendered = QImage();
    _stale = true;
}

void RecipeMediaImage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        // The new parent may lie under another scope. A hidden view leaves the search to
        // showEvent().
        _scopeResolved = false;
        if (isVisible()) {
            resolveScope();
        }
    }
    QWidget::changeEvent(event);
}

void RecipeMediaImage::showEvent(QShowEvent *event)
{
    if (!_scopeResolved) {
        resolveScope();
    }
    QWidget::showEvent(event);
}

void RecipeMediaImage::resolveScope()
{
    // Set even when no scope is found, so that the walk up the parents is not repeated at every
    // paint.
    _scopeResolved = true;
    RecipeMediaScope *scope = RecipeMediaScope::of(this);
    if (scope == _scope) {
        return;
    }
    // Otherwise the controller of the former scope would go on marking this view stale.
    disconnect(_controllerConnection);
    _scope = scope;
    if (RecipeMediaController *controller = scope ? scope->controller() : nullptr) {
        _controllerConnection = connect(controller, &RecipeMediaController::changed, this,
                                        &RecipeMediaImage::sourceChanged);
    }
    sourceChanged();
}

void RecipeMediaImage::sourceChanged()
{
    RecipeMediaController *controller = _scope ? _scope->controller() : nullptr;
    _remoteUrl = controller && !_imageName.isEmpty() ? controller->urlFor(_imageName, _variant) : std::nullopt;
    _stale = true; // ask the sources again on the next paint; keep showing the last picture meanwhile
    update();
}

bool RecipeMediaImage::isFadingIn() const
{
    return _fade && _fade->value() < 1;
}

// Tries the remote picture, then the bundled one, and sets _shown to match the outcome. A null
// image means there is nothing to render now, and _shown tells whether to wait, paint the fallback
// or leave the box empty.
QImage RecipeMediaImage::currentPicture(QSize deviceSize)
{
    if (_imageName.isEmpty()) {
        _shown = _fallback ? Shown::Fallback : Shown::Nothing;
        return {};
    }
    PictureCache &cache = PictureCache::shared();
    // Handed to each source that is asked; when one has news, the next paint goes through all of
    // them again from the top.
    auto ready = [this] {
        _stale = true;
        update();
    };
    RemotePictures *remote = _scope ? _scope->remotePictures() : nullptr;
    if (_remoteUrl && remote) {
        if (const std::optional<QByteArray> bytes = remote->bytes(*_remoteUrl, this, ready)) {
            QImage picture = cache.pictureFromBytes(remoteSourceId(*_remoteUrl), *bytes, deviceSize, this, ready);
            if (!picture.isNull()) {
                _shown = Shown::Remote;
                _shownSource = remoteSourceId(*_remoteUrl);
                return picture;
            }
        }
    }
    const QString assetPath = recipeImageResourcePath(_imageName);
    QImage asset = cache.picture(assetPath, deviceSize, this, ready);
    if (!asset.isNull()) {
        _shown = Shown::Asset;
        _shownSource = assetPath;
        return asset;
    }
    // With the bundled picture failed, the fallback is shown even while a remote one is still on
    // its way.
    if (cache.hasFailed(assetPath)) {
        _shown = _fallback ? Shown::Fallback : Shown::Nothing;
    } else {
        _shown = Shown::Loading;
    }
    return {};
}

QPainterPath RecipeMediaImage::clipShape(const QRectF &rect) const
{
    QPainterPath path;
    if (_circular) {
        path.addEllipse(rect);
        return path;
    }
    const auto [tl, tr, br, bl] = _radii;
    if (tl == 0 && tr == 0 && br == 0 && bl == 0) {
        path.addRect(rect);
        return path;
    }
    if (tl == tr && tr == br && br == bl) {
        path.addRoundedRect(rect, tl, tl);
        return path;
    }
    // Runs clockwise from the end of the top left corner. Each arc is a quarter of a circle in a
    // square of twice the radius; 90 degrees is the top and a negative sweep turns clockwise. With
    // a top right radius of 10 in a box 100 wide at the origin, the line stops at (90, 0) and the
    // arc ends at (100, 10).
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + tl, t);
    path.lineTo(r - tr, t);
    path.arcTo(QRectF(r - 2 * tr, t, 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r, b - br);
    path.arcTo(QRectF(r - 2 * br, b - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(l + bl, b);
    path.arcTo(QRectF(l, b - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(l, t + tl);
    path.arcTo(QRectF(l, t, 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

bool RecipeMediaImage::isShaped() const
{
    return _circular || _radii[0] != 0 || _radii[1] != 0 || _radii[2] != 0 || _radii[3] != 0;
}

void RecipeMediaImage::render(const QImage &picture, QSize deviceSize, qreal dpr)
{
    // The picture covers the box: an opaque one gives an opaque rendering,
    // kept in three bytes a pixel, which takes its shape when painted; one
    // with transparency is shaped here.
    const bool opaque = !picture.hasAlphaChannel();
    QImage image(deviceSize, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // In logical units, as the painter scales by the image's pixel ratio.
    const QRectF box(QPointF(0, 0), QSizeF(deviceSize) / dpr);
    if (!opaque) {
        painter.setClipPath(clipShape(box));
    }

    // The centred part of the picture with the box's proportions (cover).
    const qreal scale = std::max(deviceSize.width() / qreal(picture.width()),
                                 deviceSize.height() / qreal(picture.height()));
    const QSizeF part(deviceSize.width() / scale, deviceSize.height() / scale);
    const QRectF source(QPointF((picture.width() - part.width()) / 2, (picture.height() - part.height()) / 2), part);
    painter.drawImage(box, picture, source);
    if (_overlay.isValid()) {
        painter.setCompositionMode(_overlayMode);
        painter.fillRect(box, _overlay);
    }
    painter.end();
    _rendered = opaque ? image.convertToFormat(QImage::Format_RGB888) : image;
    // Lets paintEvent() recognise the same decoded picture and skip a second rendering.
    _renderedKey = picture.cacheKey();
}

void RecipeMediaImage::paintEvent(QPaintEvent *)
{
    if (width() <= 0 || height() <= 0) {
        return;
    }
    if (!_scopeResolved) {
        resolveScope();
    }
    const qreal dpr = devicePixelRatioF();
    // Rounded up so that the rendering covers the last partial pixel: 101 wide at a ratio of 1.25
    // is 126.25, so 127.
    const QSize deviceSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    const bool renderingFits = !_rendered.isNull() && _rendered.size() == deviceSize;
    // A size that differs from the one still decoding (a layout passing
    // through) waits for that decode instead of starting another.
    const bool awaiting = !_stale && _shown == Shown::Loading && _requestedSize != deviceSize;
    // The wait ends when the ready callback sets _stale; this paint then asks for the size the
    // view has by now.
    if ((!renderingFits || _stale) && !awaiting) {
        // Cleared before the sources are asked, so a callback from here on marks the view stale
        // again.
        _stale = false;
        _requestedSize = deviceSize;
        // Read before currentPicture() changes _shown. A view that still has an older rendering
        // does not count as loading, so its replacement appears without a fade.
        const bool wasLoading = _shown == Shown::Loading && _rendered.isNull();
        const QImage picture = currentPicture(deviceSize);
        if (!picture.isNull()) {
            if (!renderingFits || picture.cacheKey() != _renderedKey) {
                render(picture, deviceSize, dpr);
            }
            // A picture 80 ms after the tone was first painted appears at once, one after 200 ms
            // fades in. An invalid timer means the tone was never painted.
            const bool late = _loadingShown.isValid() && _loadingShown.elapsed() >= quickArrivalMs;
            _loadingShown.invalidate();
            if (wasLoading && late) {
                if (!_fade) {
                    _fade = new ProgressAnimation(1, fadeMs, [this](qreal) { update(); }, this);
                }
                _fade->jumpTo(0);
                _fade->animateTo(1);
            }
            if (!_keepsDecoded) {
                PictureCache::shared().forget(_shownSource);
            }
        } else if (_shown != Shown::Loading) {
            // Nothing more is coming from this request, so the old picture goes. While loading it
            // stays, to be stretched below.
            _rendered = QImage();
        }
    }

    QPainter painter(this);
    const QRectF box(rect());
    if (!_rendered.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (isFadingIn()) {
            // Filled before the opacity is set, so the tone stays solid under the arriving
            // picture.
            painter.fillPath(clipShape(box), appTheme().colors.surfaceContainerHighest);
            painter.setOpacity(_fade->value());
        }
        // Renderings with transparency were already clipped in render().
        if (!_rendered.hasAlphaChannel() && isShaped()) {
            painter.setClipPath(clipShape(box));
        }
        if (_rendered.size() == deviceSize) {
            painter.drawImage(QPointF(0, 0), _rendered);
        } else {
            // The last picture, stretched, while the new size decodes.
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(box, _rendered, QRectF(_rendered.rect()));
        }
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (_shown == Shown::Fallback && _fallback) {
        painter.setClipPath(clipShape(box));
        _fallback(painter, box);
    } else if (_shown == Shown::Loading) {
        painter.fillPath(clipShape(box), appTheme().colors.surfaceContainerHighest);
        // Started once per wait, so further repaints of the tone do not shorten the measured time.
        if (!_loadingShown.isValid()) {
            _loadingShown.start();
        }
    }
}
