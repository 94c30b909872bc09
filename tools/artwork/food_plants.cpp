/*
 * Paints foods from above with QPainter, each around the local origin, so the caller moves the
 * painter to where the item belongs. The functions work from back to front: an extruded side where
 * the food has thickness, the base fill, the inner face, details, then grill marks, shading and
 * gloss, so reordering the calls hides or exposes layers. Outlines are built first as paths and
 * reused for clipping, marks and shading, which keeps these layers aligned. Random variation comes
 * from the Rng passed in. Clips are set between save and restore, but several functions leave the
 * pen and brush changed, so callers set their own before drawing on.
 */
#include "food.h"

#include "food_kit.h"
#include "palette.h"
#include "shapes.h"

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace art {

namespace {

constexpr double kPi = std::numbers::pi;

// Blackened blisters on grilled skin.
void blisters(QPainter &p, const QPainterPath &clip, Rng &rng, int count, double size)
{
    p.save();
    // IntersectClip narrows any clip the caller has already set, where the default operation would
    // replace it. Blisters near the rim are cut off at the skin.
    p.setClipPath(clip, Qt::IntersectClip);
    for (int i = 0; i < count; ++i) {
        // Only the centre is picked inside the path. The blister itself may reach over the border,
        // which is why the clip is needed.
        const QPointF c = pointInside(clip, rng);
        // With a size of 24, as bellPepper passes for a pepper of 200, radii run from 9.6 to 24.
        const double r = rng.range(size * 0.4, size);
        const QPainterPath b = blob(c, r, r * rng.range(0.5, 0.9), rng, 0.3, 7, rng.range(0, kPi));
        // The second colour has zero alpha, so a blister fades into the skin instead of ending in
        // a hard line.
        p.fillPath(b, radialBrush(c, r, withAlpha(QColor(0x1E, 0x12, 0x0C), 0.75), withAlpha(QColor(0x4A, 0x2A, 0x14), 0.0)));
    }
    p.restore();
}

// A round slice with a coloured rind; returns the inner face.
QPainterPath rindedDisc(QPainter &p, double r, double inner, const QColor &rind, const QColor &light, const QColor &dark)
{
    // The full disc is laid down in the rind colour and the face covers its middle, so the rind is
    // whatever stays visible. With r 100 and inner 0.88 that is a band 12 wide.
    p.fillPath(ellipse(QPointF(0, 0), r, r), rind);
    const QPainterPath face = ellipse(QPointF(0, 0), r * inner, r * inner);
    // The gradient centre sits up and to the left, since y grows downwards in Qt. Most rounded
    // foods here place their highlight on the same side.
    p.fillPath(face, radialBrush(QPointF(-r * 0.2, -r * 0.2), r, light, dark));
    // Callers pass this face on to the grill marks and gloss, so those are applied to the flesh
    // and not to the rind.
    return face;
}

// Seeds set in a ring around the centre of a slice.
void seedRing(QPainter &p, Rng &rng, double radius, int count, const QColor &color, double rx, double ry)
{
    // Pen and brush are not restored, so whatever the caller draws next with them starts without
    // an outline and in the seed colour.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (int i = 0; i < count; ++i) {
        // Seeds are spread evenly and then nudged. Eight seeds stand about 0.79 radians apart, so
        // a jitter of 0.15 loosens the ring without upsetting its order. A count of zero skips the
        // loop, and with it the division.
        const double a = 2 * kPi * i / count + rng.jitter(0.15);
        p.drawEllipse(QPointF(std::cos(a) * radius, std::sin(a) * radius), rx, ry);
    }
}

// The rectangle is centred on the origin, so scaled or inset versions of a shape stay concentric
// without further offsets.
QPainterPath rounded(double w, double h, double r)
{
    return roundedRect(QRectF(-w / 2, -h / 2, w, h), r);
}

} // namespace

// Needed here because peachHalf calls it ahead of its definition.
void plumHalf(QPainter &p, Rng &rng, double size);

