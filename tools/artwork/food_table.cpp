/*
 * Paints the things that surround the food: bowls of sauce and spice, jars, charcoal, herbs,
 * citrus, chili, garlic and loose seasoning. Each painting function draws around the painter's
 * origin at the size it is given, so the caller moves and turns the painter first. Shapes are
 * built from back to front, with details clipped to an outline and shine or edge shading near the
 * end. Sauce presets feed sauceBowl, embers is made of many charcoal lumps, and the leaves and
 * round citrus cuts share helpers. Some functions leave their pen or brush set on the painter, so
 * callers should set their own before drawing.
 */
#include "food.h"

#include "food_kit.h"
#include "palette.h"

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace art {

namespace {
constexpr double kPi = std::numbers::pi;
}

// In these presets a fully transparent second colour means no flecks, because sauceBowl tests
// fleck.alpha() before scattering them. The final flag turns on the coarse light and dark bits.
SauceLook bbqSauce() { return {QColor(0x6E, 0x1E, 0x10), QColor(0, 0, 0, 0), false}; }
SauceLook chimichurri() { return {QColor(0x5E, 0x7A, 0x24), QColor(0xB8, 0x2A, 0x18), true}; }
SauceLook garlicDip() { return {QColor(0xF6, 0xF1, 0xE4), QColor(0x5E, 0x8C, 0x3A), false}; }
SauceLook mustardSauce() { return {QColor(0xD8, 0xA2, 0x1E), QColor(0x8A, 0x5A, 0x12), false}; }
SauceLook tomatoSalsa() { return {QColor(0xC8, 0x2E, 0x1A), QColor(0x5E, 0x8C, 0x3A), true}; }
SauceLook cherrySauce() { return {QColor(0x7A, 0x10, 0x22), QColor(0, 0, 0, 0), true}; }
SauceLook honeyGlaze() { return {QColor(0xE0, 0x9A, 0x1E), QColor(0, 0, 0, 0), false}; }
SauceLook guacamole() { return {QColor(0x8A, 0xA8, 0x3A), QColor(0xC8, 0x2E, 0x1A), true}; }
SauceLook oilMarinade() { return {QColor(0xC8, 0x8A, 0x1E), QColor(0x5E, 0x8C, 0x3A), true}; }

// Three nested discs make the bowl: rim at r, inner wall at 0.86 r and sauce at 0.74 r, so a size
// of 200 gives radii of 100, 86 and 74. Later layers cover the middle of earlier ones, so their
// order matters.
void sauceBowl(QPainter &p, Rng &rng, const SauceLook &look, double size)
{
    const double r = size / 2;
    // Ceramic bowl seen from above: rim, inner wall, then the sauce.
    p.fillPath(ellipse(QPointF(0, 0), r, r), radialBrush(QPointF(-r * 0.3, -r * 0.3), r * 1.4, shade(look.bowl, 1.04), shade(look.bowl, 0.8)));
    const QPainterPath wall = ellipse(QPointF(0, 0), r * 0.86, r * 0.86);
    // The rim is lit from the upper left, but the wall's highlight sits at the lower right. That
    // reversal makes the inside look hollow.
    p.fillPath(wall, radialBrush(QPointF(r * 0.15, r * 0.15), r * 0.9, shade(look.bowl, 0.96), shade(look.bowl, 0.72)));
    // The sauce is shifted slightly down and right, which leaves more wall showing at the upper
    // left. The shift is about 0.05 r, so the disc still fits inside the wall, at 0.79 r against
    // 0.86 r.
    const QPainterPath sauce = ellipse(QPointF(r * 0.03, r * 0.04), r * 0.74, r * 0.74);
    p.fillPath(sauce, radialBrush(QPointF(-r * 0.2, -r * 0.2), r * 0.9, shade(look.sauce, 1.15), shade(look.sauce, 0.8)));
    // A swirl left by the spoon.
    p.save();
    p.setClipPath(sauce);
    QPainterPath swirl;
    for (int i = 0; i < 60; ++i) {
        // Dividing by 59.0 avoids integer division and makes t run from exactly 0 to exactly 1
        // over the 60 points. The spiral makes 1.7 turns while its radius grows from 0.1 r to 0.6
        // r, or 10 to 60 for r = 100. The small random angle makes the line look hand-stirred.
        const double t = i / 59.0;
        const double a = t * 3.4 * kPi + rng.range(0, 0.1);
        const double rr = r * (0.1 + 0.5 * t);
        const QPointF pt(std::cos(a) * rr, std::sin(a) * rr);
        if (i == 0)
            swirl.moveTo(pt);
        else
            swirl.lineTo(pt);
    }
    p.strokePath(swirl, QPen(withAlpha(shade(look.sauce, 1.35), 0.4), r * 0.05, Qt::SolidLine, Qt::RoundCap));
    // The same swirl again, darker, thinner and moved down and right. Beside the light stroke it
    // reads as the shadow of a ridge.
    p.strokePath(swirl.translated(r * 0.025, r * 0.03), QPen(withAlpha(shade(look.sauce, 0.7), 0.35), r * 0.03, Qt::SolidLine, Qt::RoundCap));
    p.restore();
    if (look.chunky) {
        speckle(p, sauce, rng, 60, r * 0.02, r * 0.05, shade(look.sauce, 0.7), 0.4, 0.8);
        speckle(p, sauce, rng, 40, r * 0.02, r * 0.05, shade(look.sauce, 1.4), 0.4, 0.8);
    }
    if (look.fleck.alpha() > 0)
        speckle(p, sauce, rng, 45, r * 0.015, r * 0.035, look.fleck, 0.6, 0.95);
    // Gloss comes after bits and flecks so that they appear to lie under a wet surface.
    gloss(p, sauce, rng, 1.0, 3);
    edgeShade(p, ellipse(QPointF(0, 0), r, r), QColor(0x40, 0x30, 0x28), r * 0.05);
}

// grains chooses between whole spices, drawn as single shaded balls, and ground ones, drawn as a
// dense mix of dark and light specks. The bowl itself is white or brown with equal chance.
void spiceBowl(QPainter &p, Rng &rng, const QColor &spice, bool grains, double size)
{
    const double r = size / 2;
    const QColor bowl = rng.chance(0.5) ? QColor(0xF4, 0xEE, 0xE4) : QColor(0x9A, 0x6A, 0x44);
    p.fillPath(ellipse(QPointF(0, 0), r, r), radialBrush(QPointF(-r * 0.3, -r * 0.3), r * 1.4, shade(bowl, 1.05), shade(bowl, 0.75)));
    const QPainterPath heap = ellipse(QPointF(0, 0), r * 0.8, r * 0.8);
    p.fillPath(heap, radialBrush(QPointF(-r * 0.2, -r * 0.25), r * 0.9, shade(spice, 1.25), shade(spice, 0.7)));
    if (grains) {
        p.save();
        // A grain's centre lies in the heap but its body may reach over the edge, so the clip
        // trims it there.
        p.setClipPath(heap);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 140; ++i) {
            const QPointF c = pointInside(heap, rng);
            const double gr = rng.range(r * 0.035, r * 0.07);
            // Brush coordinates are the painter's, not the grain's, so the gradient has to be
            // rebuilt around each centre. Its offset to the upper left gives every grain the same
            // light direction as the heap.
            p.setBrush(radialBrush(c + QPointF(-gr * 0.3, -gr * 0.3), gr * 1.3, shade(spice, 1.5), shade(spice, 0.55)));
            p.drawEllipse(c, gr, gr);
        }
        p.restore();
    } else {
        speckle(p, heap, rng, 260, 0.6, 1.8, shade(spice, 0.6), 0.3, 0.7);
        speckle(p, heap, rng, 200, 0.6, 1.8, shade(spice, 1.4), 0.3, 0.7);
    }
    edgeShade(p, heap, QColor(0x30, 0x20, 0x18), r * 0.08);
}

