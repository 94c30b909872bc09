/*
 * A single progress value, 0 at rest and 1 when selected, drives the look: the margin, border
 * width, fill and border colour are blended from it whenever they are asked for. setSelected()
 * starts the animation, and its callback asks for a repaint at each step. Painting lays down the
 * frame first and then the picture, clipped to a smaller rounded square.
 */
#include "ui/core/widgets/collection_pictogram.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/motion/motion.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal frameRadiusFactor = 0.24;
constexpr qreal imageRadiusFactor = 0.16;
constexpr qreal selectedMargin = 2;
constexpr qreal restingMargin = 4;
constexpr qreal selectedBorder = 2;
constexpr qreal restingBorder = 1;

qreal between(qreal from, qreal to, qreal progress)
{
    return from + (to - from) * progress;
}

// Each channel is blended by itself, alpha included, so a translucent colour fades evenly into an
// opaque one.
QColor between(const QColor &from, const QColor &to, qreal progress)
{
    return QColor::fromRgbF(float(between(from.redF(), to.redF(), progress)),
                            float(between(from.greenF(), to.greenF(), progress)),
                            float(between(from.blueF(), to.blueF(), progress)),
                            float(between(from.alphaF(), to.alphaF(), progress)));
}

} // namespace

// The progress starts at the end that matches `selected`, so a new pictogram appears in its final
// look without animating.
CollectionPictogram::CollectionPictogram(RecipeCollectionIcon icon, int size, bool selected, QWidget *parent)
    : QWidget(parent)
    , _icon(icon)
    , _size(size)
    , _selected(selected)
    , _selection(new ProgressAnimation(selected ? 1.0 : 0.0, animationMs, [this](qreal) { update(); }, this))
{
    setFixedSize(size, size);
    // Mouse events pass through to the widget beneath, which keeps its hover and clicks over the
    // picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

CollectionPictogram::~CollectionPictogram() = default;

QString CollectionPictogram::picturePath(RecipeCollectionIcon icon)
{
    return QStringLiteral(":/assets/visual/collections/collection-%1-v2.png").arg(recipeCollectionIconName(icon));
}

void CollectionPictogram::setIcon(RecipeCollectionIcon icon)
{
    if (icon == _icon) {
        return;
    }
    _icon = icon;
    update();
}

void CollectionPictogram::setSelected(bool selected)
{
    if (selected == _selected) {
        return;
    }
    // The flag changes at once while the look follows, so isSelected() and the painted values can
    // differ during the animation.
    _selected = selected;
    _selection->animateTo(selected ? 1.0 : 0.0);
}

qreal CollectionPictogram::frameRadius() const
{
    return frameRadiusFactor * _size;
}

qreal CollectionPictogram::imageRadius() const
{
    return imageRadiusFactor * _size;
}

qreal CollectionPictogram::innerMargin() const
{
    return between(restingMargin, selectedMargin, _selection->value());
}

qreal CollectionPictogram::borderWidth() const
{
    return between(restingBorder, selectedBorder, _selection->value());
}

QColor CollectionPictogram::fillColor() const
{
    const ColorScheme &c = appTheme().colors;
    const QColor resting = c.surfaceContainerHigh.isValid() ? c.surfaceContainerHigh : c.surface;
    const QColor selected = c.primaryContainer.isValid() ? c.primaryContainer : c.primary;
    return between(resting, selected, _selection->value());
}

QColor CollectionPictogram::borderColor() const
{
    const ColorScheme &c = appTheme().colors;
    const QColor resting = c.outlineVariant.isValid() ? c.outlineVariant : c.onSurface;
    return between(resting, c.primary, _selection->value());
}

QSize CollectionPictogram::sizeHint() const
{
    return {_size, _size};
}

void CollectionPictogram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QRectF box(0, 0, _size, _size);
    const qreal border = borderWidth();
    const qreal half = border / 2;
    QPainterPath frame;
    // The pen is centred on the path. Moving the path in by half the border keeps the whole stroke
    // inside the widget: a border of 2 covers the outer 2 pixels.
    frame.addRoundedRect(box.adjusted(half, half, -half, -half), frameRadius(), frameRadius());
    painter.fillPath(frame, fillColor());
    painter.setPen(QPen(borderColor(), border));
    painter.drawPath(frame);

    // The margin counts from the border's inner edge: 4 + 1 = 5 at rest and 2 + 2 = 4 when
    // selected. At size 40 the picture therefore grows from 30 to 32.
    const qreal margin = innerMargin() + border;
    const QRectF imageRect = box.adjusted(margin, margin, -margin, -margin);
    // At rest a size of 10 or less leaves no room for a picture, so the frame stands alone.
    if (imageRect.isEmpty()) {
        return;
    }
    const qreal dpr = devicePixelRatioF();
    // The picture is asked for in device pixels, rounded up so that it need not be enlarged: 30 at
    // a ratio of 1.25 is 37.5, so 38.
    const int pixels = int(std::ceil(imageRect.width() * dpr));
    const QPixmap picture = smallPicture(picturePath(_icon), QSize(pixels, pixels));
    QPainterPath clip;
    clip.addRoundedRect(imageRect, imageRadius(), imageRadius());
    if (picture.isNull()) {
        painter.fillPath(clip, appTheme().colors.surfaceContainerHighest);
        return;
    }
    painter.setClipPath(clip);
    painter.drawPixmap(imageRect, picture, QRectF(picture.rect()));
}

void CollectionPictogram::changeEvent(QEvent *event)
{
    // Colours are read from the theme while painting, so a repaint is enough to pick up new ones.
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}
