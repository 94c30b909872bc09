/*
 * Paints the backdrop under the food and the light over the finished picture, partly pixel by
 * pixel into a QImage and partly with paths and gradients. drawSurface picks a backdrop, paints it
 * and hands back the rectangle meant for the food; the board, slate and parchment variants begin
 * with a full layer of planks and lay their own shape on top. finishLighting belongs last, since
 * its translucent gradients tint whatever is already there. Random values come from an Rng passed
 * by reference, so adding, removing or moving a draw changes what later ones give, even in an
 * unrelated part of the picture.
 */
#include "surfaces.h"

#include "food_kit.h"
#include "food.h"
#include "palette.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace art {

// Computes each pixel as the base colour times a brightness l, then draws the image at the
// painter's current origin. A caller that wants the planks elsewhere translates first, as
// cuttingBoard does.
void drawPlanks(QPainter &p, const QSize &size, Rng &rng, const QColor &base, bool vertical)
{
    const int w = size.width();
    const int h = size.height();
    QImage wood(w, h, QImage::Format_RGB32);
    const PeriodicNoise grain(rng.next(), 64);
    const PeriodicNoise warp(rng.next(), 16);
    const double plank = rng.range(170, 240);
    std::vector<double> plankTone;
    // Twelve tones serve any number of planks because the lookup wraps: plank 12 reuses the tone
    // of plank 0.
    for (int i = 0; i < 12; ++i)
        plankTone.push_back(rng.range(0.86, 1.1));
    // Shifts the seams so that the picture's edge cuts the first plank at a random width.
    const double offset = rng.range(0, plank);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(wood.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // u runs along the grain, v across it.
            const double u = vertical ? y : x;
            const double v = vertical ? x : y;
            // With plank 200 and offset 50, v = 160 gives 210: index 1, 10 px into the second
            // plank. The sum is not negative, so the cast rounds down.
            const int index = static_cast<int>((v + offset) / plank);
            const double inPlank = std::fmod(v + offset, plank);
            const double tone = plankTone[static_cast<size_t>(index) % plankTone.size()];
            const double bend = warp.at(u / 180.0 + index * 3.1, v / 90.0) * 6.0;
            // The index term moves each plank to another part of the noise, so the grain breaks at
            // a seam instead of running on. The large divisor along u and the small one across v
            // stretch the noise into long fibres, and bend makes them waver.
            const double rings = grain.at(u / 260.0 + index * 7.3, (v + bend * 10) / 7.0);
            const double fine = grain.at(u / 40.0, v / 2.2 + index * 5.0);
            double l = tone * (0.9 + rings * 0.16 + fine * 0.06);
            // Darker seam between planks.
            const double edge = std::min(inPlank, plank - inPlank);
            // Brightness drops to 45% on the seam itself and recovers with distance: 0.81 at 2 px,
            // 0.97 at 5 px, unchanged from 8 px.
            if (edge < 3.0)
                l *= 0.45 + 0.18 * edge;
            else if (edge < 8)
                l *= 0.92 + 0.01 * edge;
            // qRgb keeps only the low eight bits of a channel, so without the clamp a value pushed
            // past 255 by l would wrap round to a dark one.
            line[x] = qRgb(std::clamp(static_cast<int>(base.red() * l), 0, 255),
                           std::clamp(static_cast<int>(base.green() * l), 0, 255),
                           std::clamp(static_cast<int>(base.blue() * l), 0, 255));
        }
    }
    p.drawImage(0, 0, wood);
}

namespace {

// Builds the outline first, because the shadow, the clip for the stone texture and the edge
// shading all follow that one path.
void slate(QPainter &p, const QRectF &area, Rng &rng)
{
    QVector<QPointF> pts;
    // A slab with slightly chipped edges.
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        QPointF pt;
        // t runs clockwise round the rectangle, a quarter per side with ten points each: i = 5
        // gives t = 0.125, the middle of the top edge, and i = 10 gives t = 0.25, the top right
        // corner.
        if (t < 0.25)
            pt = QPointF(area.left() + area.width() * t * 4, area.top());
        else if (t < 0.5)
            pt = QPointF(area.right(), area.top() + area.height() * (t - 0.25) * 4);
        else if (t < 0.75)
            pt = QPointF(area.right() - area.width() * (t - 0.5) * 4, area.bottom());
        else
            pt = QPointF(area.left(), area.bottom() - area.height() * (t - 0.75) * 4);
        pts.append(pt + QPointF(rng.jitter(3), rng.jitter(3)));
    }
    QPainterPath slab;
    slab.addPolygon(QPolygonF(pts));
    slab.closeSubpath();
    dropShadow(p, slab, QPointF(10, 14), 18, withAlpha(Qt::black, 0.55));
    const QSize size = area.size().toSize();
    QImage stone(size, QImage::Format_RGB32);
    const PeriodicNoise noise(rng.next(), 32);
    const QColor base(0x3C, 0x40, 0x46);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(stone.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Dividing x by 220 but y by only 40 stretches the noise sideways into flat layers,
            // while speck varies within a few pixels.
            const double layer = noise.fractal(x / 220.0, y / 40.0, 3);
            const double speck = noise.at(x / 3.0, y / 3.0);
            const double l = 0.82 + layer * 0.32 + speck * 0.05;
            line[x] = qRgb(std::clamp(static_cast<int>(base.red() * l), 0, 255),
                           std::clamp(static_cast<int>(base.green() * l), 0, 255),
                           std::clamp(static_cast<int>(base.blue() * l * 1.02), 0, 255));
        }
    }
    p.save();
    // The texture is a plain rectangle; the clip gives it the chipped outline, and the restore
    // lifts the clip before the edge is shaded.
    p.setClipPath(slab);
    p.drawImage(area.topLeft(), stone);
    p.restore();
    edgeShade(p, slab, QColor(0x9A, 0xA0, 0xA8), 6);
}

