/*
 * Paints the square navigation tiles, the brand mark, the collection pictures and a seamless
 * parchment texture from nothing but an id and a pixel size. The pictograms open a Design, whose
 * painter is scaled so that the drawing functions can work in units from 0 to 100 at whatever size
 * is asked for. A background goes down first, the figure follows, and the painter is ended before
 * the image is handed back. Later shapes simply cover earlier ones, so the order of calls decides
 * what lies in front. Navigation glyphs are flat shapes with a shadow, put down by glyph(), while
 * collection figures mostly go through outlined(), which adds a dark contour. The parchment does
 * without Design: its pixels are computed one by one and then painted over in real pixel
 * coordinates.
 */
#include "pictograms.h"

#include "art_kit.h"
#include "palette.h"
#include "shapes.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace art {

namespace pal = palette;

// The ids serve twice: they pick the drawing in navigationPicture() and become part of the file
// names the tool writes, so renaming one renames its picture. An id added here also needs a branch
// there, or it gets the settings gear.
QStringList navigationIds()
{
    return {"discover", "planner", "cook", "collection", "settings"};
}

// The same strings are compared in collectionStyle() for the background and in collectionPicture()
// for the figure. An id added here but missing there is drawn as the experiments flask on lilac.
QStringList collectionIds()
{
    return {"favorites", "summer", "family", "friends", "camping", "spicy", "quick", "experiments"};
}

namespace {

// Every pictogram is designed on a 100 × 100 grid and scaled to its size.
struct Design
{
    // Must be declared before painter: members are initialised in this order, and the painter
    // opens on this image.
    QImage image;
    // Holds a pointer to the image member beside it, so a Design has to stay where it was built
    // and must not be copied or moved.
    QPainter painter;