// height covers the whole jar, lid included, from -h / 2 to h / 2. For height 200 the width is
// 110, the lid spans y = -100 to -60, the glass -64 to 100 and the spice -20 to 92. The lid
// overlaps the glass by 4 and is painted later, which hides the seam.
void spiceJar(QPainter &p, Rng &rng, const QColor &spice, double height)
{
    const double h = height;
    const double w = h * 0.55;
    // Glass jar in side view with a wooden lid.
    const QPainterPath glass = roundedRect(QRectF(-w / 2, -h * 0.32, w, h * 0.82), w * 0.14);
    p.fillPath(glass, withAlpha(QColor(0xE8, 0xF0, 0xEE), 0.5));
    // The inset of 5 on each side is a fixed amount that does not scale, so the jar must be more
    // than 10 wide, which means a height above roughly 18.
    const QPainterPath fill = roundedRect(QRectF(-w / 2 + 5, -h * 0.1, w - 10, h * 0.56), w * 0.1);
    p.fillPath(fill, linearBrush(QPointF(-w / 2, 0), QPointF(w / 2, 0), shade(spice, 1.2), shade(spice, 0.7)));
    speckle(p, fill, rng, 90, 0.8, 2, shade(spice, 0.55), 0.3, 0.7);
    p.strokePath(glass, QPen(withAlpha(QColor(0x8A, 0x9A, 0x98), 0.8), 2.5));
    QPainterPath shineLine;
    shineLine.moveTo(-w * 0.32, -h * 0.22);
    shineLine.lineTo(-w * 0.32, h * 0.36);
    p.strokePath(shineLine, QPen(withAlpha(Qt::white, 0.7), w * 0.06, Qt::SolidLine, Qt::RoundCap));
    const QPainterPath lid = roundedRect(QRectF(-w * 0.54, -h * 0.5, w * 1.08, h * 0.2), h * 0.04);
    p.fillPath(lid, linearBrush(QPointF(0, -h * 0.5), QPointF(0, -h * 0.3), QColor(0xC8, 0x8E, 0x56), QColor(0x7A, 0x4A, 0x22)));
    p.save();
    p.setClipPath(lid);
    // Wood grain: lines of uneven slope, drawn far wider than the lid and cut to shape by the
    // clip.
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(withAlpha(QColor(0x5A, 0x34, 0x18), 0.4), 1.5));
        const double y = -h * 0.48 + i * h * 0.04 + rng.jitter(2);
        p.drawLine(QPointF(-w, y), QPointF(w, y + rng.jitter(3)));
    }
    p.restore();
}