// Builds a lobed outline from polar points, then adds grooves, blisters and shading inside it. The
// stem cap goes on last because it sits on top of everything, gloss included.
void bellPepper(QPainter &p, Rng &rng, const QColor &color, double size)
{
    QVector<QPointF> pts;
    // The four-lobed wave below repeats every quarter turn, so this range covers every distinct
    // orientation.
    const double phase = rng.range(0, kPi / 2);
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * kPi * i / 24;
        // The cosine of four times the angle gives four bulges per turn. For size 200 the radius
        // swings between 82 and 98 before the jitter of 0.02, which adds about 2 units of
        // unevenness.
        const double r = size / 2 * (0.9 + 0.08 * std::cos(4 * (a + phase)) + rng.jitter(0.02));
        pts.append(QPointF(std::cos(a) * r, std::sin(a) * r));
    }
    const QPainterPath body = smoothClosed(pts);
    p.fillPath(body, radialBrush(QPointF(-size * 0.12, -size * 0.14), size * 0.62, shade(color, 1.25), shade(color, 0.6)));
    // Grooves between the lobes.
    p.save();
    p.setClipPath(body);
    for (int i = 0; i < 4; ++i) {
        const double a = phase + kPi / 4 + i * kPi / 2;
        QPainterPath groove;
        groove.moveTo(std::cos(a) * size * 0.12, std::sin(a) * size * 0.12);
        // The control point is turned by 0.1 radians, which bends the groove slightly. It ends at
        // half the size, at or beyond the outline, and the clip trims it to the skin.
        groove.quadTo(std::cos(a + 0.1) * size * 0.3, std::sin(a + 0.1) * size * 0.3, std::cos(a) * size * 0.5, std::sin(a) * size * 0.5);
        p.strokePath(groove, QPen(withAlpha(shade(color, 0.5), 0.45), size * 0.05, Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    blisters(p, body, rng, 6, size * 0.12);
    edgeShade(p, body, shade(color, 0.45), size * 0.08);
    gloss(p, body, rng, 1.0, 5);
    // Stem with its star-shaped cap.
    const QPainterPath cap = star(QPointF(0, 0), size * 0.15, size * 0.08, 5, rng.range(0, 1));
    p.fillPath(cap, QColor(0x4E, 0x7A, 0x2A));
    // The highlight offset of 2 is in painter units and does not grow with the pepper, unlike the
    // other measures here.
    p.fillPath(ellipse(QPointF(0, 0), size * 0.055, size * 0.055), radialBrush(QPointF(-2, -2), size * 0.07, QColor(0x8A, 0xB0, 0x50), QColor(0x3A, 0x5A, 0x1E)));
}

// The outline is a fixed set of points scaled by length, listed in order round the edge, so strips
// differ through blisters, marks and colour rather than shape. For length 100 it is 27 units
// across at the middle control points.
void pepperStrip(QPainter &p, Rng &rng, const QColor &color, double length)
{
    const double L = length;
    const QPainterPath strip = smoothClosed({QPointF(-L * 0.5, 0), QPointF(-L * 0.35, -L * 0.12), QPointF(0, -L * 0.15),
                                             QPointF(L * 0.35, -L * 0.1), QPointF(L * 0.5, 0), QPointF(L * 0.32, L * 0.1),
                                             QPointF(0, L * 0.12), QPointF(-L * 0.35, L * 0.09)});
    // The side must be painted before the face, which then covers everything but the part that
    // sticks out.
    extrude(p, strip, L * 0.03, shade(color, 0.6), shade(color, 0.35));
    p.fillPath(strip, radialBrush(QPointF(-L * 0.1, -L * 0.05), L * 0.55, shade(color, 1.2), shade(color, 0.62)));
    blisters(p, strip, rng, 5, L * 0.07);
    grillMarks(p, strip, rng.range(55, 75), L * 0.2, L * 0.04, rng, 0.8);
    edgeShade(p, strip, shade(color, 0.4), L * 0.04);
    gloss(p, strip, rng, 1.0, 4);
}

// The husk is painted first, then the cob, its kernels, and finally butter and gloss. Sizes follow
// from the length: the cob is 0.3 of it thick, so 120 for a length of 400.
void corn(QPainter &p, Rng &rng, double length, bool husk)
{
    const double L = length;
    const double W = L * 0.3;
    if (husk) {
        for (int i = 0; i < 3; ++i) {
            QPainterPath leaf;
            // The three leaves get a spread of -0.45 W, 0 and 0.45 W, which fans them out. With W
            // 120 the outer tips lie about 97 units above and below the axis, before jitter.
            const double spread = (i - 1) * W * 0.45;
            leaf.moveTo(L * 0.35, -W * 0.3);
            leaf.cubicTo(L * 0.55, -W * 0.5 + spread, L * 0.7, spread * 1.4, L * 0.78, spread * 1.8 + rng.jitter(8));
            leaf.cubicTo(L * 0.66, spread * 1.1 + W * 0.2, L * 0.5, W * 0.3, L * 0.35, W * 0.3);
            leaf.closeSubpath();
            p.fillPath(leaf, linearBrush(QPointF(L * 0.35, 0), QPointF(L * 0.78, 0), QColor(0xC8, 0xC0, 0x7A), QColor(0xE8, 0xD8, 0x9A)));
            p.save();
            p.setClipPath(leaf);
            for (int v = 0; v < 5; ++v) {
                p.setPen(QPen(withAlpha(QColor(0x8A, 0x84, 0x4A), 0.4), 1.5));
                // All five veins start at different heights and run to one point at the leaf's
                // tip. That point ignores the tip's jitter, so the clip cuts off any part that
                // falls outside the leaf.
                p.drawLine(QPointF(L * 0.35, -W * 0.25 + v * W * 0.12), QPointF(L * 0.78, spread * 1.8));
            }
            p.restore();
            edgeShade(p, leaf, QColor(0x7A, 0x70, 0x3A), 6);
        }
    }
    // A cob 0.8 L long shifted by -0.05 L ends at 0.35 L, exactly where the husk leaves begin.
    // Changing either number means changing the leaves too.
    const QPainterPath cob = rounded(L * 0.8, W, W * 0.48).translated(-L * 0.05, 0);
    p.fillPath(cob, QColor(0xC8, 0x8E, 0x1E));
    // Kernels in rows; rows near the edges are foreshortened by the cylinder.
    p.save();
    p.setClipPath(cob);
    const int rows = 7;
    const double kw = L * 0.052;
    for (int r = 0; r < rows; ++r) {
        // Each row takes an equal slice of the half turn facing the viewer, and the sine projects
        // it to a height. With W 120 the middle row is about 27 units high and the outermost ones
        // about 6.
        const double a0 = kPi * r / rows - kPi / 2;
        const double a1 = kPi * (r + 1) / rows - kPi / 2;
        const double y0 = std::sin(a0) * W / 2;
        const double y1 = std::sin(a1) * W / 2;
        // Adding 0.35 radians moves the brightest point about 20 degrees above the middle row, in
        // line with light from above.
        const double light = std::cos((a0 + a1) / 2 + 0.35);
        // Odd rows start half a kernel later, so the kernels interlock like bricks. Rows begin
        // before the cob's left end and run past its right end, leaving the clip to shape both.
        for (double x = -L * 0.46 + (r % 2) * kw / 2; x < L * 0.36; x += kw) {
            // The inset of one unit per side leaves a two-unit gap between kernels, where the
            // darker cob colour shows as the seam.
            const QRectF k(x + 1, y0 + 1, kw - 2, y1 - y0 - 2);
            // A single draw decides the kernel's state: below 0.12 it is charred, from there to
            // 0.3 browned, and otherwise it keeps its yellow.
            const double charred = rng.uniform();
            // The clamp matters for the lowest row, whose middle lies at 77 degrees: with the
            // shift its cosine is about -0.13, which would push the mix out of range.
            QColor c = mix(QColor(0xE8, 0xA8, 0x22), QColor(0xFF, 0xE0, 0x6A), std::clamp(light, 0.0, 1.0));
            if (charred < 0.12)
                c = mix(c, QColor(0x3A, 0x22, 0x10), rng.range(0.5, 0.85));
            else if (charred < 0.3)
                c = mix(c, QColor(0xB0, 0x6A, 0x1E), 0.45);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(k, kw * 0.35, (y1 - y0) * 0.3);
            // The glint's opacity follows the same light value, so it vanishes on the lowest row.
            p.setBrush(withAlpha(Qt::white, 0.25 * std::clamp(light, 0.0, 1.0)));
            p.drawEllipse(QPointF(k.center().x() - kw * 0.12, k.center().y() - (y1 - y0) * 0.12), kw * 0.18, (y1 - y0) * 0.15);
        }
    }
    p.restore();
    edgeShade(p, cob, QColor(0x8A, 0x5A, 0x10), W * 0.14);
    // Melting butter.
    p.fillPath(blob(QPointF(-L * 0.1, -W * 0.05), L * 0.08, W * 0.18, rng, 0.2), withAlpha(QColor(0xFF, 0xF0, 0xB0), 0.7));
    gloss(p, cob, rng, 1.0, 6);
}

// The flag swaps just the skin and flesh colours. Every other tone of the strip itself is derived
// from these two, so shape and layering are shared by both vegetables.
void zucchiniStrip(QPainter &p, Rng &rng, double length, bool aubergine)
{
    const double L = length;
    const double W = L * 0.24;
    const QPainterPath outer = rounded(L, W, W * 0.45);
    const QColor skin = aubergine ? QColor(0x3A, 0x1E, 0x3E) : QColor(0x3E, 0x6A, 0x2A);
    const QColor flesh = aubergine ? QColor(0xE6, 0xD2, 0xA0) : QColor(0xE4, 0xEA, 0xB8);
    extrude(p, outer, W * 0.12, shade(flesh, 0.8), shade(skin, 0.6));
    p.fillPath(outer, skin);
    // The smaller flesh shape leaves the skin visible as a rim. For length 500 that is 10 units at
    // each end and about 13 along the sides.
    const QPainterPath inner = rounded(L * 0.96, W * 0.78, W * 0.36);
    p.fillPath(inner, radialBrush(QPointF(-L * 0.1, -W * 0.1), L * 0.5, shade(flesh, 1.05), shade(flesh, 0.85)));
    speckle(p, inner, rng, 40, 1.5, 3, shade(flesh, 0.75), 0.2, 0.5);
    p.save();
    p.setClipPath(inner);
    // The thick translucent line along the axis suggests the seed band. The clip keeps it on the
    // flesh.
    p.setPen(QPen(withAlpha(shade(flesh, 0.8), 0.5), W * 0.12));
    p.drawLine(QPointF(-L * 0.4, 0), QPointF(L * 0.4, 0));
    p.restore();
    // The marks use the outer shape so that they run across the skin rim as well, while the
    // seasoning below is kept to the flesh.
    grillMarks(p, outer, rng.range(60, 80), L * 0.16, L * 0.04, rng, 1.0);
    edgeShade(p, outer, shade(skin, 0.5), W * 0.1);
    seasoning(p, inner, rng, 0.6, true);
    gloss(p, outer, rng, 0.9, 4);
}

// Combines rindedDisc and seedRing, then works on the returned face so that the rind gets no grill
// marks.
void zucchiniRound(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    const QPainterPath flesh = rindedDisc(p, r, 0.88, QColor(0x3E, 0x6A, 0x2A), QColor(0xF0, 0xF2, 0xC8), QColor(0xC8, 0xD0, 0x90));
    seedRing(p, rng, r * 0.35, 8, withAlpha(QColor(0xB8, 0xB8, 0x78), 0.6), r * 0.07, r * 0.05);
    grillMarks(p, flesh, 45, size * 0.32, size * 0.08, rng, 0.9);
    gloss(p, flesh, rng, 0.8, 2);
}

// One outline serves both views. About a third of the mushrooms show their underside, and that
// branch returns early without grill marks, edge shading or gloss.
void mushroom(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    const QPainterPath cap = blob(QPointF(0, 0), r, r * 0.95, rng, 0.05, 9);
    if (rng.chance(0.35)) {
        // Turned over: the gills and the stem.
        p.fillPath(cap, QColor(0xB8, 0x96, 0x72));
        const QPainterPath gills = ellipse(QPointF(0, 0), r * 0.85, r * 0.8);
        p.fillPath(gills, radialBrush(QPointF(0, 0), r, QColor(0x6A, 0x4A, 0x36), QColor(0x3A, 0x26, 0x1C)));
        p.save();
        p.setClipPath(gills);
        for (int i = 0; i < 48; ++i) {
            const double a = 2 * kPi * i / 48;
            p.setPen(QPen(withAlpha(QColor(0x9A, 0x76, 0x5A), 0.45), 1.2));
            p.drawLine(QPointF(std::cos(a) * r * 0.2, std::sin(a) * r * 0.2), QPointF(std::cos(a) * r, std::sin(a) * r));
        }
        p.restore();
        p.fillPath(ellipse(QPointF(0, 0), r * 0.22, r * 0.22), radialBrush(QPointF(-2, -2), r * 0.25, QColor(0xF0, 0xE2, 0xCC), QColor(0xC0, 0xA8, 0x88)));
        return;
    }
    p.fillPath(cap, radialBrush(QPointF(-r * 0.25, -r * 0.3), r * 1.2, QColor(0xC8, 0xA0, 0x78), QColor(0x6A, 0x48, 0x2E)));
    speckle(p, cap, rng, 30, 1.5, 4, QColor(0x4A, 0x30, 0x1E), 0.2, 0.45);
    grillMarks(p, cap, rng.range(30, 60), size * 0.3, size * 0.07, rng, 0.8);
    edgeShade(p, cap, QColor(0x4A, 0x30, 0x1A), r * 0.16);
    gloss(p, cap, rng, 0.8, 3);
}

// The halved tomato shows skin, flesh and four seed chambers, and returns before the whole-fruit
// painting. The whole one gets a highlight, sometimes blisters, and a star-shaped calyx on top.
void tomato(QPainter &p, Rng &rng, double size, bool halved)
{
    const double r = size / 2;
    const QPainterPath body = blob(QPointF(0, 0), r, r * 0.96, rng, 0.03, 8);
    if (halved) {
        p.fillPath(body, QColor(0xD8, 0x2E, 0x1E));
        const QPainterPath inner = ellipse(QPointF(0, 0), r * 0.86, r * 0.84);
        p.fillPath(inner, QColor(0xF2, 0x5A, 0x40));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            // Chambers sit a quarter turn apart, all turned by 0.4 radians so that they don't line
            // up with the axes. Their far edge is at most 0.71 r from the centre, within the flesh
            // ellipse.
            const double a = kPi / 2 * i + 0.4;
            const QPointF c(std::cos(a) * r * 0.45, std::sin(a) * r * 0.45);
            p.setBrush(QColor(0xF8, 0x9A, 0x58));
            p.drawEllipse(c, r * 0.26, r * 0.2);
            p.setBrush(QColor(0xFF, 0xE2, 0x9A));
            for (int s = 0; s < 3; ++s)
                p.drawEllipse(c + QPointF(rng.jitter(r * 0.12), rng.jitter(r * 0.08)), r * 0.05, r * 0.035);
        }
        grillMarks(p, inner, 40, size * 0.35, size * 0.08, rng, 0.6);
        gloss(p, inner, rng, 0.8, 2);
        return;
    }
    p.fillPath(body, radialBrush(QPointF(-r * 0.3, -r * 0.3), r * 1.3, QColor(0xFF, 0x6A, 0x48), QColor(0xA8, 0x12, 0x10)));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, 0.6));
    p.drawEllipse(QPointF(-r * 0.35, -r * 0.35), r * 0.18, r * 0.12);
    // Half of the whole tomatoes get two large blisters. They come before the calyx so that it
    // stays on top.
    if (rng.chance(0.5))
        blisters(p, body, rng, 2, r * 0.4);
    p.fillPath(star(QPointF(r * 0.05, -r * 0.05), r * 0.38, r * 0.12, 5, rng.range(0, 1)), QColor(0x4E, 0x7A, 0x2A));
}

