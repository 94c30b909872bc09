/*
 * Paints the meat items around the local origin by stacking layers: usually a side wall or base
 * colour, then browning, marks and rim shading, with seasoning and light near the end. The look
 * structures supply colours and proportions, and a colour with zero alpha switches a feature off
 * or selects another way of drawing. The burger is assembled from the bottom up and reuses the
 * bacon strip as one of its layers. Shapes and details come from the caller's generator in call
 * order, so inserting a random draw changes everything painted after it.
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

// Values are given by position and must follow the field order of CutLook. The inside colour is
// left at its transparent default, so steak draws the cut whole until a caller sets it.
CutLook beefCut()
{
    return {QColor(0x7E, 0x34, 0x16), QColor(0x3E, 0x16, 0x08), QColor(0xF0, 0xD8, 0xAE), false, 420, 290};
}

// The bone flag only has an effect while the inside colour stays transparent, since steak draws
// the bone in its uncut branch.
CutLook porkCut()
{
    return {QColor(0xC8, 0x78, 0x34), QColor(0x6E, 0x30, 0x0E), QColor(0xF2, 0xDE, 0xBC), true, 400, 280};
}

namespace {

// The seared top of a cut: browned, marked, seasoned and glossy.
void searedTop(QPainter &p, Rng &rng, const QPainterPath &meat, const CutLook &look, double markAngle,
               double markOffset)
{
    const double w = look.width;
    // Low contrast keeps the browning near the middle of the ramp, so the grill marks stand out
    // against it.
    mottled(p, meat, browningRamp(look.crustDark, look.crust), 60, rng, 0.55);
    speckle(p, meat, rng, 200, 1.5, 4, shade(look.crustDark, 0.5), 0.15, 0.4);
    // The marks get their own generator, seeded from the offset alone: 0.5 gives seed 507. Pieces
    // of one steak pass the same offset and so receive matching stripes, whatever the main
    // generator has done in between.
    Rng marks(static_cast<std::uint64_t>(markOffset * 1000) + 7);
    grillMarks(p, meat, markAngle, w * 0.16, w * 0.045, marks);
    // The rim shading goes over the stripes so that they darken with the edge. Seasoning comes
    // afterwards to stay crisp, and the light goes on last.
    edgeShade(p, meat, shade(look.crustDark, 0.5), 16);
    seasoning(p, meat, rng, 1.0, rng.chance(0.35));
    topLight(p, meat, 0.6);
    gloss(p, meat, rng, 0.9, 6);
}

} // namespace

// Outline, mark angle and mark offset are chosen once, before the two ways of drawing part. The
// sliced version then cuts that same outline into pieces, so they still belong to one steak.
void steak(QPainter &p, Rng &rng, const CutLook &look)
{
    const double w = look.width;
    const double h = look.height;
    const QPainterPath meat = blob(QPointF(0, 0), w / 2, h / 2, rng, 0.12, 7);
    const double depth = h * 0.07;
    const double markAngle = rng.range(28, 44);
    const double markOffset = rng.uniform();
    QPainterPath cap;
    if (look.fat.alpha() > 0) {
        QPainterPath side;
        side.addRect(QRectF(w * 0.05, -h, w, h * 1.05));
        // The cap is what remains of a copy moved right and up once the meat is taken away: a
        // crescent at the upper right. For 420 by 290 the copy moves 8.4 across and 16 up, and the
        // side rectangle keeps only the part right of x = 21 and above y = 14.5.
        cap = meat.translated(w * 0.02, -h * 0.055).subtracted(meat).intersected(side);
    }
    if (look.inside.alpha() == 0) {
        // Meat and fat share one wall, so no dark step shows between them. It comes first because
        // it also covers the area of the top face.
        extrude(p, meat.united(cap), depth, shade(look.crustDark, 0.9), shade(look.crustDark, 0.55));
        if (!cap.isEmpty()) {
            mottled(p, cap, {shade(look.fat, 0.62), shade(look.fat, 0.8), look.fat, shade(look.fat, 1.08)}, 18, rng);
            edgeShade(p, cap, QColor(0x8A, 0x50, 0x22), 8);
        }
        searedTop(p, rng, meat, look, markAngle, markOffset);
        if (look.bone) {
            // A chop: the rib bone along one side.
            p.save();
            p.setClipPath(meat);
            QPainterPath boneBand;
            // The band runs from -0.6 to -0.43 of the width while the meat ends near -0.5, so
            // about 7% of the width shows as bone, or 28 units on a cut 400 wide. Intersecting
            // with the meat gives the bone the cut's own outer curve.
            boneBand.addRect(QRectF(-w * 0.6, -h, w * 0.17, 2 * h));
            const QPainterPath bone = meat.intersected(boneBand);
            p.fillPath(bone, linearBrush(QPointF(-w * 0.48, 0), QPointF(-w * 0.43, 0), QColor(0xF6, 0xEC, 0xD8), QColor(0xC8, 0xA6, 0x7A)));
            speckle(p, bone, rng, 20, 1.5, 4, QColor(0x6A, 0x3A, 0x1A), 0.2, 0.5);
            edgeShade(p, bone, QColor(0x7A, 0x5A, 0x38), 8);
            p.restore();
            // The bone's fill covered part of the rim shaded earlier, so the rim is shaded once
            // more to tie bone and meat together.
            edgeShade(p, meat, shade(look.crustDark, 0.5), 12);
        }
        return;
    }
    // Whole on the left, the right end cut into slices that fan out to show the inside.
    const double cut = w * 0.12;
    QPainterPath left;
    left.addRect(QRectF(-w, -h, w + cut, 2 * h));
    const QPainterPath whole = meat.intersected(left);
    const int slices = 3;
    const double sliceWidth = (w / 2 - cut) / slices;
    // Starts with the outermost slice and leaves the whole piece for last, so where neighbours or
    // their walls meet, the one nearer the whole piece lies on top.
    for (int i = slices - 1; i >= 0; --i) {
        QPainterPath band;
        band.addRect(QRectF(cut + i * sliceWidth, -h, sliceWidth + 0.5, 2 * h));
        const QPainterPath piece = meat.intersected(band);
        // Each slice moves 0.55 of a slice width further than the one before it, which opens equal
        // gaps. With slices of 53.2 by 290 the first moves 29.3 right and 7.3 down, the third 87.8
        // right and 21.8 down.
        const QPointF shift((i + 1) * sliceWidth * 0.55, (i + 1) * h * 0.025);
        p.save();
        p.translate(shift);
        // The turn is about the steak's centre and not the slice's own, so outer slices also swing
        // downwards and the row fans out in an arc.
        p.rotate((i + 1) * 2.5);
        extrude(p, piece, depth, shade(look.crustDark, 0.9), shade(look.crustDark, 0.55));
        // The piece keeps its place in the steak's coordinates and only the painter has moved, so
        // the stripes continue from one slice to the next.
        searedTop(p, rng, piece, look, markAngle, markOffset);
        // The cut face, tilted towards the viewer: crust edge, grey band, pink centre.
        QPainterPath faceBand;
        // The face takes the left 62% of the slice, about 33 of 53.2 units. The seared top stays
        // visible on the rest.
        faceBand.addRect(QRectF(cut + i * sliceWidth, -h, sliceWidth * 0.62, 2 * h));
        const QPainterPath face = piece.intersected(faceBand);
        p.fillPath(face, look.crustDark);
        QTransform inset;
        // Moving to the strip's centre line and back makes it shrink in place. Scaling alone would
        // pull it towards x = 0. A face 33 units wide becomes 26.4 here, leaving 3.3 units of
        // crust on either side.
        inset.translate(cut + i * sliceWidth + sliceWidth * 0.31, 0);
        inset.scale(0.8, 0.9);
        inset.translate(-(cut + i * sliceWidth + sliceWidth * 0.31), 0);
        const QPainterPath grey = inset.map(face);
        p.fillPath(grey, QColor(0x9E, 0x5E, 0x48));
        QTransform inset2;
        inset2.translate(cut + i * sliceWidth + sliceWidth * 0.31, 0);
        // A stronger shrink of the same face, not of the grey one: 33 units become about 20.5, so
        // a grey band remains around the pink.
        inset2.scale(0.62, 0.8);
        inset2.translate(-(cut + i * sliceWidth + sliceWidth * 0.31), 0);
        const QPainterPath pink = inset2.map(face);
        p.fillPath(pink, radialBrush(pink.boundingRect().center(), h * 0.45, shade(look.inside, 1.1), shade(look.inside, 0.9)));
        // Shading the rim in the grey band's colour softens the boundary between the two.
        edgeShade(p, pink, QColor(0x9E, 0x5E, 0x48), 6);
        gloss(p, pink, rng, 0.8, 2);
        p.restore();
    }
    // Painted after the slices, so the whole piece covers any part of them or their walls that
    // reaches beneath it.
    extrude(p, whole.united(cap), depth, shade(look.crustDark, 0.9), shade(look.crustDark, 0.55));
    if (!cap.isEmpty()) {
        mottled(p, cap, {shade(look.fat, 0.62), shade(look.fat, 0.8), look.fat, shade(look.fat, 1.08)}, 18, rng);
        edgeShade(p, cap, QColor(0x8A, 0x50, 0x22), 8);
    }
    searedTop(p, rng, whole, look, markAngle, markOffset);
}

// The transparent fat colour does two things in slicedMeat: it leaves out the marbling and gives
// the uncut end grill marks.
SliceLook mediumRareBeef()
{
    return {QColor(0x5A, 0x26, 0x12), QColor(0x8E, 0x5A, 0x48), QColor(0xC4, 0x5A, 0x58), QColor(0, 0, 0, 0), 6, 250, 90};
}

// A visible fat colour brings marbling and leaves the grill marks off the uncut end. Its alpha of
// 150 lets the meat show through the lines.
SliceLook brisketSlices()
{
    return {QColor(0x26, 0x18, 0x12), QColor(0xC2, 0x4E, 0x40), QColor(0x93, 0x5E, 0x46), QColor(0xF0, 0xD9, 0xB8, 150), 6, 280, 90};
}

SliceLook porkLoinSlices()
{
    return {QColor(0xB0, 0x62, 0x28), QColor(0xE6, 0xBC, 0x9A), QColor(0xF4, 0xD6, 0xC2), QColor(0, 0, 0, 0), 6, 220, 110};
}

SliceLook duckSlices()
{
    return {QColor(0xB0, 0x68, 0x2C), QColor(0xF2, 0xE0, 0xBE), QColor(0xB8, 0x44, 0x50), QColor(0, 0, 0, 0), 6, 210, 80};
}

SliceLook turkeySlices()
{
    return {QColor(0xC4, 0x7E, 0x36), QColor(0xF5, 0xE4, 0xCF), QColor(0xF7, 0xEA, 0xDA), QColor(0, 0, 0, 0), 6, 240, 100};
}

namespace {

// A slice outline: a rounded, slightly irregular bar along y.
QPainterPath sliceShape(double halfW, double halfH, const QVector<double> &jitter)
{
    // The wobble is passed in and not drawn here, so one set of values can shape several nested
    // outlines that stay in step.
    QVector<QPointF> pts;
    const int n = static_cast<int>(jitter.size());
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double c = std::cos(a);
        const double s = std::sin(a);
        // An exponent below 1 pushes points towards the corners of the box: at 45 degrees the
        // factor is 0.83 instead of 0.71, which turns the ellipse into a rounded bar. The power is
        // taken of the absolute value and the sign put back, as a negative base with a fractional
        // exponent gives no real number.
        const double x = halfW * std::copysign(std::pow(std::abs(c), 0.55), c);
        const double y = halfH * std::copysign(std::pow(std::abs(s), 0.55), s);
        pts.append(QPointF(x, y) * (1.0 + jitter[i]));
    }
    return smoothClosed(pts);
}

} // namespace

void slicedMeat(QPainter &p, Rng &rng, const SliceLook &look)
{
    // The uncut end of the roast, then the slices shingled against it so that
    // each shows most of its cut face.
    const int n = look.slices;
    // The step equals half a slice's width, so each slice covers the right half of the one before.
    // For a thickness of 90, slices are 111.6 wide and 55.8 apart.
    const double step = look.thickness * 0.62;
    // Centres the row, then moves it right by half a thickness to make room for the uncut end. Six
    // slices of thickness 90 have their centres from -94.5 to 184.5.
    const double start = -step * (n - 1) / 2.0 + look.thickness * 0.5;
    {
        // Placed so that the first slice overlaps it: at thickness 90 its right edge is near -112
        // while the first slice begins near -150.
        const QPainterPath heel = blob(QPointF(start - look.thickness * 1.15, 0), look.thickness * 0.95, look.length * 0.5, rng, 0.05, 9);
        extrude(p, heel, look.thickness * 0.18, shade(look.crust, 0.8), shade(look.crust, 0.45));
        mottled(p, heel, browningRamp(shade(look.crust, 0.6), shade(look.crust, 1.35)), 30, rng, 0.6);
        if (look.fat.alpha() == 0)
            grillMarks(p, heel, rng.range(30, 50), look.thickness * 0.5, look.thickness * 0.12, rng, 0.8);
        seasoning(p, heel, rng, 1.2, rng.chance(0.4));
        edgeShade(p, heel, shade(look.crust, 0.4), look.thickness * 0.12);
        topLight(p, heel, 0.5);
        gloss(p, heel, rng, 0.8, 4);
    }
    for (int i = 0; i < n; ++i) {
        QVector<double> jitter;
        for (int k = 0; k < 18; ++k)
            jitter.append(rng.jitter(0.035));
        p.save();
        // Drift and turn grow with the index, so the row curves: the sixth slice sits about 20
        // units lower and is turned by about 12.5 degrees.
        p.translate(start + i * step, rng.jitter(6) + i * 4);
        p.rotate(rng.jitter(3) + i * 2.5);
        const double halfW = look.thickness * 0.62;
        const double halfH = look.length / 2 * rng.range(0.92, 1.05);
        const QPainterPath outer = sliceShape(halfW, halfH, jitter);
        // The slice casts a soft shadow on its neighbour.
        for (int s = 3; s >= 1; --s)
            p.fillPath(outer.translated(-3.0 * s, 2.0 * s), withAlpha(Qt::black, 0.07));
        p.fillPath(outer, look.crust);
        speckle(p, outer, rng, 40, 1, 3, shade(look.crust, 0.6), 0.2, 0.5);
        const double crustWidth = look.thickness * 0.08;
        // The layers nest by reducing the half sizes. At thickness 90 the half widths are 55.8 for
        // the crust, 48.6 for the ring and 41.4 for the centre.
        const QPainterPath ring = sliceShape(halfW - crustWidth, halfH - crustWidth, jitter);
        p.fillPath(ring, look.ring);
        const double ringWidth = look.thickness * 0.08;
        const QPainterPath inside = sliceShape(halfW - crustWidth - ringWidth, halfH - crustWidth - ringWidth * 1.6, jitter);
        p.fillPath(inside, linearBrush(QPointF(0, -halfH), QPointF(0, halfH), shade(look.inside, 1.06),
                                      shade(look.inside, 0.92)));
        // Soft blend from the ring into the centre.
        edgeShade(p, inside, look.ring, ringWidth * 0.8);
        if (look.fat.alpha() > 0) {
            for (int f = 0; f < 3; ++f) {
                QPainterPath line;
                const double y = rng.range(-halfH * 0.6, halfH * 0.6);
                // The line spans the full width of the slice, and the clip to the ring keeps fat
                // off the crust.
                line.moveTo(-halfW, y);
                line.cubicTo(-halfW * 0.3, y + rng.jitter(14), halfW * 0.3, y + rng.jitter(14), halfW, y + rng.jitter(10));
                p.save();
                p.setClipPath(ring);
                p.strokePath(line, QPen(look.fat, rng.range(2, 4.5), Qt::SolidLine, Qt::RoundCap));
                p.restore();
            }
        }
        // Meat fibres and the moist sheen of a fresh cut.
        p.save();
        // Fibres are drawn over the whole height and trimmed here to the rounded centre, so they
        // do not streak the ring or crust.
        p.setClipPath(inside);
        for (int f = 0; f < 10; ++f) {
            const double x = rng.range(-halfW, halfW);
            p.setPen(QPen(withAlpha(shade(look.inside, 0.8), 0.22), rng.range(0.8, 1.8)));
            p.drawLine(QPointF(x, -halfH), QPointF(x + rng.jitter(6), halfH));
        }
        p.restore();
        topLight(p, outer, 0.5);
        gloss(p, inside, rng, 0.6, 2);
        // Only the crust rim is seasoned, but the count follows the box around the whole slice, so
        // the flakes sit close together like a rub. A slice of 111.6 by 250 gets 77 flakes of
        // pepper.
        seasoning(p, outer.subtracted(ring), rng, 2.5, false);
        p.restore();
    }
}

void ribs(QPainter &p, Rng &rng, const QColor &glaze, int bones)
{
    const double w = 480;
    const double h = 210;
    // The rack: an arched slab, thicker at the meaty end.
    QVector<QPointF> outline;
    // The upper edge runs left to right and the lower one comes back right to left, so the points
    // form a single loop that does not cross itself.
    for (int i = 0; i <= 10; ++i) {
        const double t = i / 10.0;
        outline.append(QPointF(-w / 2 + w * t, -h / 2 + std::sin(t * std::numbers::pi) * -14 + rng.jitter(5)));
    }
    for (int i = 10; i >= 0; --i) {
        const double t = i / 10.0;
        // The slab is 210 units thick at the left and tapers to about 181 at the right.
        const double thick = h * (0.86 + 0.14 * (1 - t));
        outline.append(QPointF(-w / 2 + w * t, -h / 2 + thick + std::sin(t * std::numbers::pi) * -10 + rng.jitter(5)));
    }
    const QPainterPath rack = smoothClosed(outline);
    extrude(p, rack, 18, shade(glaze, 0.7), shade(glaze, 0.35));
    // Bone ends along the lower edge.
    const QRectF b = rack.boundingRect();
    for (int i = 0; i < bones; ++i) {
        // Bones sit in the middle of equal shares of the width and the cuts further down fall on
        // the borders between shares, so each bone has its own portion.
        const double x = b.left() + b.width() * (i + 0.5) / bones;
        // Drawn before the rack's surface, which then hides the upper ends. Of 58 units, 28 reach
        // below the rack's bounding box.
        const QPainterPath bone = roundedRect(QRectF(x - 11, b.bottom() - 30, 22, 58), 10);
        p.fillPath(bone, linearBrush(QPointF(x - 11, 0), QPointF(x + 11, 0), QColor(0xF1, 0xE2, 0xC8), QColor(0xC8, 0xA5, 0x78)));
        speckle(p, bone, rng, 8, 1.5, 3.5, QColor(0x5A, 0x2A, 0x12), 0.3, 0.6);
        edgeShade(p, bone, QColor(0x70, 0x48, 0x24), 5);
    }
    mottled(p, rack, {shade(glaze, 0.4), shade(glaze, 0.62), glaze, shade(glaze, 1.2), shade(glaze, 1.4)}, 60, rng, 0.5);
    // Shades the rack from clear at the top to 30% black at the bottom, so the slab looks rounded.
    p.fillPath(rack, linearBrush(QPointF(0, b.top()), QPointF(0, b.bottom()), withAlpha(Qt::white, 0.0), withAlpha(Qt::black, 0.3)));
    speckle(p, rack, rng, 120, 3, 9, shade(glaze, 0.3), 0.15, 0.45);
    // Cuts between the bones.
    p.save();
    p.setClipPath(rack);
    // Starts at 1 and stops before the last border, so seven bones get six cuts and the outer ends
    // stay whole.
    for (int i = 1; i < bones; ++i) {
        const double x = b.left() + b.width() * i / bones + rng.jitter(4);
        QPainterPath cut;
        cut.moveTo(x + rng.jitter(4), b.top());
        cut.cubicTo(x + 6, b.top() + h * 0.3, x - 6, b.top() + h * 0.7, x + rng.jitter(4), b.bottom());
        // The light line goes in first, 3 units to the right. The dark cut then covers part of it
        // and leaves a lit edge beside the groove.
        p.strokePath(cut.translated(3, 0), QPen(withAlpha(shade(glaze, 1.5), 0.35), 4));
        p.strokePath(cut, QPen(withAlpha(shade(glaze, 0.35), 0.75), 4.5, Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    grillMarks(p, rack, rng.range(-30, -15), 60, 14, rng, 0.6);
    edgeShade(p, rack, shade(glaze, 0.4), 22);
    topLight(p, rack, 0.6);
    gloss(p, rack, rng, 1.2, 16);
    // Sesame and spring onion on some racks.
    if (rng.chance(0.5)) {
        p.save();
        p.setClipPath(rack);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 26; ++i) {
            const QPointF pt = pointInside(rack, rng);
            p.save();
            p.translate(pt);
            p.rotate(rng.range(0, 180));
            p.setBrush(QColor(0xF6, 0xEB, 0xD2));
            p.drawEllipse(QPointF(0, 0), 4, 2.2);
            p.restore();
        }
        for (int i = 0; i < 14; ++i) {
            const QPointF pt = pointInside(rack, rng);
            p.setBrush(QColor(0x6E, 0xA8, 0x3C));
            p.drawEllipse(pt, 5, 5);
            // A paler disc on the green one leaves a ring, like a cut through a hollow stalk.
            p.setBrush(QColor(0xB8, 0xDA, 0x8A));
            p.drawEllipse(pt, 2.6, 2.6);
        }
        p.restore();
    }
}

void pulledPork(QPainter &p, Rng &rng)
{
    const QPainterPath mound = blob(QPointF(0, 0), 170, 125, rng, 0.12, 12);
    // A dark base under the strands, so gaps between them read as depth.
    p.fillPath(mound, radialBrush(QPointF(-30, -30), 190, QColor(0x9A, 0x56, 0x32), QColor(0x5A, 0x2C, 0x18)));
    const QColor tones[] = {QColor(0xA8, 0x62, 0x3C), QColor(0xC2, 0x80, 0x56), QColor(0x7A, 0x3C, 0x22),
                            QColor(0xD4, 0x9A, 0x70), QColor(0x5E, 0x2A, 0x16), QColor(0xB5, 0x6E, 0x46)};
    p.save();
    QPainterPathStroker grow;
    grow.setWidth(24);
    // The stroke is 24 wide and centred on the edge, which extends the clip by 12 units. Strands
    // can overhang the mound a little, giving a ragged outline, but long ones are still cut off.
    p.setClipPath(mound.united(grow.createStroke(mound)));
    for (int i = 0; i < 520; ++i) {
        const QPointF start = pointInside(mound, rng);
        // Half a turn covers each direction, since a strand has no front or back. The vertical
        // part is reduced to 70%, which lays the strands flatter.
        const double a = rng.range(0, std::numbers::pi);
        const double len = rng.range(18, 60);
        const QPointF dir(std::cos(a) * len, std::sin(a) * len * 0.7);
        QPainterPath shred;
        shred.moveTo(start - dir / 2);
        shred.quadTo(start + QPointF(rng.jitter(10), rng.jitter(10)), start + dir / 2);
        // The argument has to match the number of tones in the array.
        const QColor c = tones[rng.index(6)];
        const double width = rng.range(3, 8);
        // Shadow, strand and highlight are finished before the next strand begins. Later strands
        // therefore lie over earlier ones with their own shadow, which drawing all shadows first
        // would lose.
        p.strokePath(shred.translated(1.5, 2), QPen(withAlpha(QColor(0x3A, 0x18, 0x0A), 0.3), width, Qt::SolidLine, Qt::RoundCap));
        p.strokePath(shred, QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        p.strokePath(shred.translated(-0.8, -1.2), QPen(withAlpha(shade(c, 1.35), 0.45), width * 0.35, Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    // Sauce caught in the strands.
    speckle(p, mound, rng, 40, 4, 10, QColor(0x7A, 0x20, 0x10), 0.25, 0.5);
    gloss(p, mound, rng, 0.7, 8);
}

SausageLook paprikaSausage()
{
    return {QColor(0xA4, 0x3A, 0x1E), QColor(0x5A, 0x1C, 0x0E), 330, 58, 0.1};
}

SausageLook paleSausage()
{
    return {QColor(0xC8, 0x8E, 0x56), QColor(0x7E, 0x4A, 0x22), 300, 60, 0.06};
}

void sausage(QPainter &p, Rng &rng, const SausageLook &look)
{
    // Round caps add half a thickness at each end, so the spine is shortened by one thickness. A
    // length of 330 and thickness of 58 give a spine of 272 between its ends.
    const double L = look.length - look.thickness;
    const double sag = look.length * look.curve;
    QPainterPath spine;
    spine.moveTo(-L / 2, 0);
    // A quadratic curve reaches only half the height of its control point, hence the doubling: a
    // sag of 33 needs the control point at 66.
    spine.quadTo(0, sag * 2, L / 2, 0);
    QPainterPathStroker stroker;
    stroker.setWidth(look.thickness);
    stroker.setCapStyle(Qt::RoundCap);
    // Simplifying merges overlapping parts of the stroked outline, so the rim shading follows the
    // outside of the sausage and no inner lines.
    const QPainterPath body = stroker.createStroke(spine).simplified();
    mottled(p, body, browningRamp(look.dark, look.base), 22, rng, 0.8);
    speckle(p, body, rng, 140, 1.2, 3.2, shade(look.base, 1.5), 0.15, 0.45);
    grillMarks(p, body, rng.range(58, 72), look.thickness * 0.95, look.thickness * 0.24, rng, 0.9);
    edgeShade(p, body, look.dark, look.thickness * 0.32);
    // Rounded highlight along the top of the casing.
    const QPainterPath ridge = spine.translated(0, -look.thickness * 0.2);
    p.save();
    p.setClipPath(body);
    p.strokePath(ridge, QPen(withAlpha(shade(look.base, 1.5), 0.35), look.thickness * 0.25, Qt::SolidLine, Qt::RoundCap));
    QPainterPath spec;
    spec.moveTo(-L * 0.32, sag * 0.7 - look.thickness * 0.24);
    spec.quadTo(-L * 0.1, sag * 1.1 - look.thickness * 0.26, L * 0.05, sag * 1.0 - look.thickness * 0.25);
    p.strokePath(spec, QPen(withAlpha(Qt::white, 0.55), look.thickness * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.restore();
    // Twisted casing at both ends.
    for (const int side : {-1, 1}) {
        // Close to the tip of the rounded end: for a length of 330 it lies at 160.4 of 165.
        const QPointF end(side * (L / 2 + look.thickness * 0.42), 0);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(look.dark, 0.85));
        p.drawEllipse(end, look.thickness * 0.09, look.thickness * 0.12);
    }
}

void bacon(QPainter &p, Rng &rng, double length)
{
    const double w = length * 0.22;
    QVector<QPointF> top;
    QVector<QPointF> bottom;
    for (int i = 0; i <= 12; ++i) {
        const double x = -length / 2 + length * i / 12.0;
        // The same wave goes to the upper and lower edge, so the strip ripples without changing
        // its width by more than the small jitter.
        const double wave = std::sin(i * 1.3 + rng.jitter(0.4)) * w * 0.18;
        top.append(QPointF(x, -w / 2 + wave + rng.jitter(1.5)));
        bottom.append(QPointF(x, w / 2 + wave + rng.jitter(1.5)));
    }
    QVector<QPointF> ring = top;
    // The lower edge is added backwards to continue from the right end. In its own order, the
    // outline would cross itself.
    for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
        ring.append(*it);
    const QPainterPath strip = smoothClosed(ring);
    mottled(p, strip, {QColor(0x5A, 0x18, 0x0C), QColor(0x8A, 0x2E, 0x18), QColor(0xA8, 0x44, 0x26), QColor(0xC0, 0x66, 0x3A)}, 14, rng);
    // Fat streaks along the strip.
    p.save();
    p.setClipPath(strip);
    for (int k = 0; k < 3; ++k) {
        // The streaks lie at a quarter, half and three quarters of the way between the edges, so
        // they follow the strip's waves.
        const double f = 0.25 + 0.25 * k;
        QVector<QPointF> line;
        for (int i = 0; i <= 12; ++i)
            line.append(top[i] + (bottom[i] - top[i]) * f + QPointF(0, rng.jitter(1.5)));
        p.strokePath(smoothOpen(line), QPen(withAlpha(QColor(0xF0, 0xC8, 0xA0), 0.75), w * rng.range(0.05, 0.1), Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    speckle(p, strip, rng, 60, 1.5, 4, QColor(0x4A, 0x14, 0x08), 0.2, 0.5);
    edgeShade(p, strip, QColor(0x4A, 0x16, 0x0A), 8);
    gloss(p, strip, rng, 0.6, 3);
}

namespace {

QPainterPath wobblyBand(double left, double right, double top, double bottom, Rng &rng, double wobble, int n = 14)
{
    QVector<QPointF> pts;
    for (int i = 0; i <= n; ++i)
        pts.append(QPointF(left + (right - left) * i / n, top + rng.jitter(wobble)));
    // One extra point on either side bulges out by 15% of the height, which rounds the ends. A
    // band 62 high gains about 9 units on each side.
    pts.append(QPointF(right + (bottom - top) * 0.15, (top + bottom) / 2));
    for (int i = n; i >= 0; --i)
        pts.append(QPointF(left + (right - left) * i / n, bottom + rng.jitter(wobble)));
    pts.append(QPointF(left - (bottom - top) * 0.15, (top + bottom) / 2));
    return smoothClosed(pts);
}

void patty(QPainter &p, Rng &rng, const BurgerLook &look, double top, double bottom)
{
    const QPainterPath meat = wobblyBand(-158, 158, top, bottom, rng, 4);
    mottled(p, meat, browningRamp(shade(look.patty, 0.55), shade(look.patty, 1.35)), 9, rng);
    // Darkens the patty towards its underside, before the crumbs are added so that their contrast
    // stays even.
    p.fillPath(meat, linearBrush(QPointF(0, top), QPointF(0, bottom), withAlpha(Qt::white, 0.0), withAlpha(Qt::black, 0.35)));
    speckle(p, meat, rng, 320, 1.5, 4.5, shade(look.patty, 0.45), 0.2, 0.6);
    speckle(p, meat, rng, 200, 1.2, 3.5, shade(look.patty, 1.6), 0.15, 0.45);
    edgeShade(p, meat, shade(look.patty, 0.35), 10);
    gloss(p, meat, rng, 0.5, 4);
}

void cheeseSlice(QPainter &p, Rng &rng, double top)
{
    QPainterPath cheese;
    cheese.moveTo(-160, top);
    cheese.lineTo(160, top);
    cheese.lineTo(162, top + 12);
    double x = 162;
    // Gives four to six drips. The lower edge is traced from right to left, each drip starting
    // where the last one ended.
    const int drips = 4 + rng.index(3);
    for (int i = 0; i < drips; ++i) {
        const double next = 162 - 324.0 * (i + 1) / drips;
        const double mid = (x + next) / 2 + rng.jitter(10);
        const double depth = rng.range(18, 44);
        // Two curves make a drip: down to its tip, then back up to 12 below the top. Their control
        // points at the tip share its height, so the tip is round and not pointed.
        cheese.cubicTo(x - 6, top + 14, mid + 14, top + depth, mid, top + depth);
        cheese.cubicTo(mid - 14, top + depth, next + 6, top + 14, next, top + 12);
        x = next;
    }
    cheese.closeSubpath();
    p.fillPath(cheese, linearBrush(QPointF(0, top), QPointF(0, top + 40), QColor(0xFF, 0xC8, 0x3A), QColor(0xEE, 0x96, 0x1C)));
    edgeShade(p, cheese, QColor(0xC8, 0x6E, 0x10), 6);
    gloss(p, cheese, rng, 0.9, 4);
}

} // namespace

void burger(QPainter &p, Rng &rng, const BurgerLook &look)
{
    // Each layer is painted over the ones below, and y then moves up by less than the layer's
    // height. The overlap closes the gaps: a patty 62 high moves y by only 56. A new layer has to
    // subtract its own share, or the next one will cover it.
    double y = 160;   // the bottom of the stack; layers go upwards
    // Bottom bun.
    QPainterPath bottomBun;
    bottomBun.moveTo(-150, y - 50);
    bottomBun.lineTo(150, y - 50);
    bottomBun.cubicTo(152, y - 20, 140, y, 112, y);
    bottomBun.lineTo(-112, y);
    bottomBun.cubicTo(-140, y, -152, y - 20, -150, y - 50);
    bottomBun.closeSubpath();
    p.fillPath(bottomBun, linearBrush(QPointF(0, y - 50), QPointF(0, y), shade(look.bun, 1.18), shade(look.bun, 0.62)));
    speckle(p, bottomBun, rng, 40, 1, 3, shade(look.bun, 0.6), 0.2, 0.4);
    edgeShade(p, bottomBun, shade(look.bun, 0.45), 8);
    y -= 48;
    const int patties = look.doublePatty ? 2 : 1;
    for (int i = 0; i < patties; ++i) {
        patty(p, rng, look, y - 62, y);
        y -= 56;
        if (look.cheese) {
            // After the patty's step of 56, y - 6 is exactly its upper edge, so the cheese starts
            // there and its drips run down over the meat.
            cheeseSlice(p, rng, y - 6);
            y -= 10;
        }
    }
    if (look.bacon) {
        p.save();
        p.translate(-40, y - 6);
        // The two strips tilt in opposite directions and are shifted sideways, so that both stay
        // visible.
        p.rotate(-4);
        bacon(p, rng, 300);
        p.restore();
        p.save();
        p.translate(50, y - 10);
        p.rotate(5);
        bacon(p, rng, 260);
        p.restore();
        y -= 22;
    }
    if (look.onion) {
        const QPainterPath ring = wobblyBand(-150, 150, y - 10, y, rng, 1.5);
        p.fillPath(ring, QColor(0xE9, 0xD3, 0xE6));
        p.strokePath(ring, QPen(QColor(0x8E, 0x3A, 0x7A), 2.5));
        y -= 8;
    }
    if (look.tomato) {
        const QPainterPath slice = wobblyBand(-148, 148, y - 20, y, rng, 2);
        p.fillPath(slice, linearBrush(QPointF(0, y - 20), QPointF(0, y), QColor(0xF2, 0x52, 0x3A), QColor(0xB8, 0x22, 0x18)));
        // A thin, pale band inside the slice suggests the wet flesh between the skins.
        p.fillPath(wobblyBand(-140, 140, y - 15, y - 11, rng, 1), withAlpha(QColor(0xFF, 0x9A, 0x80), 0.6));
        y -= 17;
    }
    // Ruffled lettuce, wider than the bun.
    {
        QPainterPath leaf;
        const double top = y - 18;
        const double bottom = y + 10;
        leaf.moveTo(-176, top + 8);
        const int waves = 11;
        // The upper edge is drawn left to right with shallow waves, then the lower one right to
        // left with deeper ones. The control points stay halfway between wave ends, so only the
        // height of a wave varies.
        for (int i = 0; i < waves; ++i) {
            const double x0 = -176 + 352.0 * i / waves;
            const double x1 = -176 + 352.0 * (i + 1) / waves;
            leaf.quadTo((x0 + x1) / 2, top - rng.range(0, 6), x1, top + rng.jitter(3));
        }
        for (int i = waves; i > 0; --i) {
            const double x0 = -176 + 352.0 * i / waves;
            const double x1 = -176 + 352.0 * (i - 1) / waves;
            leaf.quadTo((x0 + x1) / 2, bottom + rng.range(6, 16), x1, bottom + rng.jitter(3));
        }
        leaf.closeSubpath();
        p.fillPath(leaf, linearBrush(QPointF(0, top), QPointF(0, bottom + 12), QColor(0xA8, 0xD4, 0x5C), QColor(0x5E, 0x98, 0x2E)));
        p.save();
        p.setClipPath(leaf);
        for (int i = 0; i < 9; ++i) {
            const double x = -160 + 320.0 * i / 8 + rng.jitter(10);
            p.setPen(QPen(withAlpha(QColor(0xE2, 0xF2, 0xB8), 0.6), 2));
            p.drawLine(QPointF(x, top + 4), QPointF(x + rng.jitter(10), bottom + 10));
        }
        p.restore();
        edgeShade(p, leaf, QColor(0x3E, 0x6E, 0x1C), 5);
        y -= 12;
    }
    // The top bun: a glossy dome with sesame seeds.
    const double base = y + 4;
    const double crown = base - 150;
    QPainterPath dome;
    dome.moveTo(-164, base);
    dome.cubicTo(-172, crown + 40, -100, crown, 0, crown);
    dome.cubicTo(100, crown, 172, crown + 40, 164, base);
    dome.cubicTo(120, base + 8, -120, base + 8, -164, base);
    dome.closeSubpath();
    QRadialGradient g(QPointF(-50, crown + 40), 230);
    g.setColorAt(0, shade(look.bun, 1.35));
    g.setColorAt(0.55, look.bun);
    g.setColorAt(1, shade(look.bun, 0.55));
    mottled(p, dome, {shade(look.bun, 0.62), shade(look.bun, 0.8), look.bun, shade(look.bun, 1.15)}, 40, rng, 0.6);
    p.save();
    // The gradient that rounds the dome is laid on at 65%, so the mottled crust beneath it still
    // shows.
    p.setOpacity(0.65);
    p.fillPath(dome, g);
    p.restore();
    speckle(p, dome, rng, 60, 1, 3, shade(look.bun, 0.7), 0.15, 0.35);
    edgeShade(p, dome, shade(look.bun, 0.45), 14);
    // Soft highlight on the crown.
    p.save();
    p.setClipPath(dome);
    QRadialGradient hi(QPointF(-60, crown + 36), 70);
    hi.setColorAt(0, withAlpha(Qt::white, 0.45));
    hi.setColorAt(1, withAlpha(Qt::white, 0.0));
    // The rectangle is larger than the light itself, which fades to nothing 70 units from its
    // centre. The clip keeps it on the bun.
    p.fillRect(QRectF(-170, crown, 340, 160), hi);
    p.restore();
    if (look.seeds) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 34; ++i) {
            const QPointF pt(rng.range(-130, 130), rng.range(crown + 18, base - 30));
            const QPointF rel = pt - QPointF(0, base);
            // Drops seeds outside an ellipse that stays within the dome, so 34 is an upper limit.
            // At 132 above the base, a seed in the middle gives 0.89 and stays, while one 130 to
            // the side gives 1.64 and is skipped.
            if ((rel.x() * rel.x()) / (150.0 * 150.0) + (rel.y() * rel.y()) / (140.0 * 140.0) > 0.92)
                continue;
            p.save();
            p.translate(pt);
            p.rotate(rng.range(-60, 60));
            // A dark copy drawn first and slightly offset shows as a thin shadow that seats the
            // seed on the crust.
            p.setBrush(withAlpha(shade(look.bun, 0.5), 0.5));
            p.drawEllipse(QPointF(0.8, 1.2), 5, 2.8);
            p.setBrush(QColor(0xFB, 0xF1, 0xD8));
            p.drawEllipse(QPointF(0, 0), 5, 2.8);
            p.restore();
        }
    }
}

} // namespace art