void cuttingBoard(QPainter &p, const QRectF &area, Rng &rng)
{
    const QPainterPath board = roundedRect(area, 36);
    dropShadow(p, board, QPointF(12, 16), 20, withAlpha(Qt::black, 0.5));
    p.save();
    // The clip is set before the translate, so it stays on the board while drawPlanks, which
    // paints from (0, 0), starts at the board's corner.
    p.setClipPath(board);
    p.translate(area.topLeft());
    drawPlanks(p, area.size().toSize(), rng, QColor(0xD2, 0x9A, 0x5E), false);
    p.restore();
    // A single board: hide the plank seams with an even wash.
    p.fillPath(board, withAlpha(QColor(0xC8, 0x8E, 0x52), 0.25));
    edgeShade(p, board, QColor(0x5A, 0x34, 0x18), 14);
    // Inset by 3 px with the corner radius cut by the same 3, from 36 to 33, so the highlight
    // keeps an even distance from the rim in the corners.
    p.strokePath(roundedRect(area.adjusted(3, 3, -3, -3), 33), QPen(withAlpha(QColor(0xF2, 0xCE, 0x98), 0.35), 3));
    // A juice groove near the rim.
    p.strokePath(roundedRect(area.adjusted(26, 26, -26, -26), 22), QPen(withAlpha(QColor(0x6A, 0x3E, 0x1C), 0.35), 5));
}

// Works from the deepest layer up: glow, coals, a dimming veil, then the bars. The veil has to
// come between the last two, or it would darken the iron as well.
void grate(QPainter &p, const QSize &size, Rng &rng)
{
    const double w = size.width();
    const double h = size.height();
    p.fillRect(QRectF(0, 0, w, h), QColor(0x16, 0x10, 0x0E));
    // Embers glowing below.
    for (int i = 0; i < 14; ++i) {
        const QPointF c(rng.range(0, w), rng.range(0, h));
        const double r = rng.range(120, 320);
        // Each glow fades to transparent, so overlapping ones build up. Every third one, starting
        // with i = 0, takes the lighter orange: five of the fourteen.
        p.fillRect(QRectF(0, 0, w, h), radialBrush(c, r, withAlpha(i % 3 ? QColor(0xE8, 0x4A, 0x0E) : QColor(0xFF, 0x9A, 0x2A), rng.range(0.25, 0.55)),
                                                     withAlpha(QColor(0x6A, 0x10, 0x04), 0.0)));
    }
    for (int i = 0; i < 34; ++i) {
        p.save();
        // Position and turn are set on the painter, and the restore keeps them from adding up from
        // one coal to the next.
        p.translate(rng.range(0, w), rng.range(0, h));
        p.rotate(rng.range(0, 360));
        charcoal(p, rng, rng.range(60, 120), rng.range(0.3, 1.0));
        p.restore();
    }
    // The coals sit deep below the grate: dim them.
    p.fillRect(QRectF(0, 0, w, h), withAlpha(QColor(0x10, 0x06, 0x02), 0.35));
    // Heavy cast-iron bars.
    const bool diagonal = rng.chance(0.5);
    // The angle is drawn only for slanted bars, so the two cases use up different numbers of
    // random values before the spacing is drawn.
    const double angle = diagonal ? rng.range(-18, -8) : 0;
    const double spacing = rng.range(64, 78);
    // At a spacing of 70 px a bar is 29.4 px thick and leaves a gap of 40.6 px for the embers.
    const double bar = spacing * 0.42;
    p.save();
    p.translate(w / 2, h / 2);
    p.rotate(angle);
    // The painter turns about the centre, so half the diagonal plus one step covers the corners at
    // any angle: 1200 by 900 with spacing 70 gives 750 + 70 = 820.
    const double reach = std::hypot(w, h) / 2 + spacing;
    for (double y = -reach; y < reach; y += spacing) {
        const QRectF r(-reach, y - bar / 2, 2 * reach, bar);
        // The gap between bars is at least 37 px, so this 10 px drop falls on the embers and not
        // on the next bar.
        p.fillRect(r.translated(6, 10), withAlpha(Qt::black, 0.45));
        QLinearGradient g(0, r.top(), 0, r.bottom());
        g.setColorAt(0, QColor(0x5A, 0x54, 0x50));
        g.setColorAt(0.3, QColor(0x8A, 0x84, 0x7E));
        g.setColorAt(0.55, QColor(0x3A, 0x34, 0x32));
        g.setColorAt(1, QColor(0x1E, 0x1A, 0x18));
        p.fillRect(r, g);
        // Ember light catching the underside.
        p.fillRect(QRectF(r.left(), r.bottom() - 3, r.width(), 3), withAlpha(QColor(0xFF, 0x7A, 0x2A), 0.35));
    }
    p.restore();
}

