/*
 * Draws the equipment and coach tip pictograms from lines, curves and circles whose coordinates
 * are fractions of the mark's side, so one set of numbers serves at any size. The widget holds a
 * choice of symbol and a copy of three theme colours, and hands both to the static paintMark. That
 * method lays tile, ring, ember and symbol over one another in this order, with a MarkCanvas
 * carrying painter, side and pen to the symbol functions. The constructor also registers an
 * accessibility factory, which makes a mark one childless graphic for assistive technology.
 */
#include "ui/core/widgets/recipe_guidance_mark.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/kit_texts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// One image for assistive technology; nothing inside is announced.
class GuidanceMarkAccessible final : public QAccessibleWidget
{
public:
    explicit GuidanceMarkAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    // Count and child() have to agree: with 0 here and null there, a client walking the tree
    // treats the mark as a leaf.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
};

// Qt offers objects of other classes here too. Null means "not mine" and lets Qt go on looking; a
// returned interface passes into Qt's ownership.
QAccessibleInterface *guidanceMarkFactory(const QString &, QObject *object)
{
    if (auto *mark = qobject_cast<RecipeGuidanceMark *>(object)) {
        return new GuidanceMarkAccessible(mark);
    }
    return nullptr;
}

void installAccessibleFactory()
{
    // The initialiser of a function-local static runs once per process, so the first mark built
    // registers the factory and later ones skip it.
    static const bool installed = [] {
        QAccessible::installFactory(guidanceMarkFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// Draws in fractions of the side: p(0.5, 0.5) is the centre.
class MarkCanvas
{
public:
    // Holds the painter by reference, so a canvas must not outlive it. The pen's width is already
    // in painter units and is not scaled by the side.
    MarkCanvas(QPainter &painter, qreal side, const QPen &pen)
        : _painter(painter)
        , _s(side)
        , _pen(pen)
    {
    }

    // With a side of 40, p(0.5, 0.25) is the point (20, 10).
    QPointF p(qreal x, qreal y) const { return QPointF(x * _s, y * _s); }
    qreal len(qreal fraction) const { return fraction * _s; }

    void stroke(const QPainterPath &path)
    {
        // Without a brush, closed outlines such as the shield stay hollow and the tile shows
        // through.
        _painter.setBrush(Qt::NoBrush);
        _painter.setPen(_pen);
        _painter.drawPath(path);
    }

    void line(qreal x1, qreal y1, qreal x2, qreal y2)
    {
        QPainterPath path(p(x1, y1));
        path.lineTo(p(x2, y2));
        stroke(path);
    }

    void circle(qreal cx, qreal cy, qreal radius)
    {
        QPainterPath path;
        path.addEllipse(p(cx, cy), len(radius), len(radius));
        stroke(path);
    }

    // The S-shaped wave across the mark at height h.
    void wave(qreal h)
    {
        // A quadratic curve goes half way to its control point, so controls 0.07 off h give a
        // swing of 0.035 up, then down. Both controls lie on one straight line through the joint
        // at 0.47, which keeps the joint smooth.
        QPainterPath path(p(0.27, h));
        path.quadTo(p(0.37, h - 0.07), p(0.47, h));
        path.quadTo(p(0.57, h + 0.07), p(0.69, h));
        stroke(path);
    }

    void roundedRect(qreal left, qreal top, qreal right, qreal bottom, qreal radius)
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(p(left, top), p(right, bottom)), len(radius), len(radius));
        stroke(path);
    }

private:
    QPainter &_painter;
    qreal _s;
    QPen _pen;
};

// Both hands start at the face's centre. The wave at 0.74 crosses the face's lower edge, which
// lies at 0.51 + 0.24 = 0.75, and tells Rest from Timing.
void paintClock(MarkCanvas &c, bool withWave)
{
    c.circle(0.49, 0.51, 0.24);
    c.line(0.49, 0.51, 0.49, 0.35);
    c.line(0.49, 0.51, 0.64, 0.58);
    if (withWave) {
        c.wave(0.74);
    }
}

void paintTipSymbol(MarkCanvas &c, RecipeCoachTipKind kind)
{
    switch (kind) {
    case RecipeCoachTipKind::Rest:
        paintClock(c, true);
        break;
    case RecipeCoachTipKind::Timing:
        paintClock(c, false);
        break;
    case RecipeCoachTipKind::Safety: {
        // The outline mirrors itself about x = 0.5: 0.73 pairs with 0.27, and 0.64 with 0.36. A
        // change to one side needs its counterpart.
        QPainterPath shield(c.p(0.5, 0.22));
        shield.lineTo(c.p(0.73, 0.30));
        shield.cubicTo(c.p(0.73, 0.55), c.p(0.64, 0.70), c.p(0.5, 0.79));
        shield.cubicTo(c.p(0.36, 0.70), c.p(0.27, 0.55), c.p(0.27, 0.30));
        shield.closeSubpath();
        c.stroke(shield);
        c.line(0.5, 0.36, 0.5, 0.57);
        // The pen is 0.065 wide, so its inner half (0.0325) exceeds the radius of 0.02 and the
        // circle closes into a solid dot.
        c.circle(0.5, 0.67, 0.02);
        break;
    }
    case RecipeCoachTipKind::Technique:
        for (int i = 0; i < 3; ++i) {
            // Clockwise from the right, with y pointing down.
            const qreal angle = i * 2 * std::numbers::pi / 3;
            // Three plus signs sit a third of a turn apart, 0.17 from the centre. For i = 1 the
            // angle is 120 degrees, giving about (0.415, 0.657).
            const qreal x = 0.5 + 0.17 * std::cos(angle);
            const qreal y = 0.51 + 0.17 * std::sin(angle);
            c.line(x - 0.07, y, x + 0.07, y);
            c.line(x, y - 0.07, x, y + 0.07);
        }
        break;
    case RecipeCoachTipKind::Temperature:
        c.line(0.45, 0.24, 0.45, 0.64);
        // The bulb's top is at 0.70 - 0.10 = 0.60, so the stem, which ends at 0.64, reaches into
        // it and leaves no gap.
        c.circle(0.45, 0.70, 0.10);
        c.wave(0.40);
        c.wave(0.52);
        break;
    }
}

// The y range of the grate oval at x (an ellipse centred at cx, cy).
std::pair<qreal, qreal> ovalSpan(qreal x, qreal cx, qreal cy, qreal rx, qreal ry)
{
    // For x = 0.32 in the grill's oval, t is about -0.61 and half about 0.15, so the bar runs from
    // 0.30 to 0.60. The maximum with 0 keeps the root real for an x outside the oval; the span
    // then shrinks to the point cy.
    const qreal t = (x - cx) / rx;
    const qreal half = ry * std::sqrt(std::max<qreal>(0, 1 - t * t));
    return {cy - half, cy + half};
}

void paintEquipmentSymbol(MarkCanvas &c, RecipeEquipmentIcon icon)
{
    switch (icon) {
    case RecipeEquipmentIcon::Blender: {
        QPainterPath jug(c.p(0.31, 0.24));
        jug.lineTo(c.p(0.65, 0.24));
        jug.lineTo(c.p(0.60, 0.61));
        jug.lineTo(c.p(0.35, 0.61));
        jug.closeSubpath();
        c.stroke(jug);
        c.roundedRect(0.31, 0.66, 0.65, 0.79, 0.04);
        c.line(0.41, 0.51, 0.55, 0.37);
        break;
    }
    case RecipeEquipmentIcon::Bowl: {
        const QRectF ellipse(c.p(0.21, 0.27), c.p(0.79, 0.73));
        QPainterPath bowl;
        // Moving to the arc's start first avoids a stray line from the path's origin.
        // Counter-clockwise from 180 degrees the arc passes the bottom, so this is the ellipse's
        // lower half, from 0.5 down to 0.73.
        bowl.arcMoveTo(ellipse, 180);
        bowl.arcTo(ellipse, 180, 180);
        bowl.closeSubpath(); // the rim across the middle
        c.stroke(bowl);
        break;
    }
    case RecipeEquipmentIcon::Container:
        c.roundedRect(0.24, 0.35, 0.75, 0.75, 0.08);
        c.line(0.21, 0.29, 0.78, 0.29);
        break;
    case RecipeEquipmentIcon::Generic:
        // The offset of 0.05 on both axes puts the start about 0.071 from the centre of the circle
        // below, roughly its radius of 0.07, so the stroke begins on the circle's edge and leaves
        // its middle open.
        c.line(0.29 + 0.05, 0.28 + 0.05, 0.70, 0.72);
        c.line(0.70, 0.28, 0.29, 0.72);
        c.circle(0.29, 0.28, 0.07);
        break;
    case RecipeEquipmentIcon::Grill: {
        const qreal cx = 0.495, cy = 0.45, rx = 0.285, ry = 0.19;
        QPainterPath grate;
        grate.addEllipse(c.p(cx, cy), c.len(rx), c.len(ry));
        c.stroke(grate);
        for (const qreal x : {0.32, 0.44, 0.56, 0.68}) {
            const auto [top, bottom] = ovalSpan(x, cx, cy, rx, ry);
            c.line(x, top, x, bottom);
        }
        c.line(0.39, 0.62, 0.31, 0.78);
        c.line(0.60, 0.62, 0.68, 0.78);
        break;
    }
    case RecipeEquipmentIcon::SousVide:
        c.roundedRect(0.20, 0.39, 0.78, 0.75, 0.06);
        c.line(0.62, 0.20, 0.62, 0.62);
        // Raised by its own radius, the circle touches the stem's upper end at 0.20.
        c.circle(0.62, 0.20 - 0.055, 0.055);
        c.wave(0.47);
        c.wave(0.56);
        break;
    case RecipeEquipmentIcon::Thermometer:
        c.line(0.5, 0.23, 0.5, 0.65);
        c.circle(0.5, 0.71, 0.10);
        c.line(0.57, 0.34, 0.68, 0.34);
        c.line(0.57, 0.47, 0.63, 0.47);
        break;
    case RecipeEquipmentIcon::Wrap: {
        QPainterPath parcel(c.p(0.24, 0.38));
        parcel.lineTo(c.p(0.62, 0.27));
        parcel.lineTo(c.p(0.76, 0.61));
        parcel.lineTo(c.p(0.38, 0.73));
        parcel.closeSubpath();
        c.stroke(parcel);
        c.line(0.31, 0.555, 0.69, 0.44);
        c.line(0.43, 0.325, 0.57, 0.67);
        break;
    }
    }
}

} // namespace