void onionSlice(QPainter &p, Rng &rng, double size, bool red)
{
    const double r = size / 2;
    const QColor skin = red ? QColor(0x8A, 0x2E, 0x6A) : QColor(0xE8, 0xC8, 0x8A);
    const QColor flesh = red ? QColor(0xF2, 0xDC, 0xEC) : QColor(0xFA, 0xF2, 0xDE);
    const QPainterPath disc = blob(QPointF(0, 0), r, r * 0.95, rng, 0.03, 9);
    p.fillPath(disc, skin);
    // Rings go from large to small, each covering the middle of the one before. The radii are
    // 0.85, 0.7, 0.55, 0.4 and 0.25 r, so every ring shows as a band of roughly 0.15 r. Odd ones
    // are plain flesh and even ones are tinted with skin. The small jitter keeps them from being
    // perfectly concentric.
    for (int i = 1; i < 6; ++i) {
        const double rr = r * (1.0 - i * 0.15);
        p.fillPath(ellipse(QPointF(rng.jitter(2), rng.jitter(2)), rr, rr * 0.96), i % 2 ? flesh : mix(flesh, skin, 0.35));
    }
    grillMarks(p, disc, rng.range(30, 60), size * 0.28, size * 0.07, rng, 0.85);
    gloss(p, disc, rng, 0.7, 2);
}

