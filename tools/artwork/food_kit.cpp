/*
 * Builds the surface finish of a food item by laying effects one over another on a path given in
 * the painter's local coordinates. Blurred effects (grill marks, rim shading, soft strokes) go
 * through one offscreen layer that is drawn back at the same place, while the others paint
 * directly. Clips set here intersect the caller's clip and are undone by a save and restore pair,
 * so effects can be stacked in any order the item needs. Random effects draw from the caller's
 * generator, so adding or moving a call changes the look of what is painted after it.
 */
#include "food_kit.h"

#include "palette.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace art {

// The order matters because mottled maps low noise to the first entry and high noise to the last.
// The halfway mix gives the step from dark to base two of the four segments, so mid browns take up
// more of the surface.
std::vector<QColor> browningRamp(const QColor &dark, const QColor &base)
{
    return {shade(dark, 0.7), dark, mix(dark, base, 0.5), base, shade(base, 1.22)};
}

// Beyond the radius the gradient keeps the outer colour, so a shape larger than the circle is
// still filled completely.
QBrush radialBrush(const QPointF &center, double radius, const QColor &inner, const QColor &outer)
{
    QRadialGradient g(center, radius);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    return g;
}

QBrush linearBrush(const QPointF &from, const QPointF &to, const QColor &a, const QColor &b)
{
    QLinearGradient g(from, to);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// Tries random points in the bounding box until one hits the path. The number of random values
// used therefore depends on the shape. For a path filling a quarter of its box, missing 60 times
// in a row has a chance of about 3 in 100 million.
QPointF pointInside(const QPainterPath &path, Rng &rng)
{
    const QRectF b = path.boundingRect();
    for (int attempt = 0; attempt < 60; ++attempt) {
        const QPointF pt(rng.range(b.left(), b.right()), rng.range(b.top(), b.bottom()));
        if (path.contains(pt))
            return pt;
    }
    // Reached for empty or very thin paths. The centre of the box can lie outside a ring or a bent
    // shape, so callers that need strict containment also set a clip.
    return b.center();
}

namespace {

// Renders `draw` (in the painter's local coordinates) into an offscreen layer
// covering `bounds`, blurs it by `blurRadius` local units and draws it back
// with `mode`, clipped to `clip`.
void softLayer(QPainter &p, const QRectF &bounds, const QPainterPath &clip, double blurRadius,
               QPainter::CompositionMode mode, const std::function<void(QPainter &)> &draw)
{
    // Work at roughly device resolution.
    const QTransform t = p.transform();
    // The square root of the determinant is the mean scale, which rotation leaves alone: scaling
    // by 2 across and 0.5 down gives 1. The clamp bounds the layer size under extreme transforms.
    const double scale = std::clamp(std::sqrt(std::abs(t.determinant())), 0.3, 3.0);
    // At least one pixel each way, as a thin shape at a small scale would otherwise truncate to an
    // empty image.
    const QSize size(std::max(1, static_cast<int>(bounds.width() * scale)), std::max(1, static_cast<int>(bounds.height() * scale)));
    QImage layer = canvas(size.width(), size.height());
    {
        // The inner scope ends this painter before the blur changes the image's pixels.
        QPainter lp(&layer);
        prepare(lp);
        lp.scale(scale, scale);
        // Called after the scaling but applied to coordinates before it, so the top left corner of
        // the bounds lands on pixel 0, 0.
        lp.translate(-bounds.topLeft());
        draw(lp);
    }
    blur(layer, std::max(1, static_cast<int>(blurRadius * scale)));
    p.save();
    // An empty path means no clipping, as softShade asks for. Setting it as the clip would hide
    // the whole layer.
    if (!clip.isEmpty())
        p.setClipPath(clip, Qt::IntersectClip);
    p.setCompositionMode(mode);
    // Stretching the image to the bounds undoes the layer's scale, including the rounding of its
    // size.
    p.drawImage(bounds, layer);
    p.restore();
}

} // namespace

void grillMarks(QPainter &p, const QPainterPath &clip, double angle, double spacing, double width,
                Rng &rng, double strength)
{
    // Lines are laid out from the local origin, so pieces cut from one item
    // (drawn with the same seed) keep matching marks.
    const QRectF b = clip.boundingRect().adjusted(-width, -width, width, width);
    // The distance from the origin to the farthest corner, so stripes this long and this far out
    // cover the box at any angle. A box from (-300, -160) to (300, 160) gives 340.
    double reach = width;
    for (const QPointF &corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
        reach = std::max(reach, std::hypot(corner.x(), corner.y()));
    const double a = angle * std::numbers::pi / 180.0;
    const QPointF dir(std::cos(a), std::sin(a));
    const QPointF normal(-dir.y(), dir.x());
    // The only value taken from the caller's generator. Offset, wobble and widths all follow from
    // it, so the clip's size does not alter what later effects receive.
    const std::uint64_t seed = rng.next();
    const double offset = Rng(seed).range(0, spacing);
    std::vector<QPainterPath> lines;
    std::vector<double> widths;
    // With a reach of 340 and a spacing of 67.2, k runs from -6 to 6, which makes 13 stripes. The
    // spacing must be above zero.
    const int first = static_cast<int>(std::floor(-reach / spacing));
    const int last = static_cast<int>(std::ceil(reach / spacing));
    for (int k = first; k <= last; ++k) {
        // Each stripe has its own generator keyed by its number, so stripe 2 gets the same wobble
        // whether the loop starts at -6 or at -3. Adding 1000 keeps the key positive for negative
        // k.
        Rng line(seed + static_cast<std::uint64_t>(k + 1000) * 7919);
        const double d = offset + k * spacing;
        QVector<QPointF> pts;
        for (int i = 0; i <= 6; ++i) {
            const double t = -reach + 2 * reach * i / 6.0;
            pts.append(normal * (d + line.jitter(width * 0.1)) + dir * t);
        }
        lines.push_back(smoothOpen(pts));
        widths.push_back(width * line.range(0.85, 1.1));
    }
    // A caramelised halo, then the charred core with soft edges.
    softLayer(p, b, clip, width * 0.06, QPainter::CompositionMode_SourceOver, [&](QPainter &lp) {
        // Widest and faintest first, since each stroke covers the middle of the one before. A
        // width of 20 gives strokes of 27, 20 and 9 units.
        for (size_t i = 0; i < lines.size(); ++i) {
            lp.strokePath(lines[i], QPen(withAlpha(QColor(0x6A, 0x2E, 0x0E), 0.22 * strength), widths[i] * 1.35,
                                         Qt::SolidLine, Qt::RoundCap));
            lp.strokePath(lines[i], QPen(withAlpha(QColor(0x2A, 0x10, 0x06), 0.85 * strength), widths[i],
                                         Qt::SolidLine, Qt::RoundCap));
            lp.strokePath(lines[i], QPen(withAlpha(QColor(0x14, 0x08, 0x04), 0.7 * strength), widths[i] * 0.45,
                                         Qt::SolidLine, Qt::RoundCap));
        }
    });
}

// Paints opaque pixels, so it serves as the base coat and has to come before marks, shading and
// highlights. The ramp needs at least two colours, because each pixel blends two neighbouring
// entries.
void mottled(QPainter &p, const QPainterPath &path, const std::vector<QColor> &ramp, double feature, Rng &rng,
             double contrast)
{
    const QRectF b = path.boundingRect();
    const QTransform t = p.transform();
    const double scale = std::clamp(std::sqrt(std::abs(t.determinant())), 0.3, 3.0);
    const int w = std::max(1, static_cast<int>(b.width() * scale / 2));
    const int h = std::max(1, static_cast<int>(b.height() * scale / 2));
    // Computed at half resolution: the pattern is soft and the smooth scaling hides it.
    QImage texture(w, h, QImage::Format_ARGB32_Premultiplied);
    const PeriodicNoise noise(rng.next(), 256);
    const double unitsPerPixel = 2.0 / scale;
    const double ox = rng.range(0, 100);
    const double oy = rng.range(0, 100);
    const int last = static_cast<int>(ramp.size()) - 1;
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(texture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Dividing by the feature size makes one unit of noise span that many local units,
            // independent of the painter's scale.
            const double u = ox + x * unitsPerPixel / feature;
            const double v = oy + y * unitsPerPixel / feature;
            double n = noise.fractal(u, v, 3);
            // Stretches the noise away from its middle: 0.7 becomes 0.86 at contrast 1 and about
            // 0.70 at 0.55. The clamp keeps the ramp index in range.
            n = std::clamp(0.5 + (n - 0.5) * 1.8 * contrast, 0.0, 1.0);
            const double pos = n * last;
            // With five colours, 0.6 gives position 2.4, which is 40% of the way from entry 2 to
            // entry 3. At exactly 1 the cap selects the last pair with a fraction of 1, so entry i
            // + 1 still exists.
            const int i = std::min(last - 1, static_cast<int>(pos));
            const double f = pos - i;
            const QColor &c0 = ramp[static_cast<size_t>(i)];
            const QColor &c1 = ramp[static_cast<size_t>(i + 1)];
            line[x] = qRgb(static_cast<int>(c0.red() + (c1.red() - c0.red()) * f),
                           static_cast<int>(c0.green() + (c1.green() - c0.green()) * f),
                           static_cast<int>(c0.blue() + (c1.blue() - c0.blue()) * f));
        }
    }
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    p.drawImage(b, texture);
    p.restore();
}

// Dots are spread over the bounding box and the clip hides those outside, so fewer than the count
// may show. In return, the number of random values used does not depend on the shape.
void speckle(QPainter &p, const QPainterPath &clip, Rng &rng, int count, double minRadius,
             double maxRadius, const QColor &color, double minAlpha, double maxAlpha)
{
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    const QRectF b = clip.boundingRect();
    for (int i = 0; i < count; ++i) {
        const QPointF pt(rng.range(b.left(), b.right()), rng.range(b.top(), b.bottom()));
        const double r = rng.range(minRadius, maxRadius);
        p.setBrush(withAlpha(color, rng.range(minAlpha, maxAlpha)));
        p.drawEllipse(pt, r, r * rng.range(0.6, 1.0));
    }
    p.restore();
}

void seasoning(QPainter &p, const QPainterPath &clip, Rng &rng, double density, bool herbs)
{
    const double area = clip.boundingRect().width() * clip.boundingRect().height();
    // The count follows the bounding box, but flakes land inside the path, so narrow shapes get a
    // denser coat. A box of 420 by 290 at density 1 gives 135 pepper flakes, 45 of salt and, with
    // herbs, 33 of each green.
    const int pepper = static_cast<int>(area / 900 * density);
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    auto scatter = [&](int count, double minR, double maxR, const QColor &color, double minAlpha, double maxAlpha,
                       double turn, const std::function<void(double)> &shape) {
        for (int i = 0; i < count; ++i) {
            const QPointF pt = pointInside(clip, rng);
            const double r = rng.range(minR, maxR);
            p.setBrush(withAlpha(color, rng.range(minAlpha, maxAlpha)));
            p.save();
            p.translate(pt);
            p.rotate(rng.range(0, turn));
            shape(r);
            p.restore();
        }
    };
    // Cracked pepper, then flaky salt.
    scatter(pepper, 0.8, 2.2, QColor(0x14, 0x0E, 0x0B), 0.6, 0.95, 180, [&](double r) {
        p.drawPolygon(QPolygonF({QPointF(-r, -r * 0.6), QPointF(r, -r * 0.8), QPointF(r * 0.7, r), QPointF(-r * 0.8, r * 0.7)}));
    });
    scatter(pepper / 3, 1.0, 2.6, QColor(0xFF, 0xFB, 0xF2), 0.55, 0.9, 90, [&](double r) {
        p.drawRect(QRectF(-r, -r * 0.8, 2 * r, 1.6 * r));
    });
    if (herbs) {
        scatter(pepper / 4, 1.5, 3.2, palette::herb, 0.7, 0.95, 180, [&](double r) {
            p.drawEllipse(QPointF(0, 0), r, r * 0.5);
        });
        scatter(pepper / 4, 1.5, 3.2, palette::herbDark, 0.7, 0.95, 180, [&](double r) {
            p.drawEllipse(QPointF(0, 0), r, r * 0.5);
        });
    }
    p.restore();
}

void gloss(QPainter &p, const QPainterPath &clip, Rng &rng, double strength, int streaks)
{
    const QRectF b = clip.boundingRect();
    const double unit = std::min(b.width(), b.height());
    // A broad soft sheen on the lit side...
    QRadialGradient sheen(QPointF(b.left() + b.width() * 0.32, b.top() + b.height() * 0.28), unit * 0.55);
    sheen.setColorAt(0, withAlpha(QColor(0xFF, 0xF0, 0xDC), 0.22 * strength));
    sheen.setColorAt(1, withAlpha(QColor(0xFF, 0xF0, 0xDC), 0.0));
    p.save();
    // Screen blending can only lighten, so the sheen does not veil bright areas with a darker
    // tint.
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.fillPath(clip, sheen);
    p.restore();
    // ...and small glints of juice or glaze, most of them towards the light.
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    const int glints = streaks * 2;
    for (int i = 0; i < glints; ++i) {
        // The power pulls points towards the left and top: a random 0.5 lands at about 0.38 of the
        // side. Points outside the path are dropped, not redrawn, so the number of glints is an
        // upper limit.
        const QPointF at(b.left() + b.width() * std::pow(rng.uniform(), 1.4), b.top() + b.height() * std::pow(rng.uniform(), 1.4));
        if (!clip.contains(at))
            continue;
        const double r = unit * rng.range(0.004, 0.012);
        p.setBrush(withAlpha(QColor(0xFF, 0xF8, 0xEE), rng.range(0.3, 0.7) * strength));
        p.save();
        p.translate(at);
        p.rotate(rng.range(-40, -10));
        p.drawEllipse(QPointF(0, 0), r * 1.8, r);
        p.restore();
    }
    p.restore();
}

// The wall includes the shape itself, so call this before painting the top face, or the wall will
// cover it.
void extrude(QPainter &p, const QPainterPath &path, double depth, const QColor &top, const QColor &bottom)
{
    // The wall hangs straight down on screen whatever the item's rotation.
    const QTransform inverse = p.transform().inverted();
    // Subtracting the mapped origin removes the translation and leaves a pure direction. Under a
    // rotation of 90 degrees, down on screen becomes local +x.
    const QPointF down = inverse.map(QPointF(0, depth)) - inverse.map(QPointF(0, 0));
    QPainterPath wall = path;
    // The wall is a union of closely spaced copies, which keeps its sides smooth. A depth of 18
    // gives 7 copies about 2.6 apart.
    const int steps = std::max(2, static_cast<int>(depth / 2.5));
    for (int i = 1; i <= steps; ++i)
        wall = wall.united(path.translated(down * (static_cast<double>(i) / steps)));
    const QRectF b = path.boundingRect();
    // Lit from above: the wall darkens towards the surface it stands on.
    const QPointF from = inverse.map(p.transform().map(b.center()) + QPointF(0, -b.height() * 0.1));
    const QPointF to = inverse.map(p.transform().map(b.center()) + QPointF(0, b.height() * 0.5 + depth));
    p.fillPath(wall, linearBrush(from, to, top, bottom));
}

void edgeShade(QPainter &p, const QPainterPath &path, const QColor &color, double width)
{
    // A wide stroke along the outline, blurred and kept inside the shape.
    const QRectF b = path.boundingRect().adjusted(-width, -width, width, width);
    softLayer(p, b, path, width * 0.45, QPainter::CompositionMode_SourceOver, [&](QPainter &lp) {
        // The pen is centred on the outline and the clip removes its outer half, so a width of 16
        // puts 12.8 units of colour inside before blurring.
        lp.strokePath(path, QPen(withAlpha(color, color.alphaF() * 0.55), width * 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    });
}

void softShade(QPainter &p, const QPainterPath &line, const QColor &color, double width, double alpha)
{
    // The margin leaves room for half the pen and for the blur to fade out. Without it, the soft
    // stroke would end in a straight edge.
    const QRectF b = line.boundingRect().adjusted(-width * 2, -width * 2, width * 2, width * 2);
    softLayer(p, b, QPainterPath(), width * 0.5, QPainter::CompositionMode_SourceOver, [&](QPainter &lp) {
        lp.strokePath(line, QPen(withAlpha(color, alpha), width, Qt::SolidLine, Qt::RoundCap));
    });
}

void topLight(QPainter &p, const QPainterPath &path, double strength)
{
    // Uses the longer side for its radius and normal blending, which gives a wider and flatter
    // light than the sheen in gloss.
    const QRectF b = path.boundingRect();
    QRadialGradient g(QPointF(b.left() + b.width() * 0.35, b.top() + b.height() * 0.3),
                      std::max(b.width(), b.height()) * 0.6);
    g.setColorAt(0, withAlpha(QColor(0xFF, 0xF0, 0xD8), 0.35 * strength));
    g.setColorAt(1, withAlpha(QColor(0xFF, 0xF0, 0xD8), 0.0));
    p.fillPath(path, g);
}

} // namespace art