RecipeGuidanceMark::RecipeGuidanceMark(std::optional<RecipeEquipmentIcon> equipmentIcon,
                                       std::optional<RecipeCoachTipKind> tipKind, const QString &semanticLabel,
                                       int size, QWidget *parent)
    : Pictogram(parent)
    , _equipmentIcon(equipmentIcon)
    , _tipKind(tipKind)
    , _colors(themeColors())
{
    // With neither value, a build without assertions would show tile, ring and ember but no
    // symbol.
    Q_ASSERT(equipmentIcon || tipKind);
    // Comes before the label is set, because a name change can make Qt create and cache the
    // widget's accessible interface.
    installAccessibleFactory();
    setFixedSize(size, size);
    setFocusPolicy(Qt::NoFocus);
    setSemanticLabel(semanticLabel);
}

void RecipeGuidanceMark::setSemanticLabel(const QString &label)
{
    setAccessibleName(label);
}

RecipeGuidanceMark::Colors RecipeGuidanceMark::themeColors()
{
    const ColorScheme &scheme = appTheme().colors;
    return Colors{
        scheme.primary,
        scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary,
        scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary,
    };
}

// Stores the new colours in either case and returns true if at least one of the three differs from
// before.
bool RecipeGuidanceMark::refreshColors()
{
    const Colors before = std::exchange(_colors, themeColors());
    return _colors != before;
}

void RecipeGuidanceMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    ++_paintCount;
    // The shorter side keeps the mark whole in an area that is not square: 60 by 40 gives a mark
    // of 40 at the painter's origin.
    paintMark(painter, std::min(size.width(), size.height()), _equipmentIcon, _tipKind, _colors);
}

void RecipeGuidanceMark::paintMark(QPainter &painter, qreal s, std::optional<RecipeEquipmentIcon> equipmentIcon,
                                   std::optional<RecipeCoachTipKind> tipKind, const Colors &colors)
{
    // The matching restore gives the caller back its pen, brush and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen pen(colors.line, 0.065 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    MarkCanvas c(painter, s, pen);

    // The tile.
    QPainterPath tile;
    tile.addRoundedRect(QRectF(c.p(0.04, 0.04), c.p(0.96, 0.96)), 0.24 * s, 0.24 * s);
    painter.fillPath(tile, colors.tile);

    // The ring, open on the left just below the middle: from -0.85π sweeping
    // 1.48π clockwise (Qt counts degrees counter-clockwise).
    const QRectF ringBox(c.p(0.075, 0.075), c.p(0.925, 0.925));
    QPainterPath ring;
    // The arc starts at 153 degrees, in the upper left, and sweeps 266.4 degrees clockwise to
    // -113.4, in the lower left, which leaves 93.6 degrees open.
    ring.arcMoveTo(ringBox, 0.85 * 180);
    ring.arcTo(ringBox, 0.85 * 180, -1.48 * 180);
    c.stroke(ring);

    // The ember in the upper right, tip at the top.
    QPainterPath ember(c.p(0.815, 0.08));
    ember.cubicTo(c.p(0.86, 0.16), c.p(0.94, 0.21), c.p(0.94, 0.29));
    ember.cubicTo(c.p(0.94, 0.345), c.p(0.885, 0.38), c.p(0.815, 0.38));
    ember.cubicTo(c.p(0.745, 0.38), c.p(0.69, 0.345), c.p(0.69, 0.29));
    ember.cubicTo(c.p(0.69, 0.22), c.p(0.76, 0.18), c.p(0.815, 0.08));
    // Filled after the ring is stroked, so the ember covers the ring where the two meet.
    painter.fillPath(ember, colors.accent);

    if (equipmentIcon) {
        paintEquipmentSymbol(c, *equipmentIcon);
    } else if (tipKind) {
        paintTipSymbol(c, *tipKind);
    }
    painter.restore();
}

QString coachTipKindLabel(RecipeCoachTipKind kind)
{
    namespace t = texts::kit;
    switch (kind) {
    case RecipeCoachTipKind::Rest:
        return localized(t::kindRest);
    case RecipeCoachTipKind::Safety:
        return localized(t::kindSafety);
    case RecipeCoachTipKind::Technique:
        return localized(t::kindTechnique);
    case RecipeCoachTipKind::Temperature:
        return localized(t::kindTemperature);
    case RecipeCoachTipKind::Timing:
        // Timing leaves the switch for the final return, which also gives a value outside the
        // listed kinds a name.
        break;
    }
    return localized(t::kindTiming);
}
