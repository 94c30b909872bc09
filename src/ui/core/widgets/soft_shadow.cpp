#include "ui/core/widgets/soft_shadow.h"

#include "ui/core/themes/theme_manager.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <qdrawutil.h>

#include <cmath>
#include <vector>

namespace {

// Three passes of a box blur approximate a Gaussian; only alpha matters here
// (the colour is filled in afterwards).
void boxBlurAlpha(QImage &image, int radius)
{
    if (radius < 1) {
        return;
    }
    const int w = image.width();
    const int h = image.height();
    const qsizetype stride = image.bytesPerLine();
    uchar *const bits = image.bits();
    std::vector<int> line(std::max(w, h));
    // One pass along `count` lines of `length` pixels; `step` walks a line,
    // `next` moves to the next line (in bytes, alpha is byte 3 of a pixel).
    auto pass = [&](int length, int count, qsizetype step, qsizetype next) {
        const int window = 2 * radius + 1;
        for (int i = 0; i < count; ++i) {
            uchar *alpha = bits + i * next + 3;
            for (int j = 0; j < length; ++j) {
                line[j] = alpha[j * step];
            }
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                sum += line[std::clamp(k, 0, length - 1)];
            }
            for (int j = 0; j < length; ++j) {
                alpha[j * step] = static_cast<uchar>(sum / window);
                sum += line[std::min(j + radius + 1, length - 1)] - line[std::max(j - radius, 0)];
            }
        }
    };
    for (int n = 0; n < 3; ++n) {
        pass(w, h, 4, stride);
        pass(h, w, stride, 4);
    }
}

QPixmap shadowSlice(qreal radius, const QColor &color, qreal blur, qreal dpr, int &pad)
{
    pad = static_cast<int>(std::ceil(blur * 2));
    // The corners plus a middle of 4 pixels that the nine-slice stretches.
    const int core = static_cast<int>(std::ceil(radius)) * 2 + 6;
    const QString key = QStringLiteral("shadow:%1:%2:%3:%4").arg(radius).arg(color.rgba()).arg(blur).arg(dpr);
    static QCache<QString, QPixmap> cache(32);
    if (auto *cached = cache.object(key)) {
        return *cached;
    }
    const int logical = core + 2 * pad;
    QImage image(QSize(logical, logical) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(pad, pad, core, core), radius, radius);
        p.fillPath(path, Qt::black);
    }
    boxBlurAlpha(image, static_cast<int>(std::round(blur * dpr / 2)));
    {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(0, 0, logical, logical), color);
    }
    auto *pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
    const QPixmap result = *pixmap;
    cache.insert(key, pixmap);
    return result;
}

} // namespace

void paintSoftShadow(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal blur,
                     QPointF offset)
{
    if (rect.isEmpty() || color.alpha() == 0) {
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    int pad = 0;
    const QPixmap slice = shadowSlice(radius, color, blur, dpr, pad);
    const int edge = pad + static_cast<int>(std::ceil(radius)) + 1;
    const QRect target = rect.translated(offset).adjusted(-pad, -pad, pad, pad).toAlignedRect();
    const QMargins margins(edge, edge, edge, edge);
    // The source rectangle and margins are in the pixmap's device pixels.
    const QMargins sourceMargins = margins * dpr;
    // The middle is covered when the shadow moves less than the corners' radius.
    const bool middleCovered = std::abs(offset.x()) <= radius && std::abs(offset.y()) <= radius;
    if (!middleCovered || target.width() <= 2 * edge || target.height() <= 2 * edge) {
        qDrawBorderPixmap(&painter, target, margins, slice, slice.rect(), sourceMargins, QTileRules(Qt::StretchTile));
        return;
    }
    // The eight pieces around the middle; the middle lies under the opaque
    // shape that casts the shadow, and stretching it over a large card would
    // cost more than the rest of the card's painting.
    const qreal sourceEdge = edge * dpr;
    const qreal targetX[] = {qreal(target.left()), qreal(target.left() + edge), qreal(target.right() + 1 - edge),
                             qreal(target.right() + 1)};
    const qreal targetY[] = {qreal(target.top()), qreal(target.top() + edge), qreal(target.bottom() + 1 - edge),
                             qreal(target.bottom() + 1)};
    const qreal sourceX[] = {0, sourceEdge, slice.width() - sourceEdge, qreal(slice.width())};
    const qreal sourceY[] = {0, sourceEdge, slice.height() - sourceEdge, qreal(slice.height())};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1) {
                continue;
            }
            const QRectF to(QPointF(targetX[column], targetY[row]), QPointF(targetX[column + 1], targetY[row + 1]));
            const QRectF from(QPointF(sourceX[column], sourceY[row]), QPointF(sourceX[column + 1], sourceY[row + 1]));
            painter.drawPixmap(to, slice, from);
        }
    }
}

void paintCardShadow(QPainter &painter, const QRectF &rect, qreal radius)
{
    const ThemeMetrics &m = appTheme().metrics;
    // Elevation 1: a soft key shadow below and a tight ambient one around.
    paintSoftShadow(painter, rect, radius, m.shadowColor, 3.0 * m.cardElevation, QPointF(0, 1.0 * m.cardElevation));
    paintSoftShadow(painter, rect, radius, withOpacity(m.shadowColor, 0.6), 1.0, QPointF(0, 0));
}