// Size is not the overall width here: the blob's radii of 0.55 and 0.4 make a potato of size 200
// about 220 by 160.
void potatoHalf(QPainter &p, Rng &rng, double size)
{
    const QPainterPath skin = blob(QPointF(0, 0), size * 0.55, size * 0.4, rng, 0.06, 9);
    extrude(p, skin, size * 0.1, QColor(0x9A, 0x6A, 0x3A), QColor(0x5A, 0x3A, 0x1A));
    p.fillPath(skin, QColor(0x9A, 0x6A, 0x3A));
    QTransform t;
    // The cut face is the skin outline shrunk about the origin, so both share the same bumps. The
    // two factors differ to even out the rim: at size 200 it is 11 units wide at the sides and
    // 11.2 at top and bottom.
    t.scale(0.9, 0.86);
    const QPainterPath cut = t.map(skin);
    p.fillPath(cut, radialBrush(QPointF(-size * 0.1, -size * 0.1), size * 0.6, QColor(0xFA, 0xE2, 0x9A), QColor(0xD8, 0x9A, 0x40)));
    grillMarks(p, cut, rng.range(35, 55), size * 0.24, size * 0.06, rng, 0.85);
    seasoning(p, cut, rng, 0.9, true);
    gloss(p, cut, rng, 0.7, 2);
}