void parchment(QPainter &p, const QSize &size, Rng &rng)
{
    drawPlanks(p, size, rng, QColor(0x6A, 0x44, 0x2A), rng.chance(0.5));
    const double w = size.width();
    const double h = size.height();
    p.save();
    // With the origin at the centre, the sheet, its creases and its spots share one tilt, while
    // the planks already painted stay straight.
    p.translate(w / 2, h / 2);
    p.rotate(rng.range(-5, 5));
    const QRectF sheet(-w * 0.44, -h * 0.46, w * 0.88, h * 0.92);
    QVector<QPointF> pts;
    // The four loops walk the outline clockwise, each leaving out corners already added: 9 + 6 + 8
    // + 5 = 28 points. The jitter moves a point across its edge, not along it, so the sides
    // ripple.
    for (int i = 0; i <= 8; ++i) pts.append(QPointF(sheet.left() + sheet.width() * i / 8, sheet.top() + rng.jitter(4)));
    for (int i = 1; i <= 6; ++i) pts.append(QPointF(sheet.right() + rng.jitter(4), sheet.top() + sheet.height() * i / 6));
    for (int i = 7; i >= 0; --i) pts.append(QPointF(sheet.left() + sheet.width() * i / 8, sheet.bottom() + rng.jitter(4)));
    for (int i = 5; i >= 1; --i) pts.append(QPointF(sheet.left() + rng.jitter(4), sheet.top() + sheet.height() * i / 6));
    QPainterPath paper;
    paper.addPolygon(QPolygonF(pts));
    paper.closeSubpath();
    dropShadow(p, paper, QPointF(8, 12), 14, withAlpha(Qt::black, 0.45));
    p.fillPath(paper, radialBrush(QPointF(-w * 0.1, -h * 0.15), w * 0.7, QColor(0xF6, 0xEA, 0xD0), QColor(0xE2, 0xCC, 0xA4)));
    // Creases and a few grease spots.
    p.save();
    p.setClipPath(paper);
    for (int i = 0; i < 16; ++i) {
        QPainterPath crease;
        const QPointF a(rng.range(sheet.left(), sheet.right()), rng.range(sheet.top(), sheet.bottom()));
        crease.moveTo(a);
        crease.lineTo(a + QPointF(rng.jitter(260), rng.jitter(200)));
        // A pale line with a brown copy 1.5 px down and to the right reads as a fold. Its end may
        // lie outside the sheet, where the clip cuts it off.
        p.strokePath(crease, QPen(withAlpha(Qt::white, 0.35), 2));
        p.strokePath(crease.translated(1.5, 1.5), QPen(withAlpha(QColor(0x9A, 0x7A, 0x4A), 0.25), 1.5));
    }
    for (int i = 0; i < 5; ++i) {
        const QPointF c(rng.range(sheet.left(), sheet.right()), rng.range(sheet.top(), sheet.bottom()));
        p.fillPath(blob(c, rng.range(30, 70), rng.range(20, 50), rng, 0.3), withAlpha(QColor(0xC8, 0x9A, 0x4A), 0.18));
    }
    // The first restore drops the clip, the second the shift and tilt.
    p.restore();
    p.restore();
}

} // namespace