// glow sets the strength of the heat and is meant to lie between 0 and 1, as it scales opacity. At
// 0 or below the lump is cold and gets only a few ash specks. At 0.5 the rim has opacity 0.425 and
// the seams 0.3.
void charcoal(QPainter &p, Rng &rng, double size, double glow)
{
    // An angular lump of lumpwood charcoal.
    QVector<QPointF> pts;
    const int corners = 6 + rng.index(3);
    for (int i = 0; i < corners; ++i) {
        // Corners go round in order with uneven angles and radii. Even with 8 corners they are
        // about 0.785 radians apart, well above the 0.25 of jitter, so the outline keeps its order
        // and does not cross itself. The 0.8 below flattens the lump vertically.
        const double a = 2 * kPi * i / corners + rng.jitter(0.25);
        const double r = size / 2 * rng.range(0.7, 1.0);
        pts.append(QPointF(std::cos(a) * r, std::sin(a) * r * 0.8));
    }
    QPainterPath lump;
    lump.addPolygon(QPolygonF(pts));
    // addPolygon leaves the outline open, so it is closed here to make the edge complete when it
    // is stroked.
    lump.closeSubpath();
    p.fillPath(lump, radialBrush(QPointF(-size * 0.15, -size * 0.15), size * 0.7, QColor(0x3E, 0x36, 0x32), QColor(0x12, 0x0E, 0x0C)));
    // Facets and grain.
    p.save();
    p.setClipPath(lump);
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(withAlpha(QColor(0x5A, 0x52, 0x4C), 0.3), 1.0));
        const double y = rng.jitter(size * 0.35);
        p.drawLine(QPointF(-size / 2, y), QPointF(size / 2, y + rng.jitter(size * 0.1)));
    }
    p.restore();
    if (glow > 0) {
        // Hot from within: an orange rim and a few glowing seams, ash on top.
        edgeShade(p, lump, withAlpha(QColor(0xF0, 0x50, 0x0C), 0.85 * glow), size * 0.05);
        p.save();
        p.setClipPath(lump);
        for (int i = 0; i < 2; ++i) {
            const double y = rng.jitter(size * 0.3);
            QPainterPath seam;
            seam.moveTo(-size / 2, y);
            seam.lineTo(size / 2, y + rng.jitter(size * 0.2));
            p.strokePath(seam, QPen(withAlpha(QColor(0xFF, 0x7A, 0x20), 0.6 * glow), size * 0.018));
        }
        p.restore();
        // Ash is added after the rim and seams so that it lies on top of the glow. Its opacity
        // does not depend on glow.
        speckle(p, lump, rng, 14, size * 0.015, size * 0.04, QColor(0xB8, 0xB0, 0xA8), 0.25, 0.5);
    } else {
        speckle(p, lump, rng, 10, size * 0.015, size * 0.04, QColor(0x9A, 0x92, 0x8A), 0.25, 0.45);
    }
}