// Draws its own stripes instead of calling grillMarks, because they need browned colours.
void halloumi(QPainter &p, Rng &rng, double length)
{
    const QPainterPath slab = rounded(length, length * 0.56, length * 0.08);
    extrude(p, slab, length * 0.07, QColor(0xF0, 0xE4, 0xCC), QColor(0xC8, 0xB4, 0x90));
    p.fillPath(slab, radialBrush(QPointF(-length * 0.2, -length * 0.1), length * 0.7, QColor(0xFF, 0xFA, 0xEE), QColor(0xE8, 0xD8, 0xB8)));
    speckle(p, slab, rng, 30, 1.5, 3.5, QColor(0xC8, 0xB8, 0x98), 0.3, 0.5);
    // Golden, not black, stripes: cheese browns.
    p.save();
    p.setClipPath(slab);
    // Converted to radians because the angle goes straight into sine and cosine below.
    const double a = rng.range(35, 55) * kPi / 180;
    // The stripes cover offsets from -length to length and are just as long in each direction. The
    // slab's corners lie within about 0.57 of the length from the centre, so any angle leaves it
    // fully striped, and the clip removes the excess.
    for (double d = -length; d < length; d += length * 0.2) {
        QPainterPath line;
        // The line runs along (cos a, sin a) and is shifted by d along the perpendicular (sin a,
        // -cos a). At 45 degrees and d 0 it passes from (-0.71, -0.71) to (0.71, 0.71) times the
        // length.
        line.moveTo(std::cos(a) * -length + std::sin(a) * d, std::sin(a) * -length - std::cos(a) * d);
        line.lineTo(std::cos(a) * length + std::sin(a) * d, std::sin(a) * length - std::cos(a) * d);
        p.strokePath(line, QPen(withAlpha(QColor(0xC8, 0x7A, 0x22), 0.55), length * 0.08, Qt::SolidLine, Qt::RoundCap));
        // A narrower, darker stroke over the same line gives each stripe a browned core with a
        // lighter border.
        p.strokePath(line, QPen(withAlpha(QColor(0x8A, 0x4A, 0x12), 0.6), length * 0.035, Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    edgeShade(p, slab, QColor(0xC8, 0x9A, 0x5A), length * 0.05);
    seasoning(p, slab, rng, 0.3, true);
}

// The stalk is an open curve with a slight random bend, turned into a closed outline so that it
// can be filled, marked and shaded like the other foods.
void asparagus(QPainter &p, Rng &rng, double length)
{
    const double L = length;
    QPainterPath stalk;
    stalk.moveTo(-L / 2, 0);
    stalk.quadTo(0, rng.jitter(8), L / 2 - 10, 0);
    QPainterPathStroker s;
    s.setWidth(L * 0.07);
    s.setCapStyle(Qt::RoundCap);
    // The round caps add half the stroke width at each end. For length 300 the stalk is 21 wide
    // and gains 10.5 per end, which makes up for the 10 units left off at the tip.
    const QPainterPath body = s.createStroke(stalk);
    p.fillPath(body, linearBrush(QPointF(-L / 2, 0), QPointF(L / 2, 0), QColor(0xB8, 0xC8, 0x7A), QColor(0x5A, 0x8A, 0x2E)));
    // Tip and scales.
    const QPainterPath tip = blob(QPointF(L / 2 - 6, 0), L * 0.07, L * 0.045, rng, 0.1);
    p.fillPath(tip, QColor(0x4A, 0x6E, 0x2A));
    for (int i = 0; i < 4; ++i) {
        const double x = -L * 0.2 + i * L * 0.15;
        QPainterPath scale;
        scale.moveTo(x, -L * 0.02);
        scale.lineTo(x + L * 0.04, -L * 0.035);
        p.strokePath(scale, QPen(QColor(0x4A, 0x6E, 0x2A), 2.5, Qt::SolidLine, Qt::RoundCap));
    }
    grillMarks(p, body, 80, L * 0.18, L * 0.035, rng, 0.8);
    edgeShade(p, body, QColor(0x3A, 0x5A, 0x1A), L * 0.02);
}

// For a plum this hands over to plumHalf at three quarters of the size and paints nothing itself.
// The peach is layered as skin, flesh, stone hollow and grill marks.
void peachHalf(QPainter &p, Rng &rng, double size, bool plum)
{
    if (plum) {
        plumHalf(p, rng, size * 0.75);
        return;
    }
    const double r = size / 2;
    const QPainterPath outer = blob(QPointF(0, 0), r, r * 0.95, rng, 0.03, 9);
    extrude(p, outer, size * 0.1, QColor(0xC8, 0x3A, 0x1E), QColor(0x7A, 0x1A, 0x10));
    p.fillPath(outer, radialBrush(QPointF(r * 0.3, r * 0.3), r * 1.2, QColor(0xE8, 0x6A, 0x2A), QColor(0xB8, 0x2A, 0x1A)));
    QTransform t;
    t.scale(0.92, 0.92);
    const QPainterPath flesh = t.map(outer);
    QRadialGradient g(QPointF(0, 0), r);
    g.setColorAt(0, QColor(0xE8, 0x5A, 0x2A));
    // This stop matches the hollow's horizontal radius of 0.28 r, so the reddest flesh lies at the
    // stone and the colour has turned to orange around its edge.
    g.setColorAt(0.28, QColor(0xF8, 0xA8, 0x3A));
    g.setColorAt(0.7, QColor(0xFF, 0xC8, 0x58));
    g.setColorAt(1, QColor(0xF2, 0x9A, 0x30));
    p.fillPath(flesh, g);
    // The stone's hollow.
    const QPainterPath hollow = blob(QPointF(0, 0), r * 0.28, r * 0.36, rng, 0.08);
    p.fillPath(hollow, radialBrush(QPointF(r * 0.05, r * 0.08), r * 0.38, QColor(0x8A, 0x22, 0x14), QColor(0xC8, 0x4A, 0x22)));
    // The hollow is cut out of the path because a recess would not touch the grill.
    grillMarks(p, flesh.subtracted(hollow), rng.range(30, 50), size * 0.22, size * 0.05, rng, 0.8);
    // A thin translucent wash over flesh, marks and hollow ties their colours together.
    p.fillPath(flesh, withAlpha(QColor(0xC8, 0x6A, 0x10), 0.12));
    gloss(p, flesh, rng, 1.0, 4);
}

void watermelonWedge(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    // A wedge cut from a round slice: rind along the arc, red flesh to the point.
    QPainterPath wedge;
    wedge.moveTo(0, -r * 0.6);
    // Qt measures arc angles anticlockwise from three o'clock, so 240 plus a sweep of 60 is
    // centred on the bottom. The rectangle is centred on the wedge's point, which makes both
    // straight sides radii of the circle.
    wedge.arcTo(QRectF(-r, -r * 0.6 - r, 2 * r, 2 * r), 240, 60);
    wedge.closeSubpath();
    QTransform t;
    t.translate(0, r * 0.3);
    const QPainterPath w = t.map(wedge);
    extrude(p, w, size * 0.05, QColor(0x3E, 0x7A, 0x2A), QColor(0x1E, 0x4A, 0x14));
    p.fillPath(w, QColor(0x3E, 0x7A, 0x2A));
    QTransform inner;
    // Qt applies these steps to a point in reverse order: the wedge's tip at -0.3 r moves to the
    // origin, the shape is scaled, and the tip moves back. The straight sides shrink along
    // themselves, so a rind band appears just along the arc. With r 100, red reaches 84 from the
    // tip, pale 92 and green 100. The flesh transform below must use the same pivot.
    inner.translate(0, -r * 0.6 + r * 0.3);
    inner.scale(0.92, 0.92);
    inner.translate(0, r * 0.6 - r * 0.3);
    const QPainterPath pale = inner.map(w);
    p.fillPath(pale, QColor(0xE8, 0xF2, 0xC8));
    QTransform flesh;
    flesh.translate(0, -r * 0.6 + r * 0.3);
    flesh.scale(0.84, 0.84);
    flesh.translate(0, r * 0.6 - r * 0.3);
    const QPainterPath red = flesh.map(w);
    p.fillPath(red, radialBrush(QPointF(0, -r * 0.2), r, QColor(0xFF, 0x6A, 0x6A), QColor(0xD8, 0x2A, 0x3A)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2A, 0x1A, 0x14));
    for (int i = 0; i < 9; ++i) {
        const QPointF at = pointInside(red, rng);
        // Saved and restored per seed, or each translation and rotation would add to the one
        // before.
        p.save();
        p.translate(at);
        p.rotate(rng.range(-30, 30));
        p.drawEllipse(QPointF(0, 0), size * 0.012, size * 0.022);
        p.restore();
    }
    grillMarks(p, red, rng.range(20, 40), size * 0.14, size * 0.03, rng, 0.75);
    gloss(p, red, rng, 1.0, 3);
}

// Also serves as the plum version of peachHalf. The layers are alike, but the gradient runs from
// red at the stone to yellow at the rim, and the marks cross the stone area as well.
void plumHalf(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    const QPainterPath outer = blob(QPointF(0, 0), r, r * 0.9, rng, 0.03, 9);
    extrude(p, outer, size * 0.1, QColor(0x5A, 0x1E, 0x4A), QColor(0x2A, 0x0A, 0x24));
    p.fillPath(outer, QColor(0x4A, 0x1A, 0x42));
    QTransform t;
    t.scale(0.9, 0.9);
    const QPainterPath flesh = t.map(outer);
    p.fillPath(flesh, radialBrush(QPointF(0, 0), r, QColor(0xC8, 0x3A, 0x2A), QColor(0xF2, 0xB0, 0x3A)));
    p.fillPath(blob(QPointF(0, 0), r * 0.25, r * 0.35, rng, 0.1), QColor(0x8A, 0x2A, 0x1A));
    grillMarks(p, flesh, rng.range(30, 50), size * 0.24, size * 0.06, rng, 0.75);
    gloss(p, flesh, rng, 1.0, 3);
}

void cabbageSteak(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    const QPainterPath disc = blob(QPointF(0, 0), r, r * 0.92, rng, 0.05, 10);
    extrude(p, disc, size * 0.06, QColor(0xB8, 0xC8, 0x8A), QColor(0x6A, 0x7A, 0x4A));
    p.fillPath(disc, radialBrush(QPointF(0, r * 0.3), r, QColor(0xF2, 0xF4, 0xD8), QColor(0xA8, 0xC0, 0x6A)));
    // Folded leaves: wavy lines curving round the core.
    p.save();
    p.setClipPath(disc);
    for (int i = 0; i < 14; ++i) {
        QPainterPath leaf;
        const double rr = r * rng.range(0.2, 1.0);
        const double a0 = rng.range(0, 6.28);
        // Thirteen points 0.18 radians apart make an arc of about 124 degrees.
        for (int k = 0; k <= 12; ++k) {
            const double a = a0 + k * 0.18;
            // The sine of k adds a sideways ripple of up to 3 units. Arcs are flattened and
            // centred 0.2 r below the middle, so large ones leave the disc and rely on the clip.
            const QPointF pt(std::cos(a) * rr + std::sin(k * 1.3) * 3, std::sin(a) * rr * 0.9 + r * 0.2);
            if (k == 0)
                leaf.moveTo(pt);
            else
                leaf.lineTo(pt);
        }
        p.strokePath(leaf, QPen(withAlpha(QColor(0x7A, 0x9A, 0x4A), 0.6), 2.2, Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    // The core is painted after the leaves so that their lines appear to end behind it.
    p.fillPath(blob(QPointF(0, r * 0.45), r * 0.18, r * 0.3, rng, 0.1), QColor(0xF6, 0xF2, 0xD8));
    grillMarks(p, disc, rng.range(30, 50), size * 0.18, size * 0.045, rng, 0.9);
    edgeShade(p, disc, QColor(0x3A, 0x2A, 0x14), r * 0.15);
    seasoning(p, disc, rng, 0.7, false);
    gloss(p, disc, rng, 0.8, 3);
}

// Built like zucchiniRound but with three large pale seed pockets and no grill marks, so it looks
// raw.
void cucumberSlice(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    const QPainterPath flesh = rindedDisc(p, r, 0.9, QColor(0x3A, 0x6A, 0x2A), QColor(0xF2, 0xF6, 0xDA), QColor(0xC8, 0xDC, 0x9A));
    seedRing(p, rng, r * 0.3, 3, withAlpha(QColor(0xF8, 0xFA, 0xEA), 0.9), r * 0.14, r * 0.08);
    gloss(p, flesh, rng, 0.8, 1);
}

void pineappleRing(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    const QPainterPath rim = ellipse(QPointF(0, 0), r, r);
    extrude(p, rim, size * 0.06, QColor(0xE8, 0xB8, 0x4A), QColor(0xA8, 0x78, 0x2A));
    p.fillPath(rim, QColor(0xD8, 0xA8, 0x3A));
    // The hole is subtracted from the path itself, so the clip, grill marks and tint below all
    // leave it out.
    const QPainterPath flesh = ellipse(QPointF(0, 0), r * 0.92, r * 0.92).subtracted(ellipse(QPointF(0, 0), r * 0.22, r * 0.22));
    p.fillPath(flesh, radialBrush(QPointF(0, 0), r, QColor(0xFF, 0xE8, 0x7A), QColor(0xF2, 0xB8, 0x2A)));
    p.save();
    p.setClipPath(flesh);
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * kPi * i / 40 + rng.jitter(0.05);
        p.setPen(QPen(withAlpha(QColor(0xE0, 0x9A, 0x1A), 0.45), 1.6));
        p.drawLine(QPointF(std::cos(a) * r * 0.25, std::sin(a) * r * 0.25), QPointF(std::cos(a) * r, std::sin(a) * r));
    }
    p.restore();
    // The hole gets a pale opaque fill, so it does not show what lies beneath the ring.
    p.fillPath(ellipse(QPointF(0, 0), r * 0.22, r * 0.22), QColor(0xF6, 0xDA, 0x8A));
    grillMarks(p, flesh, rng.range(30, 50), size * 0.2, size * 0.05, rng, 0.85);
    p.fillPath(flesh, withAlpha(QColor(0xB8, 0x5A, 0x10), 0.12));
    edgeShade(p, rim, QColor(0x8A, 0x5A, 0x1A), r * 0.06);
    gloss(p, flesh, rng, 1.0, 4);
}

// Peel, flesh and chocolate all follow one curved spine, so bending the fruit means changing just
// that curve. Its control point at 0.16 L makes the middle sag by half as much, 0.08 L.
void bananaSplit(QPainter &p, Rng &rng, double length)
{
    const double L = length;
    QPainterPath spine;
    spine.moveTo(-L / 2, 0);
    spine.quadTo(0, L * 0.16, L / 2, 0);
    QPainterPathStroker s;
    s.setWidth(L * 0.2);
    s.setCapStyle(Qt::RoundCap);
    const QPainterPath peel = s.createStroke(spine);
    p.fillPath(peel, linearBrush(QPointF(0, -L * 0.1), QPointF(0, L * 0.2), QColor(0xC8, 0x9A, 0x3A), QColor(0x5A, 0x3A, 0x1A)));
    speckle(p, peel, rng, 40, 2, 6, QColor(0x3A, 0x22, 0x10), 0.3, 0.7);
    // The finished peel path is unaffected by the new width. At length 300 the strokes are 60 and
    // 36 wide, leaving 12 units of peel all round.
    s.setWidth(L * 0.12);
    const QPainterPath flesh = s.createStroke(spine);
    p.fillPath(flesh, linearBrush(QPointF(0, -L * 0.05), QPointF(0, L * 0.12), QColor(0xFF, 0xF0, 0xB8), QColor(0xE8, 0xC0, 0x6A)));
    grillMarks(p, flesh, 70, L * 0.12, L * 0.025, rng, 0.6);
    // Melted chocolate in the split.
    QPainterPath choc = spine.translated(0, L * 0.01);
    p.save();
    p.setClipPath(flesh);
    p.strokePath(choc, QPen(QColor(0x4A, 0x24, 0x14), L * 0.035, Qt::SolidLine, Qt::RoundCap));
    p.strokePath(choc.translated(-2, -2), QPen(withAlpha(Qt::white, 0.35), L * 0.008, Qt::SolidLine, Qt::RoundCap));
    p.restore();
    gloss(p, flesh, rng, 0.8, 3);
}

// The flag picks a fixed pear outline or a random round one, and with it the colours and the core.
// Everything derived from the outline, such as side, flesh and marks, is shared.
void appleRing(QPainter &p, Rng &rng, double size, bool pear)
{
    const double r = size / 2;
    QPainterPath outline = pear ? smoothClosed({QPointF(-r * 1.1, 0), QPointF(-r * 0.6, -r * 0.55), QPointF(0, -r * 0.6),
                                                QPointF(r * 0.6, -r * 0.9), QPointF(r * 1.1, -r * 0.1), QPointF(r * 0.7, r * 0.7),
                                                QPointF(0, r * 0.62), QPointF(-r * 0.6, r * 0.55)})
                                : blob(QPointF(0, 0), r, r * 0.95, rng, 0.03, 9);
    extrude(p, outline, size * 0.08, pear ? QColor(0xC8, 0xB0, 0x4A) : QColor(0xB8, 0x22, 0x1E), pear ? QColor(0x7A, 0x6A, 0x22) : QColor(0x6A, 0x10, 0x0E));
    p.fillPath(outline, pear ? QColor(0xA8, 0xA0, 0x3A) : QColor(0xB8, 0x22, 0x1E));
    QTransform t;
    t.scale(0.92, 0.92);
    const QPainterPath flesh = t.map(outline);
    p.fillPath(flesh, radialBrush(QPointF(0, 0), r * 1.1, QColor(0xFF, 0xF0, 0xC8), pear ? QColor(0xE8, 0xC8, 0x78) : QColor(0xF0, 0xD8, 0x98)));
    if (!pear) {
        p.fillPath(star(QPointF(0, 0), r * 0.28, r * 0.12, 5, 0.3), withAlpha(QColor(0xD8, 0xC0, 0x80), 0.8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4A, 0x2A, 0x14));
        for (int i = 0; i < 5; ++i) {
            // The pips are 72 degrees apart and use the same 0.3 offset that is passed to the
            // star, so changing one without the other would shift them against its points.
            const double a = 2 * kPi * i / 5 + 0.3;
            p.drawEllipse(QPointF(std::cos(a) * r * 0.13, std::sin(a) * r * 0.13), r * 0.04, r * 0.025);
        }
    } else {
        p.fillPath(blob(QPointF(r * 0.2, 0), r * 0.22, r * 0.16, rng, 0.1), QColor(0xE8, 0xD4, 0x98));
    }
    grillMarks(p, flesh, rng.range(30, 50), size * 0.24, size * 0.06, rng, 0.75);
    // The warm tint goes over the grill marks but under the cinnamon, which keeps the specks
    // crisp.
    p.fillPath(flesh, withAlpha(QColor(0xC8, 0x7A, 0x22), 0.15));
    speckle(p, flesh, rng, 40, 0.8, 2, QColor(0x8A, 0x4A, 0x1A), 0.3, 0.6);   // cinnamon
    gloss(p, flesh, rng, 0.9, 3);
}

// All tones but the seeds are derived from the given colour, so a new flavour needs no other
// change.
void iceCream(QPainter &p, Rng &rng, double size, const QColor &color)
{
    const double r = size / 2;
    // The puddle is larger than the scoop and shifted down and right. With r 100 it shows by about
    // 25 units on the right but 5 on the left, before the blobs' unevenness.
    const QPainterPath melt = blob(QPointF(r * 0.1, r * 0.1), r * 1.15, r * 1.05, rng, 0.12, 10);
    p.fillPath(melt, withAlpha(shade(color, 0.97), 0.9));
    const QPainterPath scoop = blob(QPointF(0, 0), r, r * 0.95, rng, 0.06, 12);
    p.fillPath(scoop, radialBrush(QPointF(-r * 0.35, -r * 0.35), r * 1.4, shade(color, 1.08), shade(color, 0.78)));
    p.save();
    p.setClipPath(scoop);
    for (int i = 0; i < 6; ++i) {
        QPainterPath ridge;
        const double a = rng.range(0, 2 * kPi);
        ridge.moveTo(std::cos(a) * r * 0.9, std::sin(a) * r * 0.9);
        // The curve ends about 69 degrees further round, while its control point stays near the
        // centre, so each ridge bows inwards like the trace of a scoop.
        ridge.quadTo(rng.jitter(r * 0.4), rng.jitter(r * 0.4), std::cos(a + 1.2) * r * 0.8, std::sin(a + 1.2) * r * 0.8);
        p.strokePath(ridge, QPen(withAlpha(shade(color, 0.8), 0.35), 3, Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    speckle(p, scoop, rng, 25, 0.8, 1.8, QColor(0x2A, 0x1A, 0x12), 0.5, 0.8);   // vanilla seeds
    gloss(p, scoop, rng, 0.7, 2);
}

void marshmallow(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    const QPainterPath m = blob(QPointF(0, 0), r, r * 0.92, rng, 0.05, 8);
    QRadialGradient g(QPointF(-r * 0.2, -r * 0.2), r * 1.1);
    g.setColorAt(0, QColor(0xFF, 0xF6, 0xE6));
    g.setColorAt(0.5, QColor(0xF2, 0xCC, 0x8A));
    // Beyond the last stop Qt continues its colour. The gradient is centred up and left, so the
    // lower right edge lies past its radius of 1.1 r and turns solid brown.
    g.setColorAt(1, QColor(0x9A, 0x5A, 0x22));
    p.fillPath(m, g);
    gloss(p, m, rng, 0.7, 1);
}

// Scatters berries without an outline or clip, later ones overlapping earlier ones. Their radii
// are fixed in painter units, so a larger spread thins the pile out instead of enlarging it. A
// count of zero or less draws none.
void berries(QPainter &p, Rng &rng, int count, double spread)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF c(rng.jitter(spread), rng.jitter(spread * 0.7));
        if (rng.chance(0.5)) {
            const double r = rng.range(9, 12);
            p.setBrush(radialBrush(c + QPointF(-3, -3), r * 1.4, QColor(0x5A, 0x6A, 0xB0), QColor(0x1E, 0x20, 0x48)));
            p.drawEllipse(c, r, r);
            p.setBrush(withAlpha(QColor(0x9A, 0xA8, 0xD0), 0.5));
            p.drawEllipse(c + QPointF(r * 0.2, r * 0.2), r * 0.25, r * 0.25);
        } else {
            const double r = rng.range(12, 15);
            for (int k = 0; k < 12; ++k) {
                const double a = 2 * kPi * k / 12;
                // Twelve small circles sit on a ring of 0.55 r. Neighbours are about 0.28 r apart
                // with radii of 0.42 r, so they overlap into one bumpy outline.
                const QPointF d = c + QPointF(std::cos(a) * r * 0.55, std::sin(a) * r * 0.55);
                p.setBrush(radialBrush(d + QPointF(-1, -1), r * 0.45, QColor(0xF2, 0x4A, 0x6A), QColor(0xA8, 0x12, 0x32)));
                p.drawEllipse(d, r * 0.42, r * 0.42);
            }
            // The ring leaves a gap of about 0.13 r at the centre, which this last circle covers.
            p.setBrush(radialBrush(c, r * 0.5, QColor(0xF2, 0x4A, 0x6A), QColor(0xA8, 0x12, 0x32)));
            p.drawEllipse(c, r * 0.45, r * 0.45);
        }
    }
}

void bread(QPainter &p, Rng &rng, double length)
{
    const double L = length;
    const QPainterPath slice = smoothClosed({QPointF(-L * 0.5, 0), QPointF(-L * 0.4, -L * 0.28), QPointF(0, -L * 0.33),
                                             QPointF(L * 0.42, -L * 0.26), QPointF(L * 0.5, 0), QPointF(L * 0.4, L * 0.24),
                                             QPointF(0, L * 0.3), QPointF(-L * 0.42, L * 0.25)});
    extrude(p, slice, L * 0.05, QColor(0xB8, 0x72, 0x30), QColor(0x7A, 0x42, 0x14));
    p.fillPath(slice, QColor(0xA8, 0x62, 0x24));
    QTransform t;
    // The factors differ so that the crust looks even on a slice that is longer than it is high.
    // At length 200 it is about 10 units both at the ends and at the top.
    t.scale(0.9, 0.85);
    const QPainterPath crumb = t.map(slice);
    p.fillPath(crumb, radialBrush(QPointF(-L * 0.1, -L * 0.1), L * 0.6, QColor(0xFA, 0xE8, 0xC0), QColor(0xE0, 0xB8, 0x78)));
    speckle(p, crumb, rng, 70, 1.5, 5, QColor(0xC8, 0x9A, 0x5A), 0.35, 0.7);
    grillMarks(p, crumb, rng.range(30, 50), L * 0.18, L * 0.045, rng, 0.9);
    edgeShade(p, crumb, QColor(0xB8, 0x7A, 0x30), L * 0.04);
    // About half the slices are glazed. The wash comes before the seasoning so that it does not
    // dull it.
    if (rng.chance(0.5)) {
        p.fillPath(crumb, withAlpha(QColor(0xE8, 0xB0, 0x30), 0.15));   // oil or garlic butter
        seasoning(p, crumb, rng, 0.5, true);
    }
}

// Has no extruded side, which makes it look thin. Bubbles take the place of grill marks.
void flatbread(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    const QPainterPath disc = blob(QPointF(0, 0), r, r * 0.9, rng, 0.06, 11);
    p.fillPath(disc, radialBrush(QPointF(-r * 0.2, -r * 0.2), r * 1.2, QColor(0xF8, 0xDE, 0xA6), QColor(0xD8, 0xA0, 0x58)));
    // Blistered bubbles with charred tops.
    for (int i = 0; i < 14; ++i) {
        const QPointF c = pointInside(disc, rng);
        // Bubble sizes are in painter units and do not follow the bread's size. Nothing clips
        // them, so one centred near the rim can bulge past it.
        const double br = rng.range(6, 18);
        p.fillPath(ellipse(c, br, br * 0.8), radialBrush(c + QPointF(-br * 0.3, -br * 0.3), br * 1.2, QColor(0xFF, 0xF0, 0xCC), QColor(0xD0, 0x90, 0x48)));
        // The char covers half the bubble's width and height, off centre to the right. The random
        // opacity ranges from lightly toasted to nearly black.
        p.fillPath(ellipse(c + QPointF(br * 0.2, -br * 0.1), br * 0.5, br * 0.4), withAlpha(QColor(0x3A, 0x22, 0x12), rng.range(0.3, 0.8)));
    }
    edgeShade(p, disc, QColor(0xA8, 0x6A, 0x2A), r * 0.1);
    seasoning(p, disc, rng, 0.3, true);
}

} // namespace art