void drawSkillet(QPainter &p, Rng &rng, double radius)
{
    // Starts at 0.9 of the radius, inside the pan, and ends at 1.65. The pan is filled later and
    // covers the joint.
    const QPainterPath handle = roundedRect(QRectF(radius * 0.9, -radius * 0.1, radius * 0.75, radius * 0.2), radius * 0.08);
    const QPainterPath pan = ellipse(QPointF(0, 0), radius, radius);
    // One shadow for the united shape avoids a darker patch where pan and handle overlap.
    dropShadow(p, pan.united(handle), QPointF(12, 16), 18, withAlpha(Qt::black, 0.55));
    p.fillPath(handle, linearBrush(QPointF(0, -radius * 0.1), QPointF(0, radius * 0.1), QColor(0x4A, 0x46, 0x44), QColor(0x18, 0x16, 0x16)));
    p.fillPath(pan, radialBrush(QPointF(-radius * 0.4, -radius * 0.4), radius * 1.5, QColor(0x5A, 0x56, 0x54), QColor(0x16, 0x14, 0x14)));
    const QPainterPath inner = ellipse(QPointF(0, 0), radius * 0.9, radius * 0.9);
    // Centred towards the lower right, opposite to the rim's gradient, which makes the inside look
    // sunken.
    p.fillPath(inner, radialBrush(QPointF(radius * 0.2, radius * 0.2), radius, QColor(0x2E, 0x2A, 0x28), QColor(0x12, 0x10, 0x10)));
    speckle(p, inner, rng, 160, 1, 3, QColor(0x6A, 0x64, 0x60), 0.1, 0.3);
    p.strokePath(ellipse(QPointF(0, 0), radius * 0.95, radius * 0.95), QPen(withAlpha(QColor(0xB0, 0xA8, 0xA0), 0.25), 3));
}

// The returned rectangle uses the coordinates of `size` and is upright even for the tilted
// parchment. Where rng.chance picks the grain direction, it is evaluated before drawPlanks makes
// its own draws.
QRectF drawSurface(QPainter &p, Surface surface, const QSize &size, Rng &rng)
{
    const QRectF full(QPointF(0, 0), QSizeF(size));
    switch (surface) {
    case Surface::LightWood:
        drawPlanks(p, size, rng, QColor(0xC4, 0x8E, 0x58), rng.chance(0.4));
        return full.adjusted(40, 30, -40, -30);
    case Surface::DarkWood:
        drawPlanks(p, size, rng, QColor(0x6E, 0x46, 0x2C), rng.chance(0.4));
        return full.adjusted(40, 30, -40, -30);
    case Surface::CuttingBoard: {
        drawPlanks(p, size, rng, QColor(0x5A, 0x3A, 0x26), rng.chance(0.5));
        const QRectF area = full.adjusted(size.width() * 0.08, size.height() * 0.08, -size.width() * 0.08, -size.height() * 0.08);
        cuttingBoard(p, area, rng);
        // For 1000 by 800 the board spans x 80 to 920 and the food area 110 to 890. The 30 px
        // inset clears the juice groove, a 5 px stroke centred 26 px from the rim.
        return area.adjusted(30, 30, -30, -30);
    }
    case Surface::Slate: {
        drawPlanks(p, size, rng, QColor(0x5E, 0x3E, 0x28), rng.chance(0.5));
        const QRectF area = full.adjusted(size.width() * 0.06, size.height() * 0.07, -size.width() * 0.06, -size.height() * 0.07);
        slate(p, area, rng);
        return area.adjusted(20, 20, -20, -20);
    }
    case Surface::Grate:
        grate(p, size, rng);
        return full.adjusted(40, 30, -40, -30);
    case Surface::Parchment:
        parchment(p, size, rng);
        // Slightly smaller than the sheet, which takes 88% of the width and 92% of the height
        // against 84% of both here.
        return full.adjusted(size.width() * 0.08, size.height() * 0.08, -size.width() * 0.08, -size.height() * 0.08);
    }
    // Reached only by a value outside the enumerators, as every case returns.
    return full;
}

void finishLighting(QPainter &p, const QSize &size, double vignette)
{
    const QRectF full(QPointF(0, 0), QSizeF(size));
    QRadialGradient warm(QPointF(size.width() * 0.3, size.height() * 0.2), size.width() * 0.8);
    warm.setColorAt(0, withAlpha(QColor(0xFF, 0xD8, 0x9A), 0.12));
    warm.setColorAt(1, withAlpha(QColor(0xFF, 0xD8, 0x9A), 0.0));
    p.fillRect(full, warm);
    // The corners lie half a diagonal out, at 0.83 of this radius, so they do not get the full
    // vignette: with 0.5 their alpha is about 0.29. For 1200 by 900 the darkening starts 540 px
    // from the centre.
    QRadialGradient v(full.center(), std::hypot(size.width(), size.height()) * 0.6);
    v.setColorAt(0, withAlpha(Qt::black, 0.0));
    v.setColorAt(0.6, withAlpha(Qt::black, 0.0));
    v.setColorAt(1, withAlpha(QColor(0x1A, 0x0A, 0x04), vignette));
    p.fillRect(full, v);
}

} // namespace art