    explicit Design(int size) : image(canvas(size, size)), painter(&image)
    {
        prepare(painter);
        // One design unit becomes size / 100 pixels: at 128 px a length of 10 units covers 12.8
        // px. Pen widths and gradient positions are scaled along with the shapes.
        painter.scale(size / 100.0, size / 100.0);
    }
};

// The two heights are positions in the painter's coordinates, not fractions of the filled shape.
// Beyond them the end colours simply continue.
QLinearGradient vertical(double top, double bottom, const QColor &a, const QColor &b)
{
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// The warm square behind each navigation pictogram; the shell clips its corners.
void emberTile(QPainter &p)
{
    QLinearGradient g(0, 0, 100, 100);
    g.setColorAt(0, QColor(0xD6, 0x55, 0x28));
    g.setColorAt(0.55, pal::emberBright.darker(112));
    g.setColorAt(1, QColor(0x7A, 0x1C, 0x15));
    p.fillRect(QRectF(0, 0, 100, 100), g);
    // The centre lies 4 units below the tile, so just the upper part of the glow shows, like heat
    // from underneath. With radius 60 it fades out at y = 44.
    QRadialGradient glow(QPointF(50, 104), 60);
    glow.setColorAt(0, withAlpha(pal::flameAmber, 0.45));
    glow.setColorAt(1, withAlpha(pal::flameAmber, 0.0));
    p.fillRect(QRectF(0, 0, 100, 100), glow);
    QRadialGradient sheen(QPointF(22, 10), 55);
    sheen.setColorAt(0, withAlpha(Qt::white, 0.18));
    sheen.setColorAt(1, withAlpha(Qt::white, 0.0));
    p.fillRect(QRectF(0, 0, 100, 100), sheen);
}

// A crisp offset shadow keeps the glyph legible at 28 px without blurring it.
void glyph(QPainter &p, const QPainterPath &path, const QBrush &fill, double shadow = 2.4)
{
    // The shadow is the same path moved straight down and filled first, so the glyph covers all
    // but a thin lower rim. The default 2.4 units come to about 0.7 px at 28 px.
    p.fillPath(path.translated(0, shadow), withAlpha(QColor(0x45, 0x0C, 0x06), 0.38));
    p.fillPath(path, fill);
}

// The inner disc is really cut out of the path, so the tile shows through the middle and a shadow
// made from the path has the hole too.
QPainterPath ring(const QPointF &c, double outer, double inner)
{
    QPainterPath path;
    path.addEllipse(c, outer, outer);
    QPainterPath hole;
    hole.addEllipse(c, inner, inner);
    return path.subtracted(hole);
}

QLinearGradient flameFill(const QRectF &box)
{
    // Starts at the bottom because y grows downwards: yellow sits at the base and orange at the
    // tip. The gradient spans the given box, so a flame should be filled with the box it was built
    // from.
    QLinearGradient g(box.center().x(), box.bottom(), box.center().x(), box.top());
    g.setColorAt(0, pal::flameYellow);
    g.setColorAt(0.45, pal::flameAmber);
    g.setColorAt(1, pal::flameOrange);
    return g;
}

// A flame with its bright inner core.
void drawFlame(QPainter &p, const QRectF &box, bool withShadow = true)
{
    const QPainterPath outer = flame(box);
    if (withShadow)
        p.fillPath(outer.translated(0, 2.0), withAlpha(QColor(0x45, 0x0C, 0x06), 0.35));
    p.fillPath(outer, flameFill(box));
    // The core takes the middle 40% of the width and the lower 55% of the height, sharing the
    // flame's base line. For navCook's box (27, 9, 46, 46) that gives left 40.8, top 29.7, width
    // 18.4, height 25.3 and a bottom at 55, as in the box.
    const QRectF core(box.left() + box.width() * 0.3, box.top() + box.height() * 0.45,
                      box.width() * 0.4, box.height() * 0.55);
    p.fillPath(flameTongue(core, 0.04), withAlpha(pal::flameCore, 0.95));
}

void navDiscover(QPainter &p)
{
    emberTile(p);
    const QPointF c(50, 51);
    glyph(p, ring(c, 37, 29), pal::cream);
    // Ticks at the four points of the compass.
    QPainterPath ticks;
    // dir points outwards from the centre and n is at right angles to it. Each tick starts on the
    // ring's inner edge at radius 29 and narrows towards radius 22. For i = 0 it runs from x = 79,
    // 5.2 units wide, to x = 72, 1.6 units wide.
    for (int i = 0; i < 4; ++i) {
        const double a = i * std::numbers::pi / 2;
        const QPointF dir(std::cos(a), std::sin(a));
        const QPointF n(-dir.y(), dir.x());
        ticks.moveTo(c + dir * 29 + n * 2.6);
        ticks.lineTo(c + dir * 22 + n * 0.8);
        ticks.lineTo(c + dir * 22 - n * 0.8);
        ticks.lineTo(c + dir * 29 - n * 2.6);
        ticks.closeSubpath();
    }
    p.fillPath(ticks, withAlpha(pal::cream, 0.8));
    // The needle, turned towards the north-east: a flame-coloured point and a cream tail.
    p.save();
    p.translate(c);
    // Positive angles turn clockwise here because y points down. The tip at (0, -27) lands about
    // 16.6 units right of and 21.3 units above the centre, near (66.6, 29.7).
    p.rotate(38);
    const QPainterPath north = polygon({{0, -27}, {9.5, 0}, {-9.5, 0}});
    const QPainterPath south = polygon({{0, 27}, {9.5, 0}, {-9.5, 0}});
    // Both halves are joined before the shadow is filled, so the translucent colour goes down
    // once, without a seam in the middle. The shift is made in the needle's turned axes, which
    // sends the shadow down and slightly to the left.
    p.fillPath(north.united(south).translated(0, 2.2), withAlpha(QColor(0x45, 0x0C, 0x06), 0.38));
    QLinearGradient hot(0, -27, 0, 0);
    hot.setColorAt(0, pal::flameYellow);
    hot.setColorAt(1, pal::flameOrange);
    p.fillPath(north, hot);
    p.fillPath(south, pal::cream);
    p.setBrush(pal::emberDeep);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0, 0), 4.2, 4.2);
    p.restore();
}

void navPlanner(QPainter &p)
{
    emberTile(p);
    const QRectF body(17, 22, 66, 62);
    QPainterPath page = roundedRect(body, 10);
    glyph(p, page, pal::cream);
    // Header band.
    QPainterPath band;
    band.addRect(QRectF(body.left(), body.top(), body.width(), 15));
    // Cutting the band with the page keeps the page's rounded top corners; a plain rectangle would
    // stick out past them.
    p.fillPath(page.intersected(band), QColor(0xF3, 0x9A, 0x3A));
    // Binder rings.
    for (const double x : {35.0, 65.0}) {
        // The rings reach from y = 14 to 30, across the page's top edge at 22, so they must be
        // painted after the page and its band. They stand 15 units either side of the middle.
        const QPainterPath r = roundedRect(QRectF(x - 4, 14, 8, 16), 4);
        p.fillPath(r.translated(0, 1.6), withAlpha(QColor(0x45, 0x0C, 0x06), 0.35));
        p.fillPath(r, pal::cream);
        p.fillPath(roundedRect(QRectF(x - 2.2, 16, 4.4, 12), 2.2), pal::emberDeep);
    }
    // Day dots on the left and a flame marking the cook day.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(pal::ember, 0.55));
    // Two columns of three dots fill x = 24 to 42 and y = 44 to 73. The flame's box begins at x =
    // 48, so another column, starting at 46, would run into it.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRoundedRect(QRectF(24 + col * 11, 44 + row * 11, 7, 7), 1.6, 1.6);
    const QRectF flameBox(48, 40, 29, 38);
    p.fillPath(flame(flameBox), QColor(0xD9, 0x4B, 0x1E));
    const QRectF core(flameBox.left() + 8, flameBox.top() + 15, 13, 22);
    p.fillPath(flameTongue(core, 0.04), pal::flameAmber);
}