// Paints the glow first, then scatters lumps over it so that the light shows through the gaps.
// Lumps are placed by their centres and can stick out past the rectangle, so a caller wanting a
// sharp border must clip.
void embers(QPainter &p, Rng &rng, double width, double height)
{
    // A bed of charcoal with a hot glow between the lumps.
    p.fillRect(QRectF(-width / 2, -height / 2, width, height),
               radialBrush(QPointF(0, 0), std::max(width, height) * 0.6, withAlpha(QColor(0xFF, 0x6A, 0x10), 0.85), withAlpha(QColor(0x6A, 0x10, 0x04), 0.0)));
    // One lump per 1900 square units, rounded down. A bed of 600 by 400 gets 126; one smaller than
    // 1900 square units gets only the glow.
    const int lumps = static_cast<int>(width * height / 1900);
    for (int i = 0; i < lumps; ++i) {
        p.save();
        p.translate(rng.jitter(width / 2), rng.jitter(height / 2));
        p.rotate(rng.range(0, 360));
        // The glow is at least 0.2, so every lump in the bed takes the hot branch of charcoal,
        // some barely warm and some bright.
        charcoal(p, rng, rng.range(70, 120), rng.range(0.2, 1.0));
        p.restore();
    }
}

// ---- garnish ----

void rosemary(QPainter &p, Rng &rng, double length)
{
    QPainterPath stem;
    stem.moveTo(-length / 2, 0);
    stem.quadTo(0, rng.jitter(length * 0.08), length / 2, rng.jitter(length * 0.04));
    p.strokePath(stem, QPen(QColor(0x6A, 0x5A, 0x36), 3.2, Qt::SolidLine, Qt::RoundCap));
    // One needle for each 5 units of stem, so the density stays the same at any length. Below 5
    // units the count is 0, the loop is skipped and the division by needles does not happen.
    const int needles = static_cast<int>(length / 5);
    for (int i = 0; i < needles; ++i) {
        const double t = static_cast<double>(i) / needles;
        // pointAtPercent needs a value from 0 to 1. The needles start slightly in from the cut
        // end, and the cap of 0.98 holds the last ones just short of the tip on long sprigs.
        const QPointF base = stem.pointAtPercent(std::min(0.98, 0.04 + t * 0.96));
        const double side = (i % 2) ? 1 : -1;
        // Needles alternate between the two sides and lean towards the tip at the right. The angle
        // is measured from the x axis and not from the stem, which works because the stem bends
        // only a little.
        const double a = (side * rng.range(35, 65) + rng.jitter(8)) * kPi / 180;
        // Needles shrink towards the tip, down to about 65 percent: 16 to 24 long at the base,
        // roughly 10 to 16 at the end.
        const double len = rng.range(16, 24) * (1 - 0.35 * t);
        QPainterPath needle;
        needle.moveTo(base);
        const QPointF tip = base + QPointF(std::cos(a) * len, std::sin(a) * len);
        needle.lineTo(tip);
        p.strokePath(needle, QPen(rng.chance(0.5) ? QColor(0x4A, 0x6E, 0x3E) : QColor(0x3A, 0x5A, 0x34), 4.2, Qt::SolidLine, Qt::RoundCap));
        p.strokePath(needle, QPen(withAlpha(QColor(0xA8, 0xC0, 0x98), 0.6), 1.1, Qt::SolidLine, Qt::RoundCap));
    }
}

