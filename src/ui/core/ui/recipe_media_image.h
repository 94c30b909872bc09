#pragma once

#include "domain/models/recipe_media_variant.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class ProgressAnimation;
class RecipeMediaController;
class RemotePictures;

// Places the recipe media controller, and the remote pictures it points to,
// above a tree of widgets: every RecipeMediaImage inside `root` asks them.
// Owned by `root`.
class RecipeMediaScope : public QObject
{
    Q_OBJECT
public:
    RecipeMediaScope(RecipeMediaController *controller, RemotePictures *remotePictures, QWidget *root);
    ~RecipeMediaScope() override;

    RecipeMediaController *controller() const;
    RemotePictures *remotePictures() const;

    // The scope of the nearest ancestor of `widget` (itself included) that
    // has one, or null.
    static RecipeMediaScope *of(const QWidget *widget);

private:
    QPointer<QWidget> _root;
    QPointer<RecipeMediaController> _controller;
    QPointer<RemotePictures> _remotePictures;
};

// The one view of a recipe or category picture. It shows the bundled picture
// "assets/images/recipes/<image name>", scaled to cover its box; when the
// media controller of its scope knows a remote variant of that picture in
// the wanted size, it shows the remote picture instead, keeping the bundled
// one while that loads and after it fails. With no image name, or when no
// picture can be shown, the fallback is painted (nothing without one).
//
// Pictures are decoded off the user-interface thread when the view is first
// painted, once per size (PictureCache); the view keeps its own rendering at
// its exact size, so hiding, showing and repainting never decode again. An
// opaque picture's rendering is kept in three bytes a pixel and takes the
// view's shape when painted. While a picture decodes the box shows a calm
// surface tone; a picture that follows within a few frames simply shows, a
// later one fades in over the tone (at once when motion is off).
// Decorative: hidden from assistive technology.
class RecipeMediaImage : public QWidget
{
    Q_OBJECT
public:
    enum class Shown { Nothing, Loading, Asset, Remote, Fallback };

    // Paints what stands in for the picture in `rect`.
    using FallbackPainter = std::function<void(QPainter &painter, const QRectF &rect)>;

    explicit RecipeMediaImage(RecipeMediaVariantKind variant, QWidget *parent = nullptr);
    ~RecipeMediaImage() override;

    const QString &imageName() const { return _imageName; }
    void setImageName(const QString &imageName);

    RecipeMediaVariantKind variant() const { return _variant; }

    void setFallback(FallbackPainter fallback);

    // A colour blended over the picture (callers darken heroes with it).
    void setColorOverlay(const QColor &color, QPainter::CompositionMode mode);

    // Rounded corners (top left, top right, bottom right, bottom left), or a circle.
    void setCornerRadii(qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft);
    void setCircular(bool circular);

    // What the view shows now (as of its last paint or source change).
    Shown shown() const { return _shown; }
    // The picture is fading in over the loading tone (not fully shown yet).
    bool isFadingIn() const;

    // The remote address in use, if any.
    std::optional<QUrl> remoteUrl() const { return _remoteUrl; }

    // Lets go of the view's own rendering (for a view far outside what is
    // shown); the next paint asks the picture cache again.
    void releasePicture();

    // Without it the decoded picture leaves the shared cache once the view
    // has made its rendering from it: for a large picture shown in one place
    // (a hero), which then is in memory once. A new size decodes it again.
    void setKeepsDecodedPicture(bool keeps) { _keepsDecoded = keeps; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void resolveScope();
    void sourceChanged();
    QImage currentPicture(QSize deviceSize);
    QPainterPath clipShape(const QRectF &rect) const;
    void render(const QImage &picture, QSize deviceSize, qreal dpr);
    bool isShaped() const;

    RecipeMediaVariantKind _variant;
    QString _imageName;
    FallbackPainter _fallback;
    QColor _overlay;
    QPainter::CompositionMode _overlayMode = QPainter::CompositionMode_SourceOver;
    qreal _radii[4] = {0, 0, 0, 0};
    bool _circular = false;

    QPointer<RecipeMediaScope> _scope;
    bool _scopeResolved = false;
    QMetaObject::Connection _controllerConnection;
    std::optional<QUrl> _remoteUrl;

    Shown _shown = Shown::Nothing;
    QImage _rendered;        // the picture at the view's exact size, blended (and shaped when not opaque)
    qint64 _renderedKey = 0; // cacheKey() of the decoded picture it was made from
    bool _stale = true;      // the sources may have changed since the last paint
    QSize _requestedSize;    // the device size last asked of the sources
    QString _shownSource;    // the picture cache's source of the rendering
    bool _keepsDecoded = true;
    ProgressAnimation *_fade = nullptr; // the arriving picture's opacity
    QElapsedTimer _loadingShown;        // since the loading tone was first painted
};