void navCook(QPainter &p)
{
    emberTile(p);
    // Flames rising through the grate.
    drawFlame(p, QRectF(27, 9, 46, 46));
    // Kettle bowl below the grate.
    QPainterPath bowl;
    bowl.moveTo(16, 55);
    bowl.lineTo(84, 55);
    bowl.cubicTo(84, 74, 70, 82, 50, 82);
    bowl.cubicTo(30, 82, 16, 74, 16, 55);
    bowl.closeSubpath();
    // Painted after the flame, whose box ends at y = 55. The bowl starts there and the grate at
    // 49, so between them they hide the flame's base.
    glyph(p, bowl, pal::cream);
    // Grate bar across the top of the bowl.
    const QPainterPath grate = roundedRect(QRectF(10, 49, 80, 8), 4);
    glyph(p, grate, pal::cream, 1.8);
    p.fillPath(roundedRect(QRectF(10, 55, 80, 2), 1), withAlpha(pal::ember, 0.25));
    // Legs.
    const QPainterPath legs = polygon({{31, 76}, {38, 79}, {29, 93}, {23, 91}})
                                  .united(polygon({{69, 76}, {62, 79}, {71, 93}, {77, 91}}));
    // The legs begin at y = 76 to 79, inside the bowl that reaches down to 82, so the two cream
    // shapes join without a gap.
    glyph(p, legs, pal::cream, 1.6);
    // Vent dots on the bowl.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(pal::ember, 0.45));
    for (const double x : {40.0, 50.0, 60.0})
        p.drawEllipse(QPointF(x, 68), 2.6, 2.6);
}

void navCollection(QPainter &p)
{
    emberTile(p);
    p.save();
    // From here on the coordinates are relative to the card's middle, which is why the shapes
    // below have negative positions and tilt together.
    p.translate(50, 52);
    p.rotate(-7);
    // A second card peeking out behind.
    const QPainterPath back = roundedRect(QRectF(-22, -34, 50, 66), 7);
    p.save();
    // This adds to the -7 degrees already set, so the back card ends up tilted by +5. The inner
    // save and restore bring the painter back to -7 for the front card.
    p.rotate(12);
    p.fillPath(back, withAlpha(pal::cream, 0.45));
    p.restore();
    const QPainterPath card = roundedRect(QRectF(-27, -35, 54, 70), 8);
    glyph(p, card, pal::cream);
    // The heart and the text lines of the recipe card.
    const QRectF hb(-15, -25, 30, 27);
    QRadialGradient hg(QPointF(-5, -18), 26);
    hg.setColorAt(0, QColor(0xE8, 0x4A, 0x2E));
    hg.setColorAt(1, QColor(0xA8, 0x1E, 0x18));
    p.fillPath(heart(hb), hg);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(pal::ember, 0.45));
    p.drawRoundedRect(QRectF(-17, 10, 34, 5.5), 2.7, 2.7);
    p.drawRoundedRect(QRectF(-17, 20, 24, 5.5), 2.7, 2.7);
    p.restore();
}

