/*
 * Paints cooked poultry and seafood as layered vector art with QPainter, around the painter's
 * origin, so the caller sets position and rotation through the transform. The poultry shapes build
 * an outline and pass it to skin, which adds browning, cracks, glaze, grill marks and lighting;
 * the seafood shapes stack similar layers themselves. Bigger pieces reuse smaller ones, as the
 * whole bird does with drumstick, under a saved and turned painter. Paint order is what hides
 * joints: a part drawn early is covered where a later one overlaps it. One Rng runs through the
 * drawing, so adding, dropping or moving a draw changes the random details that come after it.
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

SkinLook goldenSkin()
{
    // The last colour is fully transparent, and skin tests the glaze alpha, so this look gets no
    // tint layer and the weaker gloss of 0.7.
    return {QColor(0xE8, 0x9E, 0x3E), QColor(0x8A, 0x3E, 0x10), QColor(0, 0, 0, 0)};
}

SkinLook paprikaSkin()
{
    // An alpha of 45 out of 255 tints the skin by about 18 percent and also switches skin to its
    // full gloss.
    return {QColor(0xD4, 0x76, 0x30), QColor(0x7A, 0x30, 0x0E), QColor(0xB0, 0x40, 0x14, 45)};
}

SkinLook stickyGlaze()
{
    // The strongest tint of the three looks: 60 out of 255 is about 24 percent.
    return {QColor(0xC8, 0x76, 0x2A), QColor(0x6A, 0x2C, 0x0C), QColor(0x8A, 0x3A, 0x10, 60)};
}

namespace {

// Golden, crisp skin over `path`.
void skin(QPainter &p, Rng &rng, const QPainterPath &path, const SkinLook &look, double marks, double markWidth)
{
    // The layers below take their sizes from this box, so one recipe serves a small wing and a
    // whole body without extra parameters.
    const QRectF b = path.boundingRect();
    // The side wall goes down first because the top surface has to cover it. Its depth is 8
    // percent of the shorter side, so a box of 200 by 100 gets 8 units.
    extrude(p, path, std::min(b.width(), b.height()) * 0.08, shade(look.dark, 0.9), shade(look.dark, 0.5));
    mottled(p, path, browningRamp(look.dark, look.base), 34, rng, 0.7);
    // The bright centre sits left of and above the middle, and the tint turns dark towards the
    // rim. Both ends are translucent, which lets the mottling show through.
    p.fillPath(path, radialBrush(QPointF(b.left() + b.width() * 0.4, b.top() + b.height() * 0.35),
                                 std::max(b.width(), b.height()) * 0.7, withAlpha(shade(look.base, 1.3), 0.3),
                                 withAlpha(look.dark, 0.35)));
    // The count follows the area of the bounding box, one per 400 square units: 200 by 100 gives
    // 50.
    speckle(p, path, rng, static_cast<int>(b.width() * b.height() / 400), 1.2, 3.5, shade(look.dark, 0.6), 0.12, 0.35);
    // Crackled skin.
    p.save();
    // Cracks start inside the outline but may run past it, so they need the clip.
    p.setClipPath(path);
    // The bound is a double, so a fraction adds one more pass: a box of 200 by 100 gives 8 cracks,
    // and an area of 21250 gives 9 rather than 8.5. Even a very small shape therefore gets one.
    for (int i = 0; i < b.width() * b.height() / 2500; ++i) {
        const QPointF pt = pointInside(path, rng);
        QPainterPath crack;
        crack.moveTo(pt);
        crack.quadTo(pt + QPointF(rng.jitter(8), rng.jitter(8)), pt + QPointF(rng.jitter(14), rng.jitter(14)));
        p.strokePath(crack, QPen(withAlpha(shade(look.dark, 0.8), 0.3), rng.range(1, 2.2), Qt::SolidLine, Qt::RoundCap));
    }
    // The clip ends here, since the layers that follow are handed the path themselves.
    p.restore();
    // The glaze lies over speckles and cracks but under the grill marks, so it does not tint the
    // marks.
    if (look.glaze.alpha() > 0)
        p.fillPath(path, look.glaze);
    // Passing 0 for marks leaves out the grill marks and also the random draw for their angle, as
    // the whole bird does for its body, wings and thighs.
    if (marks > 0)
        grillMarks(p, path, rng.range(30, 50), marks, markWidth, rng, 0.85);
    // Edge shade, top light and gloss come last so that they also fall on the grill marks and tie
    // the layers into one surface.
    edgeShade(p, path, shade(look.dark, 0.7), std::min(b.width(), b.height()) * 0.12);
    topLight(p, path, 0.8);
    gloss(p, path, rng, look.glaze.alpha() > 0 ? 1.0 : 0.7, 6);
}

// Draws a bone end with its shaft running to the right. The point is the middle between the two
// lobes, and shaftTo is an x coordinate, not a length, so it must lie to the right of that point.
void boneKnob(QPainter &p, Rng &rng, const QPointF &at, double r, double shaftTo)
{
    QPainterPath bone;
    bone.addRoundedRect(QRectF(at.x(), at.y() - r * 0.55, shaftTo - at.x(), r * 1.1), r * 0.5, r * 0.5);
    // The lobes are centred 0.62 r above and below the point with a half height of 0.74 r, so they
    // overlap by 0.24 r in the middle and also overlap the shaft.
    bone.addEllipse(at + QPointF(0, -r * 0.62), r * 0.78, r * 0.74);
    bone.addEllipse(at + QPointF(0, r * 0.62), r * 0.78, r * 0.74);
    // With the default odd-even rule the overlaps of shaft and lobes would turn into holes. The
    // winding rule must be set before simplified, which merges the parts into one outline, so the
    // edge shade follows only the outside.
    bone.setFillRule(Qt::WindingFill);
    const QPainterPath shape = bone.simplified();
    p.fillPath(shape, radialBrush(at + QPointF(-r * 0.3, -r * 0.5), r * 2.2, QColor(0xFB, 0xF1, 0xDE), QColor(0xC8, 0xA8, 0x80)));
    speckle(p, shape, rng, 10, 1, 2.5, QColor(0x6A, 0x3A, 0x1A), 0.2, 0.5);
    edgeShade(p, shape, QColor(0x8A, 0x64, 0x3A), r * 0.35);
}

} // namespace

// Bone to the left, thick end of the meat to the right. The knob must be painted before the meat,
// which hides the cut end of the shaft: at length 250 the shaft runs to x = -25 while the meat
// already begins near -77.
void drumstick(QPainter &p, Rng &rng, const SkinLook &look, double length)
{
    const double L = length;
    boneKnob(p, rng, QPointF(-L * 0.47, 0), L * 0.065, -L * 0.1);
    const QPainterPath meat = smoothClosed({QPointF(-L * 0.26, -L * 0.06), QPointF(-L * 0.05, -L * 0.13),
                                            QPointF(L * 0.16, -L * 0.21), QPointF(L * 0.36, -L * 0.18),
                                            QPointF(L * 0.5, -L * 0.02), QPointF(L * 0.42, L * 0.16),
                                            QPointF(L * 0.2, L * 0.21), QPointF(-L * 0.04, L * 0.13),
                                            QPointF(-L * 0.26, L * 0.06), QPointF(-L * 0.31, 0)});
    skin(p, rng, meat, look, L * 0.16, L * 0.04);
}

// The outline spans the full length, from -0.5 to 0.5, and about 0.42 of it in height, tapering to
// the left. The grill mark sizes scale with the length as well.
void chickenBreast(QPainter &p, Rng &rng, const SkinLook &look, double length)
{
    const double L = length;
    const QPainterPath meat = smoothClosed({QPointF(-L * 0.5, L * 0.02), QPointF(-L * 0.36, -L * 0.14),
                                            QPointF(-L * 0.05, -L * 0.22), QPointF(L * 0.3, -L * 0.2),
                                            QPointF(L * 0.5, -L * 0.04), QPointF(L * 0.4, L * 0.14),
                                            QPointF(L * 0.08, L * 0.2), QPointF(-L * 0.28, L * 0.14)});
    skin(p, rng, meat, look, L * 0.13, L * 0.035);
}

// Unlike the fixed outlines of breast and drumstick, this one is drawn from the Rng on each call,
// so two thighs of the same size differ in shape. It is roughly 1.1 size wide and 0.84 size high.
void chickenThigh(QPainter &p, Rng &rng, const SkinLook &look, double size)
{
    const QPainterPath meat = blob(QPointF(0, 0), size * 0.55, size * 0.42, rng, 0.16, 9);
    skin(p, rng, meat, look, size * 0.2, size * 0.06);
}

// The Rng, not the caller, picks the cut: a bit under half of the wings become drumettes and the
// rest flats. A caller that needs a fixed cut can't ask for one here.
void wing(QPainter &p, Rng &rng, const SkinLook &look, double length)
{
    const double L = length;
    if (rng.chance(0.45)) {
        // Drumette: a small, plump drumstick.
        drumstick(p, rng, look, L * 1.05);
        return;
    }
    // Flat: a paddle between two joint ends.
    const QPainterPath flat = smoothClosed({QPointF(-L * 0.34, -L * 0.1), QPointF(-L * 0.12, -L * 0.22),
                                            QPointF(L * 0.16, -L * 0.24), QPointF(L * 0.34, -L * 0.12),
                                            QPointF(L * 0.38, L * 0.06), QPointF(L * 0.2, L * 0.2),
                                            QPointF(-L * 0.14, L * 0.18), QPointF(-L * 0.36, L * 0.08)});
    // The joint ends are painted before the skin so that the meat covers their inner parts and
    // only the outer tips stick out.
    for (const double x : {-L * 0.37, L * 0.4}) {
        const QPainterPath knob = ellipse(QPointF(x, 0), L * 0.045, L * 0.06);
        p.fillPath(knob, radialBrush(QPointF(x - 2, -2), L * 0.08, QColor(0xFB, 0xF1, 0xDE), QColor(0xC8, 0xA8, 0x80)));
    }
    skin(p, rng, flat, look, L * 0.22, L * 0.05);
}

// Works in fixed units, with a body about 400 wide, and takes no size, so another size has to come
// from the painter's scale. The two poses share only the helpers; the spatchcock branch returns
// early.
void wholeChicken(QPainter &p, Rng &rng, const SkinLook &look, bool spatchcock)
{
    if (spatchcock) {
        // Opened flat, breast up: legs splayed to the back corners, wings at the front.
        for (const int side : {-1, 1}) {
            // Save and restore around each part keep its translation and turn from adding up with
            // the next one.
            p.save();
            p.translate(-120, side * 150);
            // The turn points the wing outward and to the left on both sides: side 1 gives 145
            // degrees, down and left in Qt's y-down space, and side -1 gives 215 degrees, up and
            // left. The body painted next covers the inner ends.
            p.rotate(180 - side * 35);
            wing(p, rng, look, 150);
            p.restore();
        }
        const QPainterPath body = smoothClosed({QPointF(-200, 0), QPointF(-170, -130), QPointF(-40, -185),
                                                QPointF(110, -175), QPointF(180, -90), QPointF(190, 90),
                                                QPointF(110, 175), QPointF(-40, 185), QPointF(-170, 130)});
        skin(p, rng, body, look, 62, 15);
        for (const int side : {-1, 1}) {
            p.save();
            p.translate(160, side * 150);
            p.rotate(side * 40);
            drumstick(p, rng, look, 250);
            p.restore();
        }
        seasoning(p, body, rng, 0.6, true);
        return;
    }
    // Whole bird, breast up, the tied legs at the back (right).
    for (const int side : {-1, 1}) {
        // The tucked wings go under the body, so only their outer edges remain visible. They pass
        // 0 for marks, like the body.
        p.save();
        p.translate(-95, side * 112);
        p.rotate(side * 12);
        const QPainterPath tucked = ellipse(QPointF(0, 0), 80, 36);
        skin(p, rng, tucked, look, 0, 0);
        p.restore();
    }
    const QPainterPath body = smoothClosed({QPointF(-205, 0), QPointF(-175, -88), QPointF(-70, -128),
                                            QPointF(60, -140), QPointF(165, -105), QPointF(200, 0),
                                            QPointF(165, 105), QPointF(60, 140), QPointF(-70, 128), QPointF(-175, 88)});
    skin(p, rng, body, look, 0, 0);
    // The breastbone ridge: light on top, a soft valley on each side.
    p.save();
    // The soft strokes spread wider than the lines they follow, and the clip keeps them from
    // spilling over the edge of the bird.
    p.setClipPath(body);
    QPainterPath ridge;
    ridge.moveTo(-180, -4);
    ridge.cubicTo(-80, -14, 20, -12, 90, -2);
    softShade(p, ridge, shade(look.base, 1.5), 30, 0.4);
    // The same curve is shifted by 44 to either side, so the valleys stay parallel to the ridge.
    // Changing the ridge moves all three.
    softShade(p, ridge.translated(0, -44), shade(look.dark, 0.8), 22, 0.22);
    softShade(p, ridge.translated(0, 44), shade(look.dark, 0.8), 22, 0.22);
    p.restore();
    // Thighs bulging at the back, drumsticks crossing with the bone ends out.
    for (const int side : {-1, 1}) {
        p.save();
        p.translate(95, side * 92);
        p.rotate(side * 10);
        skin(p, rng, ellipse(QPointF(0, 0), 85, 58), look, 0, 0);
        p.restore();
    }
    for (const int side : {-1, 1}) {
        p.save();
        p.translate(150, side * 48);
        // A half turn brings the bone, which drumstick draws on its left, round to the right. With
        // length 190 the knob sits 89 units from the centre, so after the 22 degree tilt it lands
        // near x = 233, beyond the body's edge at 200.
        p.rotate(180 + side * 22);
        drumstick(p, rng, look, 190);
        p.restore();
    }
    // Seasoning comes last and follows the body outline, so it also falls on the thighs and
    // drumsticks where they overlap the body.
    seasoning(p, body, rng, 0.5, true);
}

FishLook troutLook()
{
    // The true flag makes wholeFish add both the pink side band and the dark spots; the other two
    // looks leave them out.
    return {QColor(0x6E, 0x6A, 0x58), QColor(0xE8, 0xD8, 0xC0), true, 460, 140};
}

FishLook seaBreamLook()
{
    // The deepest of the three: 190 over 420 is about 0.45 of the length, against 0.30 for the
    // trout and 0.26 for the mackerel.
    return {QColor(0x8A, 0x8E, 0x8C), QColor(0xEE, 0xE6, 0xD8), false, 420, 190};
}

FishLook mackerelLook()
{
    return {QColor(0x3E, 0x5A, 0x62), QColor(0xE4, 0xE0, 0xD4), false, 460, 120};
}

// Draws a fish with its head to the left and its tail to the right. The outline is the same for
// every look and is stretched by length and height, so the looks differ in proportion, colour and
// spots only.
void wholeFish(QPainter &p, Rng &rng, const FishLook &look)
{
    const double L = look.length;
    const double H = look.height;
    const QColor finColor = shade(look.back, 0.75);
    // Fins first, under the body.
    QPainterPath dorsal;
    dorsal.moveTo(-L * 0.16, -H * 0.42);
    dorsal.quadTo(-L * 0.05, -H * 0.78, L * 0.12, -H * 0.62);
    dorsal.lineTo(L * 0.22, -H * 0.3);
    dorsal.closeSubpath();
    QPainterPath pelvic;
    pelvic.moveTo(-L * 0.05, H * 0.4);
    pelvic.quadTo(L * 0.02, H * 0.7, L * 0.12, H * 0.58);
    pelvic.lineTo(L * 0.14, H * 0.3);
    pelvic.closeSubpath();
    QPainterPath tail;
    // The tail begins at 0.34 L but the body reaches 0.38 L, so the body covers the joint. At
    // length 460 the overlap is about 18 units.
    tail.moveTo(L * 0.34, 0);
    tail.cubicTo(L * 0.4, -H * 0.1, L * 0.46, -H * 0.38, L * 0.52, -H * 0.48);
    tail.quadTo(L * 0.47, -H * 0.1, L * 0.5, 0);
    tail.quadTo(L * 0.47, H * 0.1, L * 0.52, H * 0.48);
    tail.cubicTo(L * 0.46, H * 0.38, L * 0.4, H * 0.1, L * 0.34, 0);
    tail.closeSubpath();
    for (const QPainterPath &fin : {dorsal, pelvic, tail}) {
        p.fillPath(fin, withAlpha(finColor, 0.92));
        p.save();
        p.setClipPath(fin);
        const QRectF fb = fin.boundingRect();
        for (int i = 0; i < 12; ++i) {
            // Dividing by 11 for 12 rays puts the first on the left edge of the fin and the last
            // on the right edge.
            const double x = fb.left() + fb.width() * i / 11.0;
            p.setPen(QPen(withAlpha(shade(finColor, 0.6), 0.5), 1.5));
            // Rays start at mid height and run 2 units past the top and bottom of the box; the
            // clip trims them to the fin.
            p.drawLine(QPointF(x, fb.center().y()), QPointF(x + fb.width() * 0.1, fb.top() - 2));
            p.drawLine(QPointF(x, fb.center().y()), QPointF(x + fb.width() * 0.1, fb.bottom() + 2));
        }
        p.restore();
        edgeShade(p, fin, QColor(0x2A, 0x1A, 0x10), 6);
    }
    // Body.
    QPainterPath body;
    body.moveTo(-L * 0.5, H * 0.02);
    body.cubicTo(-L * 0.46, -H * 0.3, -L * 0.25, -H * 0.52, -L * 0.02, -H * 0.5);
    body.cubicTo(L * 0.18, -H * 0.46, L * 0.3, -H * 0.2, L * 0.38, -H * 0.08);
    body.lineTo(L * 0.38, H * 0.08);
    body.cubicTo(L * 0.3, H * 0.2, L * 0.18, H * 0.46, -L * 0.02, H * 0.5);
    body.cubicTo(-L * 0.25, H * 0.52, -L * 0.46, H * 0.3, -L * 0.5, H * 0.02);
    body.closeSubpath();
    // The side wall must be laid before the body fill, which covers the part that falls inside the
    // outline.
    extrude(p, body, H * 0.08, shade(look.belly, 0.7), shade(look.back, 0.4));
    QLinearGradient g(0, -H * 0.5, 0, H * 0.5);
    g.setColorAt(0, shade(look.back, 0.85));
    g.setColorAt(0.45, mix(look.back, look.belly, 0.55));
    g.setColorAt(1, look.belly);
    p.fillPath(body, g);
    // A golden, grilled cast over the skin.
    p.fillPath(body, radialBrush(QPointF(0, 0), L * 0.5, withAlpha(QColor(0xD8, 0x9A, 0x4A), 0.35),
                                 withAlpha(QColor(0x9A, 0x5A, 0x22), 0.3)));
    if (look.spots) {
        p.save();
        p.setClipPath(body);
        p.fillRect(QRectF(-L * 0.5, -H * 0.06, L, H * 0.12), withAlpha(QColor(0xE0, 0x8A, 0x88), 0.35));
        p.restore();
        // Spots are kept to the upper side behind the head by cutting the body with a box. For 460
        // by 140 the box runs from x = -138 to 184 and from y = -140 to -7, just above the middle
        // line.
        speckle(p, body.intersected(roundedRect(QRectF(-L * 0.3, -H, L * 0.7, H * 0.95), 0)), rng, 90, 1.5, 3.5,
                QColor(0x2A, 0x22, 0x1C), 0.45, 0.8);
    }
    // Scales: rows of faint arcs.
    p.save();
    p.setClipPath(body);
    for (double x = -L * 0.26; x < L * 0.36; x += L * 0.035) {
        for (double y = -H * 0.5; y < H * 0.5; y += H * 0.09) {
            // Shifts every second column by half a row so that the scales interlock. Adding L
            // keeps the column number positive, since the remainder of a negative number could be
            // -1. The quotient starts near 21.14 and grows by one per column, which keeps it clear
            // of whole numbers where rounding could flip the cast.
            const double yy = y + (static_cast<int>((x + L) / (L * 0.035)) % 2) * H * 0.045;
            p.setPen(QPen(withAlpha(Qt::white, 0.14), 1.3));
            // Qt counts arc angles in sixteenths of a degree. Going from -70 through 140 degrees,
            // the arc is centred on three o'clock, so the scales bulge towards the tail.
            p.drawArc(QRectF(x - L * 0.02, yy - H * 0.045, L * 0.04, H * 0.09), -70 * 16, 140 * 16);
        }
    }
    p.restore();
    // Scored cuts across the body.
    p.save();
    p.setClipPath(body);
    for (int i = 0; i < 3; ++i) {
        // Cuts sit at -0.12, 0.01 and 0.14 of the length: for 460 that is about -55, 5 and 64, all
        // behind the gill.
        const double x = -L * 0.12 + i * L * 0.13;
        QPainterPath cut;
        cut.moveTo(x - L * 0.03, -H * 0.4);
        cut.quadTo(x + L * 0.03, 0, x - L * 0.01, H * 0.38);
        p.strokePath(cut, QPen(withAlpha(QColor(0xF6, 0xE8, 0xD6), 0.8), 5, Qt::SolidLine, Qt::RoundCap));
        // The thinner dark line, shifted 2.5 to the right, covers part of the pale one and makes
        // the cut look deep.
        p.strokePath(cut.translated(2.5, 0), QPen(withAlpha(QColor(0x5A, 0x34, 0x1C), 0.5), 2.5, Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    // Marks go over scales and cuts but before the head, so the gill line, eye and mouth stay
    // readable on top.
    grillMarks(p, body, rng.range(50, 65), L * 0.12, L * 0.03, rng, 0.9);
    // Head: gill cover, eye and mouth.
    QPainterPath gill;
    gill.moveTo(-L * 0.27, -H * 0.38);
    gill.cubicTo(-L * 0.22, -H * 0.15, -L * 0.22, H * 0.15, -L * 0.28, H * 0.38);
    p.save();
    p.setClipPath(body);
    p.strokePath(gill, QPen(withAlpha(QColor(0x4A, 0x2E, 0x1E), 0.55), 4, Qt::SolidLine, Qt::RoundCap));
    p.strokePath(gill.translated(-4, 0), QPen(withAlpha(Qt::white, 0.3), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.restore();
    const QPointF eye(-L * 0.4, -H * 0.1);
    const double er = H * 0.075;
    // drawEllipse strokes its outline with the current pen, unlike fillPath, so the pen is
    // switched off for the eye.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0xEE, 0xE2));
    p.drawEllipse(eye, er, er);
    p.setBrush(QColor(0x2A, 0x24, 0x20));
    p.drawEllipse(eye, er * 0.55, er * 0.55);
    p.setBrush(withAlpha(Qt::white, 0.8));
    p.drawEllipse(eye + QPointF(-er * 0.2, -er * 0.2), er * 0.18, er * 0.18);
    QPainterPath mouth;
    mouth.moveTo(-L * 0.5, H * 0.04);
    mouth.quadTo(-L * 0.46, H * 0.1, -L * 0.43, H * 0.08);
    p.strokePath(mouth, QPen(withAlpha(QColor(0x3A, 0x22, 0x16), 0.7), 2.5, Qt::SolidLine, Qt::RoundCap));
    // The final shading comes after the head so that it covers gill, eye and mouth as well as the
    // flank.
    edgeShade(p, body, QColor(0x3A, 0x26, 0x18), H * 0.12);
    topLight(p, body, 0.6);
    gloss(p, body, rng, 0.8, 6);
}

// The salmon flag selects only colours, line weight and mark strength; the outline and the order
// of layers are shared by both kinds. Height is fixed at 0.46 of the length.
void fishFillet(QPainter &p, Rng &rng, bool salmon, double length)
{
    const double L = length;
    const double H = L * 0.46;
    const QPainterPath flesh = smoothClosed({QPointF(-L * 0.5, -H * 0.2), QPointF(-L * 0.3, -H * 0.46),
                                             QPointF(L * 0.2, -H * 0.5), QPointF(L * 0.48, -H * 0.36),
                                             QPointF(L * 0.5, H * 0.2), QPointF(L * 0.3, H * 0.48),
                                             QPointF(-L * 0.2, H * 0.46), QPointF(-L * 0.48, H * 0.22)});
    // Thick flesh over the skin.
    extrude(p, flesh, H * 0.12, salmon ? QColor(0xD8, 0x66, 0x40) : QColor(0xE8, 0xD8, 0xC0), salmon ? QColor(0x4A, 0x4E, 0x54) : QColor(0x6A, 0x5E, 0x4E));
    const QColor base = salmon ? QColor(0xF2, 0x84, 0x58) : QColor(0xF6, 0xEC, 0xDE);
    const QColor edge = salmon ? QColor(0xC8, 0x52, 0x30) : QColor(0xD8, 0xB0, 0x78);
    p.fillPath(flesh, radialBrush(QPointF(-L * 0.1, -H * 0.2), L * 0.6, shade(base, 1.08), edge));
    // Muscle flakes: curved lines across the fillet.
    p.save();
    p.setClipPath(flesh);
    // A new random step is drawn after each line, so the spacing is uneven and 13 to 17 lines
    // cover the 1.15 L range. The number of draws varies with it. Starting and ending beyond the
    // fillet lets the bent lines reach both ends.
    for (double x = -L * 0.55; x < L * 0.6; x += L * rng.range(0.07, 0.095)) {
        QPainterPath line;
        line.moveTo(x, -H * 0.6);
        line.cubicTo(x + L * 0.08, -H * 0.2, x - L * 0.06, H * 0.2, x + L * 0.04, H * 0.6);
        p.strokePath(line, QPen(withAlpha(salmon ? QColor(0xFF, 0xE6, 0xD6) : QColor(0xC8, 0xB0, 0x90),
                                          salmon ? 0.6 : 0.45), salmon ? 3.2 : 2.0, Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    grillMarks(p, flesh, rng.range(35, 55), L * 0.14, L * 0.035, rng, salmon ? 0.9 : 0.8);
    // The pale fish gets a thin golden tint, laid over the flakes and the grill marks too.
    if (!salmon)
        p.fillPath(flesh, withAlpha(QColor(0xD8, 0x96, 0x40), 0.18));
    edgeShade(p, flesh, shade(edge, 0.7), H * 0.12);
    topLight(p, flesh, 0.6);
    gloss(p, flesh, rng, 0.9, 6);
}

// Draws a cross-section cut. The notch subtracted from the blob reaches from 0.6 r down to 1.3 r,
// past the lower edge, so it opens the outline at the bottom instead of leaving a hole.
void fishSteak(QPainter &p, Rng &rng, double size)
{
    const double r = size / 2;
    QPainterPath slice = blob(QPointF(0, 0), r, r * 0.86, rng, 0.05, 10);
    // Belly cavity notch.
    slice = slice.subtracted(ellipse(QPointF(0, r * 0.95), r * 0.22, r * 0.35));
    // The whole slice is filled dark, and the flesh, shrunk to 92 percent, goes on top, leaving a
    // rim of skin: at r = 100 about 8 units wide. The scaling works from the origin, so the slice
    // has to stay centred there for an even rim.
    p.fillPath(slice, QColor(0x6A, 0x62, 0x58));
    QTransform t;
    t.scale(0.92, 0.92);
    const QPainterPath flesh = t.map(slice);
    p.fillPath(flesh, radialBrush(QPointF(-r * 0.2, -r * 0.2), r, QColor(0xFA, 0xF2, 0xE4), QColor(0xE0, 0xC4, 0x98)));
    p.save();
    p.setClipPath(flesh);
    for (int i = 1; i < 5; ++i) {
        p.setPen(QPen(withAlpha(QColor(0xC4, 0xA4, 0x7A), 0.5), 2));
        // Two sets of rings are centred 0.6 r to the left and right, with radii from 0.2 r to 0.8
        // r. Each arc spans 300 degrees, and the starts at 30 and -150 turn the 60 degree gaps
        // towards each other, facing the middle.
        p.drawArc(QRectF(-r * i / 5.0 - r * 0.6, -r * i / 5.0, r * 2 * i / 5.0, r * 2 * i / 5.0), 30 * 16, 300 * 16);
        p.drawArc(QRectF(-r * i / 5.0 + r * 0.6, -r * i / 5.0, r * 2 * i / 5.0, r * 2 * i / 5.0), -150 * 16, 300 * 16);
    }
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFB, 0xF4));
    p.drawEllipse(QPointF(0, r * 0.2), r * 0.08, r * 0.08);
    grillMarks(p, flesh, rng.range(35, 50), size * 0.2, size * 0.05, rng, 0.85);
    seasoning(p, flesh, rng, 0.8, rng.chance(0.5));
    edgeShade(p, flesh, QColor(0xA0, 0x6A, 0x30), r * 0.15);
    gloss(p, flesh, rng, 0.7, 4);
}

// Bends the body along a circle of radius R around the origin. The angle falls from 1.05 pi at the
// head on the left, through the bottom, to -0.35 radians at the tail on the right, slightly above
// the middle.
void shrimp(QPainter &p, Rng &rng, double size)
{
    const double R = size * 0.36;
    const int segments = 6;
    const QColor base(0xF2, 0x7A, 0x4A);
    // Tail fan at the end of the curl.
    const double endAngle = -0.35;
    const QPointF tailBase(std::cos(endAngle) * R, std::sin(endAngle) * R);
    p.save();
    p.translate(tailBase);
    // The angle is in radians for cos and sin, but rotate takes degrees: -0.35 is about -20, so
    // the fan is turned by about 80. It is painted before the body, whose last segment covers its
    // root.
    p.rotate(endAngle * 180 / std::numbers::pi + 100);
    for (const int side : {-1, 1}) {
        QPainterPath fan;
        fan.moveTo(0, 0);
        fan.cubicTo(side * size * 0.12, size * 0.08, side * size * 0.16, size * 0.2, side * size * 0.06, size * 0.26);
        fan.quadTo(0, size * 0.16, 0, 0);
        p.fillPath(fan, linearBrush(QPointF(0, 0), QPointF(0, size * 0.26), QColor(0xE8, 0x4A, 0x2A), QColor(0xA8, 0x24, 0x14)));
    }
    p.restore();
    // Body segments from head to tail, thinning as they curl.
    for (int i = 0; i < segments; ++i) {
        const double t0 = static_cast<double>(i) / segments;
        // Six equal steps of about 0.61 radians lead from head to tail. The end angle and end
        // width of one segment are the start values of the next, so neighbours meet without a gap
        // while the width falls from 0.3 to 0.14 of the size.
        const double a0 = std::numbers::pi * 1.05 - t0 * (std::numbers::pi * 1.05 - endAngle);
        const double a1 = std::numbers::pi * 1.05 - (t0 + 1.0 / segments) * (std::numbers::pi * 1.05 - endAngle);
        const double w0 = size * (0.3 - 0.16 * t0);
        const double w1 = size * (0.3 - 0.16 * (t0 + 1.0 / segments));
        // Turns an angle and a distance from the centre line into a point: a positive offset lies
        // on the outside of the curl, a negative one on the inside.
        auto at = [&](double a, double off) { return QPointF(std::cos(a) * (R + off), std::sin(a) * (R + off)); };
        QPainterPath seg;
        seg.moveTo(at(a0, -w0 / 2));
        seg.lineTo(at(a0, w0 / 2));
        // The control point lies at 0.62 of the width while the corners lie at 0.5, so each
        // segment bulges and the back looks ridged.
        seg.quadTo(at((a0 + a1) / 2, w0 * 0.62), at(a1, w1 / 2));
        seg.lineTo(at(a1, -w1 / 2));
        seg.quadTo(at((a0 + a1) / 2, -w0 * 0.55), at(a0, -w0 / 2));
        seg.closeSubpath();
        QRadialGradient g(at((a0 + a1) / 2, w0 * 0.2), w0);
        g.setColorAt(0, QColor(0xFF, 0xB0, 0x86));
        g.setColorAt(0.6, base);
        g.setColorAt(1, QColor(0xC8, 0x48, 0x26));
        p.fillPath(seg, g);
        p.strokePath(seg, QPen(withAlpha(QColor(0xFF, 0xE4, 0xD2), 0.8), 2.0));
    }
    // A ring around the centre line stands in for the joined segments. Its inner radius is 0.16 of
    // the size; the floor of 1 matters only below a size of 6.25 and keeps the hole from
    // vanishing.
    const QPainterPath whole = ellipse(QPointF(0, 0), R + size * 0.2, R + size * 0.2)
                                   .subtracted(ellipse(QPointF(0, 0), std::max(1.0, R - size * 0.2), std::max(1.0, R - size * 0.2)));
    speckle(p, whole, rng, 14, 1.5, 4, QColor(0x4A, 0x1A, 0x0A), 0.2, 0.5);
    if (rng.chance(0.7)) {
        p.save();
        // Turning the painter changes both the direction of the marks and the patch they fall on.
        // The ring itself is round about the origin, so it still lines up with the body.
        p.rotate(rng.range(0, 90));
        grillMarks(p, whole.intersected(ellipse(QPointF(-R * 0.2, R * 0.2), R * 1.6, R * 1.2)), 45, size * 0.32, size * 0.07, rng, 0.6);
        p.restore();
    }
}

// Open end to the left, pointed end with the fins to the right. Tentacles and fins are painted
// before the tube, which hides the tentacle roots at -0.42 L and the middle of the fins.
void squid(QPainter &p, Rng &rng, double length)
{
    const double L = length;
    // Tentacles curling from the open end.
    for (int i = 0; i < 6; ++i) {
        QPainterPath t;
        const double y = rng.range(-L * 0.08, L * 0.08);
        t.moveTo(-L * 0.42, y);
        t.cubicTo(-L * 0.55, y + rng.jitter(L * 0.1), -L * 0.62, y + rng.jitter(L * 0.16), -L * 0.66 + rng.jitter(8), y + rng.jitter(L * 0.2));
        p.strokePath(t, QPen(QColor(0xB8, 0x6A, 0x6A), rng.range(5, 8), Qt::SolidLine, Qt::RoundCap));
        // A pale dotted line along the same path suggests suckers on the tentacle.
        p.strokePath(t, QPen(withAlpha(QColor(0xF2, 0xD2, 0xC8), 0.7), 2, Qt::DotLine, Qt::RoundCap));
    }
    QPainterPath tube;
    tube.moveTo(-L * 0.45, -L * 0.14);
    tube.cubicTo(-L * 0.1, -L * 0.19, L * 0.25, -L * 0.14, L * 0.48, 0);
    tube.cubicTo(L * 0.25, L * 0.14, -L * 0.1, L * 0.19, -L * 0.45, L * 0.14);
    tube.quadTo(-L * 0.5, 0, -L * 0.45, -L * 0.14);
    tube.closeSubpath();
    QPainterPath fins;
    fins.moveTo(L * 0.2, -L * 0.1);
    fins.lineTo(L * 0.42, -L * 0.2);
    fins.lineTo(L * 0.46, 0);
    fins.lineTo(L * 0.42, L * 0.2);
    fins.lineTo(L * 0.2, L * 0.1);
    fins.closeSubpath();
    const QColor base(0xF2, 0xE2, 0xD6);
    p.fillPath(fins, QColor(0xE8, 0xC8, 0xBC));
    p.fillPath(tube, radialBrush(QPointF(-L * 0.1, -L * 0.06), L * 0.5, base, QColor(0xD8, 0xAE, 0x9A)));
    speckle(p, tube, rng, 60, 1.5, 4, QColor(0xB0, 0x5A, 0x6A), 0.2, 0.45);
    // Criss-cross scoring.
    p.save();
    p.setClipPath(tube);
    // Two lines per step slant in opposite ways and cross into diamonds. The loop begins left of
    // the tube because a line moves 0.15 L to the right over its height and would otherwise leave
    // the open end bare.
    for (double x = -L * 0.6; x < L * 0.6; x += L * 0.07) {
        p.setPen(QPen(withAlpha(QColor(0xA8, 0x78, 0x60), 0.35), 1.6));
        p.drawLine(QPointF(x, -L * 0.2), QPointF(x + L * 0.15, L * 0.2));
        p.drawLine(QPointF(x, L * 0.2), QPointF(x + L * 0.15, -L * 0.2));
    }
    p.restore();
    // Uniting tube and fins lets the marks run across both as one shape; marking them apart would
    // double the marks where they overlap.
    grillMarks(p, tube.united(fins), rng.range(60, 80), L * 0.17, L * 0.04, rng, 0.9);
    edgeShade(p, tube, QColor(0x9A, 0x6A, 0x58), L * 0.05);
    gloss(p, tube, rng, 0.9, 5);
}

// Both states share the shell outline, with its pointed end to the left. Open adds a pale inside
// and the meat; closed adds growth lines instead.
void mussel(QPainter &p, Rng &rng, double size, bool open)
{
    const double L = size;
    const QPainterPath shell = smoothClosed({QPointF(-L * 0.5, 0), QPointF(-L * 0.3, -L * 0.2), QPointF(L * 0.1, -L * 0.27),
                                             QPointF(L * 0.45, -L * 0.16), QPointF(L * 0.5, L * 0.05),
                                             QPointF(L * 0.2, L * 0.22), QPointF(-L * 0.25, L * 0.14)});
    p.fillPath(shell, radialBrush(QPointF(-L * 0.1, -L * 0.1), L * 0.6, QColor(0x3E, 0x44, 0x5A), QColor(0x12, 0x14, 0x1C)));
    if (open) {
        QTransform t;
        // The stronger squeeze in height leaves a wider dark rim along the long sides than at the
        // ends.
        t.scale(0.82, 0.72);
        const QPainterPath inner = t.map(shell);
        p.fillPath(inner, QColor(0xD8, 0xD4, 0xDE));
        QTransform m;
        // Qt applies the later scale to the points first, so the shift stays a full 0.03 L. At
        // size 100 the left tip goes from -50 to -34 and then to -31, inside the pale lining,
        // whose tip is at -41.
        m.translate(L * 0.03, 0);
        m.scale(0.68, 0.55);
        const QPainterPath meat = m.map(shell);
        p.fillPath(meat, radialBrush(QPointF(-L * 0.05, -L * 0.05), L * 0.4, QColor(0xFF, 0xBE, 0x72), QColor(0xD8, 0x7A, 0x34)));
        speckle(p, meat, rng, 10, 1, 3, QColor(0x8A, 0x3A, 0x14), 0.2, 0.4);
        gloss(p, meat, rng, 0.8, 2);
    } else {
        p.save();
        p.setClipPath(shell);
        for (int i = 1; i < 5; ++i) {
            p.setPen(QPen(withAlpha(QColor(0x7A, 0x84, 0xA8), 0.35), 1.5));
            // The growth lines are ellipses centred on the pointed end, growing by 0.25 L and 0.1
            // L per step; the clip keeps only the parts on the shell.
            p.drawEllipse(QPointF(-L * 0.5, 0), L * 0.25 * i, L * 0.1 * i);
        }
        p.restore();
        gloss(p, shell, rng, 0.9, 2);
    }
}

} // namespace art
