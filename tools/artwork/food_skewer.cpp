/*
 * Draws a loaded barbecue skewer lying along the x axis, centred on the painter's origin. skewer
 * paints the stick, chooses a repeating pattern of pieces for the requested kind, then walks from
 * left to right and lets each piece draw itself in its own shifted and slightly turned frame. The
 * piece functions therefore draw around (0, 0) with the stick running horizontally, and know
 * nothing of their neighbours. Kofta skips the pattern and is drawn as one long sausage. One Rng
 * is passed down by reference, so adding or removing a random draw shifts the values later pieces
 * receive.
 */
#include "food.h"

#include "food_kit.h"
#include "shapes.h"

#include <QPainterPathStroker>

#include <cmath>
#include <functional>
#include <numbers>

namespace art {

namespace {

// One kind of piece: its width along the stick and how to draw it at the origin.
struct Piece
{
    // The slot reserved on the stick, fixed before anything is drawn. Draw functions choose their
    // own size, so a piece may differ a little from its slot: a meat cube of 62 to 74 sits in a
    // slot of 66.
    double width;
    std::function<double(QPainter &, Rng &)> draw;
};

// Builds up layers on one cube path: body, char specks, grill marks, dark edge, seasoning, and
// gloss last so that the shine lies over everything else. Meat and Chicken skewers differ here
// just in the two colours.
double meatCube(QPainter &p, Rng &rng, const QColor &base, const QColor &dark)
{
    const double s = rng.range(62, 74);
    const QPainterPath cube = blob(QPointF(0, 0), s / 2, s * 0.46, rng, 0.1, 8, 0.4);
    p.fillPath(cube, radialBrush(QPointF(-s * 0.15, -s * 0.2), s * 0.75, shade(base, 1.2), dark));
    speckle(p, cube, rng, 60, 1.2, 3.5, shade(dark, 0.6), 0.2, 0.5);
    grillMarks(p, cube, rng.range(35, 55), s * 0.42, s * 0.12, rng, 0.9);
    edgeShade(p, cube, shade(dark, 0.6), s * 0.14);
    seasoning(p, cube, rng, 0.6, rng.chance(0.4));
    gloss(p, cube, rng, 0.8, 2);
    return s;
}

// A curved strip standing across the stick, about s tall and half as wide. Its right edge bows
// outwards and its left edge bows inwards, so it reads as a bent slice of pepper wall.
double pepperPiece(QPainter &p, Rng &rng, const QColor &color)
{
    const double s = rng.range(52, 62);
    QPainterPath piece;
    piece.moveTo(-s * 0.22, -s / 2);
    piece.quadTo(s * 0.1, -s * 0.55, s * 0.22, -s / 2);
    piece.quadTo(s * 0.3, 0, s * 0.22, s / 2);
    piece.quadTo(0, s * 0.55, -s * 0.22, s / 2);
    piece.quadTo(-s * 0.12, 0, -s * 0.22, -s / 2);
    piece.closeSubpath();
    p.fillPath(piece, linearBrush(QPointF(-s * 0.2, 0), QPointF(s * 0.3, 0), shade(color, 1.25), shade(color, 0.7)));
    speckle(p, piece, rng, 6, 3, 7, QColor(0x2A, 0x16, 0x0C), 0.3, 0.6);
    gloss(p, piece, rng, 0.9, 2);
    return s * 0.45;
}

double onionPiece(QPainter &p, Rng &rng)
{
    const double s = rng.range(56, 64);
    for (int i = 0; i < 3; ++i) {
        QPainterPath band;
        // Three arcs side by side, dark, pale, dark. They are spaced 0.14 s apart but stroked 0.12
        // s wide, which leaves thin gaps: with s = 60 they start at x = -10.8, -2.4 and 6, each
        // 7.2 wide with 1.2 between them.
        const double x = -s * 0.18 + i * s * 0.14;
        band.moveTo(x, -s / 2);
        band.quadTo(x + s * 0.14, 0, x, s / 2);
        p.strokePath(band, QPen(i % 2 ? QColor(0xF2, 0xDC, 0xEC) : QColor(0x9A, 0x3A, 0x7A), s * 0.12, Qt::SolidLine, Qt::RoundCap));
    }
    return s * 0.45;
}

double tomatoPiece(QPainter &p, Rng &rng)
{
    tomato(p, rng, 54, false);
    return 54;
}

double mushroomPiece(QPainter &p, Rng &rng)
{
    const double s = 60;
    QPainterPath cap;
    cap.moveTo(-s * 0.3, s * 0.45);
    cap.cubicTo(-s * 0.36, -s * 0.3, s * 0.36, -s * 0.3, s * 0.3, s * 0.45);
    cap.closeSubpath();
    QTransform t;
    t.rotate(90);
    // The cap is built upright and then turned a quarter, so its flat base faces left and the dome
    // points right along the stick. Turning the path instead of the painter keeps the brush
    // highlight at the upper left.
    const QPainterPath c = t.map(cap);
    p.fillPath(c, radialBrush(QPointF(-s * 0.1, -s * 0.1), s * 0.6, QColor(0xC8, 0xA0, 0x78), QColor(0x6A, 0x48, 0x2E)));
    grillMarks(p, c, 45, s * 0.4, s * 0.1, rng, 0.7);
    gloss(p, c, rng, 0.7, 1);
    return s * 0.6;
}

double zucchiniPiece(QPainter &p, Rng &rng)
{
    const double s = 60;
    const QPainterPath piece = roundedRect(QRectF(-s * 0.22, -s / 2, s * 0.44, s), s * 0.12);
    p.fillPath(piece, QColor(0x3E, 0x6A, 0x2A));
    // The pale face is inset from the green piece, which leaves a rim of skin: 2.4 at the sides
    // and 3.6 at the ends for s = 60.
    const QPainterPath face = roundedRect(QRectF(-s * 0.18, -s * 0.44, s * 0.36, s * 0.88), s * 0.1);
    p.fillPath(face, QColor(0xE4, 0xEA, 0xB8));
    grillMarks(p, face, 20, s * 0.4, s * 0.1, rng, 0.8);
    return s * 0.44;
}

double shrimpPiece(QPainter &p, Rng &rng)
{
    p.save();
    // Turns the shrimp 70 to 110 degrees so that it sits across the stick. The save and restore
    // keep this turn from reaching whatever is painted next.
    p.rotate(rng.range(-20, 20) + 90);
    shrimp(p, rng, 96);
    p.restore();
    return 70;
}

// kind 0 is pineapple and 1 is strawberry; every other value falls through to the peach or banana
// chunk, which the callers request with 2.
double fruitPiece(QPainter &p, Rng &rng, int kind)
{
    const double s = rng.range(54, 62);
    if (kind == 0) {   // pineapple chunk
        const QPainterPath c = roundedRect(QRectF(-s / 2, -s / 2, s, s), s * 0.18);
        p.fillPath(c, radialBrush(QPointF(-s * 0.2, -s * 0.2), s, QColor(0xFF, 0xE8, 0x7A), QColor(0xE8, 0xA8, 0x2A)));
        grillMarks(p, c, 40, s * 0.45, s * 0.12, rng, 0.8);
        gloss(p, c, rng, 0.8, 1);
        return s;
    }
    if (kind == 1) {   // strawberry
        QPainterPath berry;
        berry.moveTo(-s * 0.45, 0);
        berry.cubicTo(-s * 0.45, -s * 0.5, s * 0.2, -s * 0.45, s * 0.45, 0);
        berry.cubicTo(s * 0.2, s * 0.45, -s * 0.45, s * 0.5, -s * 0.45, 0);
        berry.closeSubpath();
        p.fillPath(berry, radialBrush(QPointF(-s * 0.1, -s * 0.15), s * 0.7, QColor(0xF2, 0x4A, 0x3A), QColor(0xA8, 0x12, 0x18)));
        speckle(p, berry, rng, 24, 1.2, 2, QColor(0xFF, 0xE0, 0x8A), 0.7, 0.95);
        // The leaves go on the blunt left end, opposite the tip at the right, and are painted last
        // to cover the berry's edge.
        p.fillPath(star(QPointF(-s * 0.42, 0), s * 0.2, s * 0.08, 5), QColor(0x4E, 0x8A, 0x2A));
        return s * 0.9;
    }
    // peach or banana chunk
    const QPainterPath c = blob(QPointF(0, 0), s / 2, s * 0.42, rng, 0.08);
    p.fillPath(c, radialBrush(QPointF(-s * 0.2, -s * 0.2), s, QColor(0xFF, 0xC8, 0x58), QColor(0xE8, 0x7A, 0x2A)));
    grillMarks(p, c, 40, s * 0.45, s * 0.12, rng, 0.7);
    gloss(p, c, rng, 0.8, 1);
    return s * 0.95;
}

double baconChunk(QPainter &p, Rng &rng)
{
    // Scored smoked fatback, curling open in the heat.
    const double s = rng.range(66, 76);
    const QPainterPath chunk = roundedRect(QRectF(-s * 0.42, -s / 2, s * 0.84, s), s * 0.16);
    mottled(p, chunk, {QColor(0xB8, 0x6A, 0x2A), QColor(0xD8, 0x98, 0x50), QColor(0xEC, 0xC0, 0x7A), QColor(0xF6, 0xDC, 0xA8)}, 16, rng);
    p.fillPath(roundedRect(QRectF(-s * 0.42, -s / 2, s * 0.24, s), s * 0.1), QColor(0xA8, 0x30, 0x16));
    p.save();
    // The score lines run on to 0.5 s while the chunk ends at 0.42 s, so the clip cuts them off at
    // its edge. setClipPath replaces the painter's current clip, and the surrounding save and
    // restore bring the earlier one back.
    p.setClipPath(chunk);
    for (int i = 0; i < 4; ++i) {
        const double y = -s * 0.38 + i * s * 0.25;
        p.setPen(QPen(QColor(0x9A, 0x4A, 0x1E), 3));
        p.drawLine(QPointF(-s * 0.2, y), QPointF(s * 0.5, y + rng.jitter(3)));
    }
    p.restore();
    speckle(p, chunk, rng, 40, 1.5, 4, QColor(0xC8, 0x3A, 0x14), 0.4, 0.8);   // paprika
    edgeShade(p, chunk, QColor(0x8A, 0x4A, 0x1A), s * 0.12);
    gloss(p, chunk, rng, 1.0, 3);
    return s * 0.84;
}

double liverBaconPiece(QPainter &p, Rng &rng)
{
    const double s = rng.range(62, 70);
    const QPainterPath roll = roundedRect(QRectF(-s * 0.4, -s / 2, s * 0.8, s), s * 0.26);
    p.fillPath(roll, QColor(0x8A, 0x30, 0x1E));
    p.save();
    p.setClipPath(roll);
    for (int i = 0; i < 4; ++i) {
        // Fat stripes sit 0.3 s apart, each nudged a little, and overshoot the roll on both sides
        // so that the clip hides their round caps and they seem to wrap around it.
        const double y = -s / 2 + i * s * 0.3 + rng.jitter(3);
        QPainterPath stripe;
        stripe.moveTo(-s * 0.5, y);
        stripe.quadTo(0, y + s * 0.08, s * 0.5, y - s * 0.04);
        p.strokePath(stripe, QPen(QColor(0xF0, 0xD2, 0xB0), s * 0.07, Qt::SolidLine, Qt::RoundCap));
    }
    p.restore();
    speckle(p, roll, rng, 30, 1.5, 4, QColor(0x3A, 0x10, 0x06), 0.3, 0.6);
    grillMarks(p, roll, 40, s * 0.45, s * 0.12, rng, 0.8);
    edgeShade(p, roll, QColor(0x3A, 0x10, 0x06), s * 0.12);
    gloss(p, roll, rng, 0.8, 2);
    return s * 0.8;
}

} // namespace

// length is the stick's full length without its round caps. The painter's transform is put back on
// both ways out, the early return for Kofta and the end of the loop.
void skewer(QPainter &p, Rng &rng, SkewerKind kind, double length)
{
    const double half = length / 2;
    // The stick first; the pieces cover most of it.
    QPainterPath stick;
    stick.moveTo(-half, 0);
    stick.lineTo(half, 0);
    p.strokePath(stick, QPen(QColor(0xD8, 0xB0, 0x78), 9, Qt::SolidLine, Qt::RoundCap));
    p.strokePath(stick.translated(0, -1.5), QPen(withAlpha(QColor(0xF6, 0xE2, 0xC0), 0.8), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Charred tip on the right.
    QPainterPath tip;
    // The last 28 units are drawn again in a darker colour. The pieces' slots end at least 50
    // units before the tip, so the charred part stays visible.
    tip.moveTo(half - 28, 0);
    tip.lineTo(half, 0);
    p.strokePath(tip, QPen(QColor(0x5A, 0x3A, 0x22), 7, Qt::SolidLine, Qt::RoundCap));

    // The lambdas below capture this array by reference. That holds because pattern, and every
    // call through it, lives no longer than this function.
    const QColor peppers[] = {QColor(0xD8, 0x2A, 0x1A), QColor(0xF2, 0xB8, 0x1A), QColor(0x4E, 0x8E, 0x2A)};
    std::vector<Piece> pattern;
    // Each case lists one round of pieces, which the loop repeats. A new kind must either fill
    // pattern or return by itself, since the loop takes i modulo the pattern's size and that must
    // not be zero.
    switch (kind) {
    case SkewerKind::Meat:
        pattern = {{66, [](QPainter &q, Rng &r) { return meatCube(q, r, QColor(0x8A, 0x44, 0x22), QColor(0x4A, 0x20, 0x0E)); }},
                   {28, [&](QPainter &q, Rng &r) { return pepperPiece(q, r, peppers[r.index(3)]); }},
                   {28, [](QPainter &q, Rng &r) { return onionPiece(q, r); }}};
        break;
    case SkewerKind::Chicken:
        pattern = {{66, [](QPainter &q, Rng &r) { return meatCube(q, r, QColor(0xE0, 0xA0, 0x50), QColor(0x9A, 0x54, 0x1C)); }},
                   {28, [&](QPainter &q, Rng &r) { return pepperPiece(q, r, peppers[r.index(3)]); }},
                   {66, [](QPainter &q, Rng &r) { return meatCube(q, r, QColor(0xE0, 0xA0, 0x50), QColor(0x9A, 0x54, 0x1C)); }},
                   {28, [](QPainter &q, Rng &r) { return onionPiece(q, r); }}};
        break;
    case SkewerKind::Shrimp:
        pattern = {{62, [](QPainter &q, Rng &r) { return shrimpPiece(q, r); }}};
        break;
    case SkewerKind::Vegetable:
        pattern = {{28, [](QPainter &q, Rng &r) { return zucchiniPiece(q, r); }},
                   {28, [&](QPainter &q, Rng &r) { return pepperPiece(q, r, peppers[r.index(3)]); }},
                   {38, [](QPainter &q, Rng &r) { return mushroomPiece(q, r); }},
                   {54, [](QPainter &q, Rng &r) { return tomatoPiece(q, r); }},
                   {28, [](QPainter &q, Rng &r) { return onionPiece(q, r); }}};
        break;
    case SkewerKind::Fruit:
        pattern = {{56, [](QPainter &q, Rng &r) { return fruitPiece(q, r, 0); }},
                   {56, [](QPainter &q, Rng &r) { return fruitPiece(q, r, 1); }},
                   {56, [](QPainter &q, Rng &r) { return fruitPiece(q, r, 2); }}};
        break;
    case SkewerKind::Bacon:
        pattern = {{64, [](QPainter &q, Rng &r) { return baconChunk(q, r); }},
                   {28, [](QPainter &q, Rng &r) { return onionPiece(q, r); }}};
        break;
    case SkewerKind::LiverBacon:
        pattern = {{56, [](QPainter &q, Rng &r) { return liverBaconPiece(q, r); }},
                   {28, [](QPainter &q, Rng &r) { return onionPiece(q, r); }},
                   {56, [](QPainter &q, Rng &r) { return fruitPiece(q, r, 2); }}};
        break;
    case SkewerKind::Kofta: {
        p.save();
        p.translate(-half * 0.05, 0);
        SausageLook look{QColor(0x8E, 0x48, 0x26), QColor(0x4A, 0x20, 0x0E), length * 0.7, 54, 0.0};
        sausage(p, rng, look);
        // The seasoned area is a capsule whose length and height match the 0.7 length and 54 given
        // to the sausage; change them together. It lies in the same shifted frame, so with length
        // 600 it spans x = -225 to 195.
        seasoning(p, roundedRect(QRectF(-length * 0.35, -27, length * 0.7, 54), 27), rng, 0.5, true);
        p.restore();
        return;
    }
    }
    double x = -half + 60;
    // Starting at a random place in the pattern keeps skewers of one kind from all beginning with
    // the same piece.
    size_t i = static_cast<size_t>(rng.index(static_cast<int>(pattern.size())));
    while (true) {
        const Piece &piece = pattern[i % pattern.size()];
        // Stops at the first slot that would pass the right margin, even if a narrower piece could
        // still fit. Example: Meat with length 600 starts at x = -240 and has a limit of 250. A
        // round takes 66 + 28 + 28 plus three gaps of 3, or 131, so starting with meat, three
        // rounds reach 153. Meat then ends at 219 and pepper at exactly 250, which is allowed;
        // onion would end at 281, so 11 pieces are drawn. A very short stick gets none.
        if (x + piece.width > half - 50)
            break;
        p.save();
        // Moves the origin to the middle of the slot before rotating, so the small tilt turns the
        // piece about its own centre and not about the middle of the skewer.
        p.translate(x + piece.width / 2, rng.jitter(3));
        p.rotate(rng.jitter(8));
        piece.draw(p, rng);
        p.restore();
        // Advances by the slot width plus a gap of 3, whatever size the piece chose, so the layout
        // depends only on the pattern, its starting place and the length.
        x += piece.width + 3;
        ++i;
    }
}

} // namespace art