void thyme(QPainter &p, Rng &rng, double length)
{
    QPainterPath stem;
    stem.moveTo(-length / 2, 0);
    stem.quadTo(0, rng.jitter(length * 0.12), length / 2, rng.jitter(length * 0.1));
    p.strokePath(stem, QPen(QColor(0x7A, 0x5A, 0x3A), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 18; ++i) {
        const QPointF base = stem.pointAtPercent(0.1 + 0.9 * i / 18.0);
        // Leaves grow in pairs, one on each side of every node, with separate random angles.
        for (const int side : {-1, 1}) {
            p.save();
            p.translate(base);
            p.rotate(side * rng.range(40, 70));
            p.setBrush(rng.chance(0.5) ? QColor(0x6A, 0x8A, 0x4A) : QColor(0x56, 0x74, 0x3A));
            // The centre is 5 away from the node and the long radius is also 5, so one end of the
            // leaf touches the stem and the other lies 10 away.
            p.drawEllipse(QPointF(0, side * 5), 3.2, 5);
            p.restore();
        }
    }
}

namespace {

// A pointed leaf along the x axis with its tips at -size / 2 and size / 2. width is a fraction of
// size that places the curve's control points, so the leaf itself is narrower: size 100 with width
// 0.34 gives about 24 on each side of the midrib. The slight jitter near the stem end makes the
// halves differ.
QPainterPath leafShape(double size, double width, Rng &rng)
{
    QPainterPath leaf;
    leaf.moveTo(-size / 2, 0);
    leaf.cubicTo(-size * 0.2, -size * width + rng.jitter(2), size * 0.2, -size * width * 0.9, size / 2, 0);
    leaf.cubicTo(size * 0.2, size * width * 0.9, -size * 0.2, size * width + rng.jitter(2), -size / 2, 0);
    leaf.closeSubpath();
    return leaf;
}

// Expects a leaf centred on the origin along the x axis, with size close to its length, since the
// veins are placed from size and not from the path.
void veinedLeaf(QPainter &p, const QPainterPath &leaf, double size, const QColor &color)
{
    p.fillPath(leaf, radialBrush(QPointF(-size * 0.1, -size * 0.1), size * 0.6, shade(color, 1.25), shade(color, 0.75)));
    p.save();
    p.setClipPath(leaf);
    p.setPen(QPen(withAlpha(shade(color, 1.6), 0.6), 1.4));
    p.drawLine(QPointF(-size / 2, 0), QPointF(size / 2, 0));
    for (int i = 1; i < 5; ++i) {
        const double x = -size / 2 + size * i / 5.0;
        // Side veins slant towards the tip and have a fixed reach of 0.2 size. On a narrow leaf
        // such as the bay leaf that is past the edge, and the clip cuts them there.
        p.drawLine(QPointF(x, 0), QPointF(x + size * 0.12, -size * 0.2));
        p.drawLine(QPointF(x, 0), QPointF(x + size * 0.12, size * 0.2));
    }
    p.restore();
}

} // namespace

void parsleyLeaf(QPainter &p, Rng &rng, double size)
{
    // Three lobed leaflets on a short stem.
    QPainterPath stem;
    stem.moveTo(-size * 0.75, size * 0.05);
    stem.lineTo(-size * 0.2, 0);
    p.strokePath(stem, QPen(QColor(0x5A, 0x8A, 0x3A), 2.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = -1; i <= 1; ++i) {
        p.save();
        // Rotating before moving outwards swings each leaflet around the end of the stem, giving a
        // fan at -42, 0 and 42 degrees. In the other order they would turn on the spot at one
        // place.
        p.rotate(i * 42);
        p.translate(size * 0.15, 0);
        const QPainterPath lobe = blob(QPointF(0, 0), size * 0.32, size * 0.24, rng, 0.22, 7);
        veinedLeaf(p, lobe, size * 0.6, palette::herb);
        p.restore();
    }
}

void basilLeaf(QPainter &p, Rng &rng, double size)
{
    const QPainterPath leaf = leafShape(size, 0.34, rng);
    veinedLeaf(p, leaf, size, QColor(0x4E, 0x8E, 0x34));
    gloss(p, leaf, rng, 0.6, 1);
}

void mintLeaf(QPainter &p, Rng &rng, double size)
{
    // Narrower than basil and painted without gloss, which gives it a matt surface.
    const QPainterPath leaf = leafShape(size, 0.3, rng);
    veinedLeaf(p, leaf, size, QColor(0x5A, 0xA0, 0x4A));
}

void bayLeaf(QPainter &p, Rng &rng, double size)
{
    // The slimmest of the three leafShape leaves, in a dull olive that suggests a dried leaf.
    const QPainterPath leaf = leafShape(size, 0.2, rng);
    veinedLeaf(p, leaf, size, QColor(0x7A, 0x84, 0x4A));
}

void dill(QPainter &p, Rng &rng, double length)
{
    QPainterPath stem;
    stem.moveTo(-length / 2, 0);
    stem.quadTo(0, rng.jitter(10), length / 2, rng.jitter(8));
    p.strokePath(stem, QPen(QColor(0x5E, 0x8A, 0x3A), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 9; ++i) {
        const QPointF base = stem.pointAtPercent(0.15 + 0.85 * i / 9.0);
        for (int k = 0; k < 4; ++k) {
            // Four threads leave each node in any direction, 36 in all. Their length of 8 to 18 is
            // fixed, so a longer sprig looks sparser, not larger.
            const double a = rng.range(-kPi, kPi);
            const double len = rng.range(8, 18);
            p.setPen(QPen(QColor(0x6A, 0x9A, 0x44), 1.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(base, base + QPointF(std::cos(a) * len, std::sin(a) * len));
        }
    }
}

namespace {

// A cut citrus seen from above: rind, pith and `count` juicy segments.
void citrusFace(QPainter &p, double r, int count, const QColor &rind, const QColor &pith, const QColor &light,
                const QColor &dark)
{
    p.fillPath(ellipse(QPointF(0, 0), r, r), rind);
    p.fillPath(ellipse(QPointF(0, 0), r * 0.89, r * 0.89), pith);
    // The gap is taken off both sides of each segment, so the pith between two neighbours is 1 /
    // count radians wide. For 9 segments each spans about 0.698 - 0.111 = 0.587 radians. count
    // must be above zero.
    const double gap = 0.5 / count;
    for (int i = 0; i < count; ++i) {
        const double a0 = 2 * kPi * i / count + gap;
        const double a1 = 2 * kPi * (i + 1) / count - gap;
        const double mid = (a0 + a1) / 2;
        QPainterPath seg;
        seg.moveTo(std::cos(mid) * r * 0.1, std::sin(mid) * r * 0.1);
        seg.lineTo(std::cos(a0) * r * 0.8, std::sin(a0) * r * 0.8);
        // The outer edge bulges towards 0.88 r, which stays inside the pith disc of 0.89 r, so a
        // pale ring always remains under the rind.
        seg.quadTo(std::cos(mid) * r * 0.88, std::sin(mid) * r * 0.88, std::cos(a1) * r * 0.8, std::sin(a1) * r * 0.8);
        seg.closeSubpath();
        p.fillPath(seg, radialBrush(QPointF(0, 0), r * 0.9, light, dark));
    }
}

} // namespace

void lemonSlice(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    citrusFace(p, r, 9, QColor(0xF2, 0xC8, 0x2A), QColor(0xFF, 0xF6, 0xD2), QColor(0xFF, 0xF0, 0x9A), QColor(0xF8, 0xD8, 0x48));
    // The shine covers the rind too, as this is a thin flat slice; lemonHalf limits it to the cut
    // face.
    gloss(p, ellipse(QPointF(0, 0), r, r), rng, 0.7, 2);
}

// lime changes only the rind and pulp colours. The grill marks are a coin toss for both fruits and
// are kept within 0.88 r, so the rind stays unmarked.
void lemonHalf(QPainter &p, Rng &rng, double size, bool lime)
{
    const double r = size / 2;
    const QColor rind = lime ? QColor(0x5E, 0x9A, 0x2A) : QColor(0xF2, 0xC2, 0x1A);
    const QColor pulp = lime ? QColor(0xC8, 0xE0, 0x6A) : QColor(0xFF, 0xE8, 0x6A);
    citrusFace(p, r, 10, rind, QColor(0xFF, 0xF8, 0xE0), shade(pulp, 1.1), shade(pulp, 0.9));
    // Grilled lemons carry charred, caramelised stripes.
    if (rng.chance(0.5))
        grillMarks(p, ellipse(QPointF(0, 0), r * 0.88, r * 0.88), rng.range(20, 70), size * 0.26, size * 0.07, rng, 0.6);
    gloss(p, ellipse(QPointF(0, 0), r * 0.88, r * 0.88), rng, 0.8, 3);
}

void lemonWedge(QPainter &p, Rng &rng, double size, bool lime)
{
    const double L = size;
    const QColor rind = lime ? QColor(0x5E, 0x9A, 0x2A) : QColor(0xF2, 0xC2, 0x1A);
    const QColor pulp = lime ? QColor(0xC8, 0xE0, 0x6A) : QColor(0xFF, 0xE4, 0x6A);
    QPainterPath wedge;
    wedge.moveTo(-L / 2, 0);
    wedge.quadTo(0, -L * 0.42, L / 2, 0);
    wedge.closeSubpath();
    QPainterPath rindPath;
    rindPath.moveTo(-L / 2, 0);
    rindPath.quadTo(0, -L * 0.42, L / 2, 0);
    // Returns along a flatter curve to the starting point, leaving a crescent that is thickest in
    // the middle and vanishes at the tips. For size 100 the outer curve peaks 21 above the cut
    // edge and the inner one 16, so the rind is 5 thick.
    rindPath.quadTo(0, -L * 0.32, -L / 2, 0);
    p.fillPath(wedge, linearBrush(QPointF(0, -L * 0.2), QPointF(0, 0), shade(pulp, 1.1), shade(pulp, 0.85)));
    p.save();
    p.setClipPath(wedge);
    for (int i = 1; i < 5; ++i) {
        p.setPen(QPen(withAlpha(QColor(0xFF, 0xFA, 0xE0), 0.8), 1.6));
        // The membranes start above the wedge and meet at the middle of the straight edge. The
        // clip removes what lies outside.
        p.drawLine(QPointF(-L / 2 + L * i / 5.0, -L * 0.3), QPointF(0, 0));
    }
    p.restore();
    // Painted after the pulp and membranes so that it covers their outer ends. Its outer curve
    // must stay equal to the wedge's, or pulp would show beyond the rind.
    p.fillPath(rindPath, rind);
    gloss(p, wedge, rng, 0.7, 2);
}

void chiliPepper(QPainter &p, Rng &rng, double length, const QColor &color)
{
    const double L = length;
    QPainterPath spine;
    spine.moveTo(-L * 0.4, 0);
    spine.quadTo(0, rng.jitter(L * 0.15), L * 0.45, rng.jitter(L * 0.1));
    QPainterPathStroker s;
    s.setWidth(L * 0.14);
    s.setCapStyle(Qt::RoundCap);
    // Turns the bent spine into a filled tube of constant width 0.14 L, to be narrowed below.
    const QPainterPath body = s.createStroke(spine);
    // Taper towards the tip by clipping with a wedge.
    QPainterPath taper;
    taper.moveTo(-L * 0.5, -L * 0.12);
    // The wedge is centred on the height where the spine ends, so it follows a pepper that bends
    // up or down; a level wedge could cut the tip off. With a straight spine the tube keeps its
    // half width of 0.07 L until about the middle, then thins to around 0.03 L at the tip.
    taper.lineTo(L * 0.55, -L * 0.02 + spine.pointAtPercent(1).y());
    taper.lineTo(L * 0.55, L * 0.02 + spine.pointAtPercent(1).y());
    taper.lineTo(-L * 0.5, L * 0.12);
    taper.closeSubpath();
    const QPainterPath pod = body.intersected(taper.united(ellipse(QPointF(-L * 0.4, 0), L * 0.08, L * 0.08)));
    p.fillPath(pod, linearBrush(QPointF(0, -L * 0.07), QPointF(0, L * 0.07), shade(color, 1.3), shade(color, 0.7)));
    gloss(p, pod, rng, 1.0, 2);
    QPainterPath stem;
    stem.moveTo(-L * 0.42, 0);
    stem.quadTo(-L * 0.5, -L * 0.02, -L * 0.56, -L * 0.08);
    p.strokePath(stem, QPen(QColor(0x4E, 0x7A, 0x2A), L * 0.045, Qt::SolidLine, Qt::RoundCap));
    // The green cap goes on last to hide the joint between stem and pod.
    p.fillPath(ellipse(QPointF(-L * 0.42, 0), L * 0.05, L * 0.07), QColor(0x4E, 0x7A, 0x2A));
}

void garlicClove(QPainter &p, Rng &rng, double size)
{
    QPainterPath clove;
    clove.moveTo(-size / 2, size * 0.1);
    clove.cubicTo(-size * 0.4, -size * 0.4, size * 0.3, -size * 0.4, size / 2, -size * 0.05);
    clove.cubicTo(size * 0.2, size * 0.3, -size * 0.2, size * 0.35, -size / 2, size * 0.1);
    clove.closeSubpath();
    p.fillPath(clove, radialBrush(QPointF(-size * 0.1, -size * 0.1), size * 0.6, QColor(0xFF, 0xFA, 0xEE), QColor(0xE0, 0xD0, 0xB0)));
    p.strokePath(clove, QPen(withAlpha(QColor(0xB8, 0xA0, 0x80), 0.7), 1.2));
    gloss(p, clove, rng, 0.5, 1);
}

void garlicBulb(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * kPi * i / 7;
        // Seven lobes in a ring at 0.42 r, each wide enough to overlap its neighbours, so they
        // merge into one bulb. The outline drawn with each lobe lets the next lobe cover part of
        // it, which separates the cloves.
        const QPainterPath lobe = ellipse(QPointF(std::cos(a) * r * 0.42, std::sin(a) * r * 0.42), r * 0.5, r * 0.45);
        p.fillPath(lobe, radialBrush(QPointF(std::cos(a) * r * 0.3 - r * 0.1, std::sin(a) * r * 0.3 - r * 0.1), r * 0.8,
                                     QColor(0xFF, 0xFB, 0xF2), QColor(0xD8, 0xC8, 0xB8)));
        p.strokePath(lobe, QPen(withAlpha(QColor(0xB0, 0x98, 0x90), 0.6), 1.2));
    }
    p.fillPath(ellipse(QPointF(0, 0), r * 0.2, r * 0.2), QColor(0xC8, 0xB0, 0x90));
    p.setPen(QPen(withAlpha(QColor(0xA8, 0x80, 0x9A), 0.5), 1.2));
    for (int i = 0; i < 7; ++i) {
        const double a = 2 * kPi * i / 7 + rng.jitter(0.1);
        // Creases run from the edge of the root disc out to 0.75 r, which is inside the lobes'
        // reach, with a slight random turn.
        p.drawLine(QPointF(std::cos(a) * r * 0.2, std::sin(a) * r * 0.2), QPointF(std::cos(a) * r * 0.75, std::sin(a) * r * 0.75));
    }
}

void peppercorns(QPainter &p, Rng &rng, int count, double spread)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // Both offsets are drawn independently, so the scatter fills a square around the origin
        // and not a circle. Peppercorns may overlap, and a count of zero draws none.
        const QPointF c(rng.jitter(spread), rng.jitter(spread));
        const double r = rng.range(3.5, 5.5);
        p.setBrush(radialBrush(c + QPointF(-1.2, -1.2), r * 1.4, QColor(0x6A, 0x5A, 0x4A), QColor(0x14, 0x10, 0x0C)));
        p.drawEllipse(c, r, r);
    }
}

void saltFlakes(QPainter &p, Rng &rng, int count, double spread)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF c(rng.jitter(spread), rng.jitter(spread));
        const double r = rng.range(2, 5);
        p.save();
        // Each flake gets its own origin and turn, so the same uneven four-sided shape looks
        // different every time. The restore also drops its brush, while the pen turned off above
        // the loop stays off.
        p.translate(c);
        p.rotate(rng.range(0, 90));
        p.setBrush(withAlpha(Qt::white, rng.range(0.7, 0.95)));
        p.drawPolygon(QPolygonF({QPointF(-r, -r * 0.7), QPointF(r * 0.8, -r), QPointF(r, r * 0.6), QPointF(-r * 0.6, r)}));
        p.restore();
    }
}

void cinnamonStick(QPainter &p, Rng &rng, double length)
{
    const QPainterPath stick = roundedRect(QRectF(-length / 2, -length * 0.06, length, length * 0.12), length * 0.03);
    p.fillPath(stick, linearBrush(QPointF(0, -length * 0.06), QPointF(0, length * 0.06), QColor(0xB0, 0x6A, 0x36), QColor(0x6A, 0x34, 0x14)));
    p.save();
    p.setClipPath(stick);
    p.setPen(QPen(withAlpha(QColor(0x4A, 0x22, 0x0A), 0.5), 1.5));
    for (int i = 0; i < 5; ++i) {
        // Five bark lines from -0.05 to 0.05 of the length, just inside the half height of 0.06. A
        // stick of 200 is 24 high with lines near y = -10, -5, 0, 5 and 10. Both ends of a line
        // shift separately, so the lines are not quite parallel.
        const double y = -length * 0.05 + i * length * 0.025;
        p.drawLine(QPointF(-length / 2, y + rng.jitter(1)), QPointF(length / 2, y + rng.jitter(1)));
    }
    p.restore();
}

} // namespace art