void navSettings(QPainter &p)
{
    emberTile(p);
    const QPointF c(50, 50);
    glyph(p, gear(c, 38, 29, 12.5, 8), pal::cream);
    // A small ember glowing in the gear's hub.
    QRadialGradient g(c, 11);
    g.setColorAt(0, pal::flameYellow);
    g.setColorAt(0.7, pal::flameOrange);
    g.setColorAt(1, withAlpha(pal::flameOrange, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // The disc stops at 8.5 while the gradient runs on to 11, so the ember is cut off while still
    // about three quarters opaque. That gives it a visible edge instead of a full fade.
    p.drawEllipse(c, 8.5, 8.5);
}

} // namespace

// An id that matches no branch is drawn as the settings gear; "settings" itself takes that path
// too, and no error is reported.
QImage navigationPicture(const QString &id, int size)
{
    Design d(size);
    if (id == "discover")
        navDiscover(d.painter);
    else if (id == "planner")
        navPlanner(d.painter);
    else if (id == "cook")
        navCook(d.painter);
    else if (id == "collection")
        navCollection(d.painter);
    else
        navSettings(d.painter);
    // The painter must be finished before the image is copied out, since copying a QImage that is
    // still being painted forces a full copy of its pixels.
    d.painter.end();
    return d.image;
}

QImage brandMark(int size)
{
    Design d(size);
    QPainter &p = d.painter;
    const QPainterPath tile = roundedRect(QRectF(2, 2, 96, 96), 24);
    p.save();
    // emberTile() fills the whole 100-unit square, so the clip is what gives the mark its rounded
    // corners. It is undone by the restore, leaving later shapes unclipped.
    p.setClipPath(tile);
    emberTile(p);
    p.restore();
    p.setPen(QPen(withAlpha(pal::flameYellow, 0.35), 1.2));
    p.setBrush(Qt::NoBrush);
    // The 1.2-unit line is inset by 0.6 more than the tile, half its width, so its outer edge
    // falls exactly on the tile's edge at 2.
    p.drawPath(roundedRect(QRectF(2.6, 2.6, 94.8, 94.8), 23.5));
    // A big flame over three grate bars.
    drawFlame(p, QRectF(24, 10, 52, 58));
    for (int i = 0; i < 3; ++i) {
        const double y = 68 + i * 9;
        // The bars get shorter downwards, suggesting a bowl: they start at x = 14, 20 and 26 and
        // are 72, 60 and 48 units wide. The first lies at y = 68, where the flame's box ends.
        const double inset = 14 + i * 6;
        glyph(p, roundedRect(QRectF(inset, y, 100 - 2 * inset, 5.5), 2.75), pal::cream, 1.4);
    }
    p.end();
    return d.image;
}

namespace {

// Background colours of one collection picture, blended from the top edge to the bottom.
struct CollectionStyle
{
    QColor top;
    QColor bottom;
};

// The last line covers "experiments" and unknown ids alike, matching the final else in
// collectionPicture(), so background and figure fall back together.
CollectionStyle collectionStyle(const QString &id)
{
    if (id == "favorites") return {QColor(0xFF, 0xE4, 0xDA), QColor(0xF7, 0xC1, 0xB0)};
    if (id == "summer") return {QColor(0xCF, 0xEC, 0xF6), QColor(0xFF, 0xE3, 0xA8)};
    if (id == "family") return {QColor(0xFF, 0xEE, 0xD6), QColor(0xF3, 0xD2, 0xA4)};
    if (id == "friends") return {QColor(0xDC, 0xF1, 0xEA), QColor(0xB6, 0xDD, 0xD0)};
    if (id == "camping") return {QColor(0x2E, 0x45, 0x5E), QColor(0x1C, 0x2A, 0x3A)};
    if (id == "spicy") return {QColor(0xFF, 0xE7, 0xC8), QColor(0xF9, 0xB7, 0x8E)};
    if (id == "quick") return {QColor(0xFF, 0xF2, 0xC2), QColor(0xF8, 0xD6, 0x7A)};
    return {QColor(0xEA, 0xE2, 0xF8), QColor(0xCB, 0xBB, 0xEE)};
}

// Shared contour colour of the collection figures. It also tints their shadows and colours the
// melon seeds and sparks, which keeps the set looking alike.
const QColor outline(0x4A, 0x24, 0x18);

// The contour goes on last and is centred on the path, so half of its width lies outside the
// shape: 1.6 units by default. Filling closes an open path by itself but stroking does not, so
// callers must close their paths to get a complete outline.
void outlined(QPainter &p, const QPainterPath &path, const QBrush &fill, double width = 3.2)
{
    p.fillPath(path.translated(0, 2.6), withAlpha(outline, 0.18));
    p.fillPath(path, fill);
    p.strokePath(path, QPen(outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Strokes an open curve without filling it. The pen is passed along with the path, so the
// painter's own pen stays as it was.
void shine(QPainter &p, const QPainterPath &path)
{
    p.strokePath(path, QPen(withAlpha(Qt::white, 0.7), 3.6, Qt::SolidLine, Qt::RoundCap));
}

void colFavorites(QPainter &p)
{
    const QRectF box(17, 20, 66, 62);
    QRadialGradient g(QPointF(38, 34), 52);
    g.setColorAt(0, QColor(0xF2, 0x5C, 0x3E));
    g.setColorAt(1, QColor(0xB3, 0x22, 0x1A));
    outlined(p, heart(box), g);
    QPainterPath gloss;
    gloss.moveTo(27, 42);
    gloss.cubicTo(26, 33, 31, 28, 37, 28);
    shine(p, gloss);
}

void colSummer(QPainter &p)
{
    // Sun with rays above a slice of watermelon.
    const QPointF c(50, 40);
    QPainterPath rays = star(c, 33, 21, 12, 0.13);
    outlined(p, rays, QColor(0xFF, 0xB8, 0x2E), 2.6);
    QRadialGradient sun(QPointF(44, 34), 22);
    sun.setColorAt(0, QColor(0xFF, 0xE8, 0x7A));
    sun.setColorAt(1, QColor(0xFF, 0xC4, 0x2A));
    outlined(p, ellipse(c, 18, 18), sun);
    // Watermelon slice.
    QPainterPath rind;
    rind.moveTo(20, 66);
    // Angles count counter-clockwise from three o'clock, so starting at 180 and sweeping 180 goes
    // from the left end through the bottom to the right: a half disc with its flat side up at y =
    // 66. The flesh has the same centre and radius 25 instead of 30, leaving 5 units of green.
    rind.arcTo(QRectF(20, 36, 60, 60), 180, 180);
    rind.closeSubpath();
    outlined(p, rind, QColor(0x4E, 0x9A, 0x3A));
    QPainterPath flesh;
    flesh.moveTo(25, 66);
    flesh.arcTo(QRectF(25, 41, 50, 50), 180, 180);
    flesh.closeSubpath();
    p.fillPath(flesh, QColor(0xF2, 0x4E, 0x52));
    p.setPen(Qt::NoPen);
    p.setBrush(outline);
    for (const QPointF s : {QPointF(38, 74), QPointF(50, 79), QPointF(62, 74), QPointF(44, 70), QPointF(56, 70)})
        p.drawEllipse(s, 1.8, 2.4);
    // The flesh has covered the lower half of the contour along the flat edge, so the rind is
    // stroked a second time.
    p.strokePath(rind, QPen(outline, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// Shoulders and lower edge hang from the head's height: 13 and 42 scaled units below its centre.
// The contour width is not scaled, so small and large figures have equally strong lines.
void person(QPainter &p, double x, double headY, double scale, const QColor &shirt, const QColor &skin)
{
    const double r = 9 * scale;
    QPainterPath body;
    body.moveTo(x - 15 * scale, headY + 42 * scale);
    body.cubicTo(x - 15 * scale, headY + 18 * scale, x - 9 * scale, headY + 13 * scale, x, headY + 13 * scale);
    body.cubicTo(x + 9 * scale, headY + 13 * scale, x + 15 * scale, headY + 18 * scale, x + 15 * scale, headY + 42 * scale);
    body.closeSubpath();
    outlined(p, body, shirt, 3.0);
    outlined(p, ellipse(QPointF(x, headY), r, r), skin, 3.0);
}

void colFamily(QPainter &p)
{
    const QColor skin(0xF6, 0xC9, 0x9E);
    // Table top in front of the family.
    person(p, 30, 30, 1.0, QColor(0x3F, 0x7F, 0xC0), skin);
    person(p, 70, 30, 1.0, QColor(0xE0, 0x5A, 0x3A), skin);
    // The child comes after the adults and so stands in front of them. The adults end at y = 72
    // and the child at 48 + 0.72 * 42 = 78.2. The table covers 72 to 83 and hides these lower
    // edges, so it has to be drawn last.
    person(p, 50, 48, 0.72, QColor(0xF2, 0xB3, 0x2E), skin);
    const QPainterPath table = roundedRect(QRectF(10, 72, 80, 11), 5);
    outlined(p, table, QColor(0xA8, 0x6A, 0x3C));
}

QPainterPath foamCap()
{
    QPainterPath foam;
    // The puffs overlap. With the default odd-even rule the overlaps would become holes; the
    // winding rule fills them.
    foam.setFillRule(Qt::WindingFill);
    foam.addEllipse(QPointF(-8, -24), 8, 7);
    foam.addEllipse(QPointF(2, -27), 9, 8);
    foam.addEllipse(QPointF(10, -23), 7, 6.5);
    foam.addRoundedRect(QRectF(-15, -25, 30, 9), 4, 4);
    // Merges the pieces into their outer contour. Without it outlined() would also stroke the
    // edges inside the foam.
    return foam.simplified();
}

void mug(QPainter &p, double x, double angle, const QColor &beer)
{
    p.save();
    p.translate(x, 60);
    p.rotate(angle);
    // Puts the handle on the outer side: a mug left of the middle gets it from -24 to -10, one on
    // the right from 10 to 24. The body reaches 13 units to both sides and is drawn later, so it
    // covers the handle's inner 3 units.
    const double side = x < 50 ? -1 : 1;
    QPainterPath handle;
    handle.addRoundedRect(QRectF(side < 0 ? -24 : 10, -13, 14, 22), 7, 7);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(side < 0 ? -20.5 : 13.5, -8, 7, 12), 3.5, 3.5);
    outlined(p, handle.subtracted(inner), QColor(0xF6, 0xE6, 0xC6), 2.8);
    QLinearGradient g(0, -22, 0, 22);
    g.setColorAt(0, beer.lighter(118));
    g.setColorAt(1, beer.darker(112));
    outlined(p, roundedRect(QRectF(-13, -22, 26, 44), 4), g);
    outlined(p, foamCap(), QColor(0xFF, 0xFB, 0xF0), 2.8);
    QPainterPath streak;
    streak.moveTo(-6, -8);
    streak.lineTo(-6, 13);
    p.strokePath(streak, QPen(withAlpha(Qt::white, 0.55), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.restore();
}

void colFriends(QPainter &p)
{
    mug(p, 34, -12, QColor(0xF2, 0xA9, 0x2C));
    mug(p, 66, 12, QColor(0xE8, 0x8E, 0x22));
    // Little clink sparks between the mugs.
    QPen spark(outline, 3.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(spark);
    p.drawLine(QPointF(50, 20), QPointF(50, 12));
    p.drawLine(QPointF(41, 23), QPointF(37, 16));
    p.drawLine(QPointF(59, 23), QPointF(63, 16));
}

void colCamping(QPainter &p)
{
    // Night sky, a tent and a campfire.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xF4, 0xD0));
    p.drawEllipse(QPointF(76, 20), 7, 7);
    // The crescent is made by laying a second disc in the sky's colour over the moon. The colour
    // is read from the style, so changing the night sky changes this disc too.
    p.setBrush(collectionStyle("camping").top);
    p.drawEllipse(QPointF(80, 17), 6, 6);
    p.setBrush(withAlpha(Qt::white, 0.8));
    for (const QPointF s : {QPointF(18, 16), QPointF(34, 10), QPointF(52, 20), QPointF(64, 9), QPointF(26, 30)})
        p.drawEllipse(s, 1.3, 1.3);
    // The grass starts at y = 78 and is painted before the tent, whose base at 80 therefore stands
    // slightly inside it.
    p.fillRect(QRectF(0, 78, 100, 22), QColor(0x3E, 0x6B, 0x3A));
    const QPainterPath tent = polygon({{8, 80}, {36, 30}, {64, 80}});
    QLinearGradient tg(8, 0, 64, 0);
    tg.setColorAt(0, QColor(0xF0, 0x8A, 0x2E));
    tg.setColorAt(1, QColor(0xC8, 0x56, 0x1C));
    outlined(p, tent, tg);
    const QPainterPath door = polygon({{36, 44}, {46, 80}, {26, 80}});
    p.fillPath(door, QColor(0x5A, 0x22, 0x12));
    p.strokePath(door, QPen(outline, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Campfire: logs and a flame.
    QPen log(QColor(0x7A, 0x4A, 0x2A), 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(log);
    p.drawLine(QPointF(66, 84), QPointF(90, 76));
    p.drawLine(QPointF(66, 76), QPointF(90, 84));
    // Centred on x = 78, where the two logs cross, and drawn after them so that the flame rises in
    // front.
    const QRectF fb(68, 46, 20, 32);
    p.fillPath(flame(fb), flameFill(fb));
    p.fillPath(flameTongue(QRectF(74, 62, 8, 16), 0.02), pal::flameCore);
}

void colSpicy(QPainter &p)
{
    // A curved red chili with a green stem.
    QPainterPath pod;
    pod.moveTo(30, 30);
    pod.cubicTo(46, 24, 60, 28, 68, 40);
    pod.cubicTo(78, 56, 80, 74, 88, 88);
    pod.cubicTo(70, 86, 52, 76, 40, 62);
    pod.cubicTo(30, 50, 22, 40, 30, 30);
    pod.closeSubpath();
    QLinearGradient g(30, 28, 80, 84);
    g.setColorAt(0, QColor(0xF0, 0x44, 0x2C));
    g.setColorAt(1, QColor(0xB0, 0x16, 0x12));
    outlined(p, pod, g);
    QPainterPath gloss;
    gloss.moveTo(40, 36);
    gloss.cubicTo(50, 34, 58, 38, 62, 46);
    shine(p, gloss);
    QPainterPath cap;
    cap.moveTo(22, 28);
    cap.cubicTo(26, 20, 36, 20, 40, 28);
    cap.cubicTo(36, 38, 26, 40, 22, 28);
    cap.closeSubpath();
    outlined(p, cap, QColor(0x4E, 0x9A, 0x3A), 2.8);
    QPainterPath stem;
    stem.moveTo(30, 24);
    stem.cubicTo(28, 16, 20, 12, 14, 14);
    // An open curve cannot go through outlined(), which would fill it. Two strokes do the job
    // instead: 8.5 units dark, then 4.5 units green, leaving a 2-unit border on both sides.
    p.strokePath(stem, QPen(outline, 8.5, Qt::SolidLine, Qt::RoundCap));
    p.strokePath(stem, QPen(QColor(0x4E, 0x9A, 0x3A), 4.5, Qt::SolidLine, Qt::RoundCap));
    // A little flame for heat.
    const QRectF fb(62, 8, 22, 28);
    p.fillPath(flame(fb), flameFill(fb));
}

void colQuick(QPainter &p)
{
    // Stopwatch with a lightning bolt.
    const QPointF c(48, 56);
    outlined(p, roundedRect(QRectF(41, 12, 14, 9), 3), QColor(0xF2, 0x9A, 0x2A));
    outlined(p, roundedRect(QRectF(45, 18, 6, 8), 2), QColor(0xD8, 0x7A, 0x1E));
    QPainterPath button = roundedRect(QRectF(-4, -3, 8, 6), 2);
    // The button is built around the origin so that it turns about its own middle. QTransform
    // applies the last call to the points first, so it is rotated by 45 degrees and then moved to
    // (74, 30), up and right of the clock's centre.
    QTransform t;
    t.translate(74, 30);
    t.rotate(45);
    outlined(p, t.map(button), QColor(0xD8, 0x7A, 0x1E), 2.6);
    QRadialGradient face(QPointF(42, 48), 36);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(0xF3, 0xEA, 0xD8));
    // The case is a full disc of radius 31 under a face of radius 24, which leaves a 7-unit orange
    // ring. It also covers the lower end of the neck, which reaches y = 26 while the case begins
    // at 25.
    outlined(p, ellipse(c, 31, 31), QColor(0xE8, 0x6A, 0x24));
    outlined(p, ellipse(c, 24, 24), face, 2.4);
    const QPainterPath bolt = polygon({{52, 34}, {38, 60}, {48, 60}, {43, 78}, {60, 50}, {50, 50}, {55, 34}});
    outlined(p, bolt, QColor(0xFF, 0xC4, 0x2A), 2.4);
}

void colExperiments(QPainter &p)
{
    // A flask with bubbling sauce.
    QPainterPath flask;
    flask.moveTo(40, 14);
    flask.lineTo(60, 14);
    flask.lineTo(60, 20);
    flask.lineTo(57, 20);
    flask.lineTo(57, 40);
    flask.lineTo(80, 78);
    flask.cubicTo(83, 84, 80, 88, 74, 88);
    flask.lineTo(26, 88);
    flask.cubicTo(20, 88, 17, 84, 20, 78);
    flask.lineTo(43, 40);
    flask.lineTo(43, 20);
    flask.lineTo(40, 20);
    flask.closeSubpath();
    outlined(p, flask, withAlpha(Qt::white, 0.75));
    QPainterPath liquid;
    liquid.moveTo(32, 60);
    liquid.cubicTo(42, 56, 56, 64, 68, 60);
    // From here the liquid follows the same corner points as the flask's lower part, so a change
    // to the flask's base has to be repeated here.
    liquid.lineTo(80, 78);
    liquid.cubicTo(83, 84, 80, 88, 74, 88);
    liquid.lineTo(26, 88);
    liquid.cubicTo(20, 88, 17, 84, 20, 78);
    liquid.closeSubpath();
    QLinearGradient g(0, 56, 0, 88);
    g.setColorAt(0, QColor(0xF2, 0x6A, 0x2A));
    g.setColorAt(1, QColor(0xB8, 0x2A, 0x1A));
    // The intersection keeps the sauce inside the glass even if one of the curves is changed. The
    // contour is stroked again afterwards because the fill covers its inner half.
    p.fillPath(liquid.intersected(flask), g);
    p.strokePath(flask, QPen(outline, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setPen(QPen(outline, 2.4));
    p.setBrush(withAlpha(Qt::white, 0.85));
    p.drawEllipse(QPointF(44, 72), 3.5, 3.5);
    p.drawEllipse(QPointF(56, 78), 2.5, 2.5);
    p.drawEllipse(QPointF(62, 40), 3.2, 3.2);
    p.drawEllipse(QPointF(70, 28), 4.2, 4.2);
    p.drawEllipse(QPointF(66, 14), 2.6, 2.6);
}

} // namespace

QImage collectionPicture(const QString &id, int size)
{
    Design d(size);
    QPainter &p = d.painter;
    const CollectionStyle style = collectionStyle(id);
    // The background has to come first because it covers the whole square. The figures are drawn
    // straight onto it, and the camping night sky is nothing but this gradient.
    p.fillRect(QRectF(0, 0, 100, 100), vertical(0, 100, style.top, style.bottom));
    QRadialGradient light(QPointF(30, 18), 70);
    light.setColorAt(0, withAlpha(Qt::white, 0.35));
    light.setColorAt(1, withAlpha(Qt::white, 0.0));
    p.fillRect(QRectF(0, 0, 100, 100), light);
    if (id == "favorites")
        colFavorites(p);
    else if (id == "summer")
        colSummer(p);
    else if (id == "family")
        colFamily(p);
    else if (id == "friends")
        colFriends(p);
    else if (id == "camping")
        colCamping(p);
    else if (id == "spicy")
        colSpicy(p);
    else if (id == "quick")
        colQuick(p);
    else
        colExperiments(p);
    p.end();
    return d.image;
}

QImage parchmentBackground(int size)
{
    // Periodic noise keeps the texture seamless when it is tiled.
    QImage image(size, size, QImage::Format_RGB32);
    // The second argument matches the factor that u and v are multiplied by below: across the
    // image u * 6 runs through one period of 6, so the right edge meets the left. The fibres use
    // 12 across and 48 down, which is four periods, so they close as well.
    const PeriodicNoise coarse(0x5EED01, 6);
    const PeriodicNoise fine(0x5EED02, 48);
    const PeriodicNoise fibres(0x5EED03, 12);
    const QColor base = pal::parchment;
    for (int y = 0; y < size; ++y) {
        // RGB32 stores one 32-bit QRgb per pixel, which makes the cast valid. The row is fetched
        // through scanLine() rather than by counting pixels from the start of the image.
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // Divides by size, not size - 1: the last column stays one step short of 1, and the
            // next tile's first column supplies that value. Otherwise the seam would show a
            // doubled column.
            const double u = static_cast<double>(x) / size;
            const double v = static_cast<double>(y) / size;
            const double cloud = coarse.fractal(u * 6, v * 6, 3) - 0.5;
            const double grain = fine.at(u * 48, v * 48) - 0.5;
            // Stretched noise for the paper's fibres.
            const double fibre = fibres.at(u * 12, v * 48) - 0.5;
            // For noise values between 0 and 1 the brightness stays between 0.946 and 1.054, with
            // the clouds contributing the most.
            const double l = 1.0 + cloud * 0.07 + grain * 0.018 + fibre * 0.02;
            // Red gets a little extra where the cloud is light and blue loses a little, so lighter
            // patches turn warmer and darker ones cooler. The clamp matters with a pale base
            // colour: a value above 255 would wrap round to a dark one in qRgb().
            const int r = std::clamp(static_cast<int>(base.red() * l + cloud * 6), 0, 255);
            const int g = std::clamp(static_cast<int>(base.green() * l), 0, 255);
            const int b = std::clamp(static_cast<int>(base.blue() * (l - cloud * 0.04)), 0, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QPainter p(&image);
    prepare(p);
    // Faint ember glows, drawn with wrap-around so the tile stays seamless.
    Rng rng(0xE3BE25);
    // Both loops take their numbers from the same generator in turn, so changing the count or the
    // draws here also moves the small embers below.
    for (int i = 0; i < 7; ++i) {
        const QPointF c(rng.range(0, size), rng.range(0, size));
        const double r = rng.range(0.12, 0.28) * size;
        const QColor glow = i % 2 ? pal::flameOrange : pal::flameAmber;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                // The glow is repeated one tile away in each direction. At size 1024 a glow at x =
                // 1000 with radius 200 spills 176 px over the right edge; its copy centred at x =
                // -24 paints those 176 px on the left. One ring of copies is enough because the
                // radius stays below 0.28 of the size.
                const QPointF cc = c + QPointF(dx * size, dy * size);
                QRadialGradient g(cc, r);
                g.setColorAt(0, withAlpha(glow, 0.13));
                g.setColorAt(0.5, withAlpha(glow, 0.05));
                g.setColorAt(1, withAlpha(glow, 0.0));
                p.fillRect(QRectF(cc.x() - r, cc.y() - r, 2 * r, 2 * r), g);
            }
    }
    // A few tiny drifting embers.
    for (int i = 0; i < 26; ++i) {
        // Embers keep 2% away from the edges, about 20 px at size 1024, while their largest drawn
        // radius is 2.2 * 3 = 6.6 px. They cannot cross a seam, so they need no wrapped copies.
        const QPointF c(rng.range(0.02, 0.98) * size, rng.range(0.02, 0.98) * size);
        const double r = rng.range(0.8, 2.2) * size / 1024.0;
        QRadialGradient g(c, r * 3);
        g.setColorAt(0, withAlpha(pal::flameOrange, 0.35));
        g.setColorAt(1, withAlpha(pal::flameOrange, 0.0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r * 3, r * 3);
    }
    p.end();
    return image;
}

} // namespace art
