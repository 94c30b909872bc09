/*
 * Draws the planner's marks as vector shapes, placed by fractions of the widget or on a small
 * fixed grid that is scaled to it. Each mark lists its theme colours in currentColors(),
 * ThemedMark keeps that list, and paintPictogram() reads it back by index through colors(), so the
 * order of the list and the indices must change together. Each constructor ends by taking the
 * colours; later theme changes reach refreshColors() through Pictogram. Setters for state ask for
 * a redraw themselves, and just when the value differs.
 */
#include "ui/core/widgets/planner_marks.h"

#include "ui/core/themes/theme_manager.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace {

// Looked up on each call and not held, so colours taken during a theme change come from the theme
// of that moment.
const ColorScheme &scheme()
{
    return appTheme().colors;
}

// A default-constructed QColor is invalid, which is how a role without a colour is recognised
// here.
QColor orElse(const QColor &color, const QColor &fallback)
{
    return color.isValid() ? color : fallback;
}

QColor accentColor()
{
    return orElse(scheme().tertiary, scheme().secondary);
}

QColor highestSurface()
{
    return orElse(scheme().surfaceContainerHighest, scheme().surface);
}

QPen roundPen(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A flame standing on (cx, bottom), `height` tall and `width` wide.
QPainterPath flamePath(qreal cx, qreal bottom, qreal width, qreal height)
{
    // Four curves run clockwise from the tip: right side, right foot, left foot, left side. The
    // full width is reached 0.36 of the height above the bottom. With (24, 22, 8, 11) the tip is
    // at y 11 and the widest part, x 20 to 28, is near y 18. The left side's control points sit a
    // little lower than the right's, so the flame is not quite symmetrical.
    const qreal h = height;
    const qreal w = width / 2;
    QPainterPath flame(QPointF(cx, bottom - h));
    flame.cubicTo(QPointF(cx + 0.3 * w, bottom - 0.78 * h), QPointF(cx + w, bottom - 0.62 * h),
                  QPointF(cx + w, bottom - 0.36 * h));
    flame.cubicTo(QPointF(cx + w, bottom - 0.12 * h), QPointF(cx + 0.55 * w, bottom), QPointF(cx, bottom));
    flame.cubicTo(QPointF(cx - 0.55 * w, bottom), QPointF(cx - w, bottom - 0.12 * h),
                  QPointF(cx - w, bottom - 0.36 * h));
    flame.cubicTo(QPointF(cx - w, bottom - 0.58 * h), QPointF(cx - 0.3 * w, bottom - 0.74 * h),
                  QPointF(cx, bottom - h));
    flame.closeSubpath();
    return flame;
}

// A grate: a rounded rectangle crossed by three bars each way.
void paintGrate(QPainter &painter, const QRectF &box, qreal radius, const QPen &pen, const QColor &fill)
{
    // An invalid `fill` leaves the grate open, with what is behind it showing between the bars.
    painter.setPen(pen);
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, radius, radius);
    for (const qreal f : {0.22, 0.47, 0.72}) {
        const qreal y = box.top() + f * box.height();
        painter.drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
    for (const qreal f : {0.27, 0.5, 0.73}) {
        const qreal x = box.left() + f * box.width();
        painter.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
    }
}

} // namespace

ThemedMark::ThemedMark(int size, QWidget *parent)
    : Pictogram(parent)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Kept out of ThemedMark's own constructor because currentColors() is pure virtual there: the
// subclass, and any field its list reads, must exist first.
void ThemedMark::takeColors()
{
    _colors = currentColors();
}

bool ThemedMark::refreshColors()
{
    // Stores the new list and compares it with the old one colour by colour, so a theme change
    // that leaves this mark's colours alone costs no redraw.
    const QList<QColor> before = std::exchange(_colors, currentColors());
    return _colors != before;
}

// ---- conflict

GrillEventConflictMark::GrillEventConflictMark(int size, QWidget *parent)
    : ThemedMark(size, parent)
{
    takeColors();
}

QList<QColor> GrillEventConflictMark::currentColors() const
{
    // In order: page fill, page outline and text lines, spine and flame, disc behind the flame.
    return {scheme().surfaceContainer, scheme().onSurface, scheme().primary, scheme().surface};
}

void GrillEventConflictMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal s = std::min(size.width(), size.height());
    const QList<QColor> &c = colors();
    // Both long edges of a page bend the same way, so its height stays constant. A quadratic curve
    // moves by half its control point's offset: at s = 100 the left page's top edge rises from y
    // 20 to 17.5 in the middle, and the right page's sinks to 22.5.
    const auto page = [s](qreal left, qreal right, bool curlLeft) {
        QPainterPath path;
        const qreal top = 0.2 * s;
        const qreal bottom = 0.8 * s;
        const qreal dip = 0.05 * s;
        path.moveTo(left, top);
        path.quadTo((left + right) / 2, top + (curlLeft ? dip : -dip), right, top);
        path.lineTo(right, bottom);
        path.quadTo((left + right) / 2, bottom + (curlLeft ? dip : -dip), left, bottom);
        path.closeSubpath();
        return path;
    };
    painter.setPen(roundPen(c[1], 0.045 * s));
    painter.setBrush(c[0]);
    painter.drawPath(page(0.10 * s, 0.48 * s, false));
    painter.drawPath(page(0.52 * s, 0.90 * s, true));
    painter.setPen(roundPen(c[1], 0.03 * s));
    for (const qreal y : {0.38, 0.50, 0.62}) {
        painter.drawLine(QPointF(0.16 * s, y * s), QPointF(0.40 * s, y * s));
        painter.drawLine(QPointF(0.60 * s, y * s), QPointF(0.84 * s, y * s));
    }
    // The spine is 0.055 wide and so covers the 0.04 gap between the pages, which end at 0.48 and
    // begin at 0.52.
    painter.setPen(roundPen(c[2], 0.055 * s));
    painter.drawLine(QPointF(0.5 * s, 0.17 * s), QPointF(0.5 * s, 0.86 * s));
    // The disc interrupts the spine to make room for the flame, which spans 0.43 to 0.56 inside
    // the disc's 0.405 to 0.595. It has to be drawn between the two.
    painter.setPen(Qt::NoPen);
    painter.setBrush(c[3]);
    painter.drawEllipse(QPointF(0.5 * s, 0.5 * s), 0.095 * s, 0.095 * s);
    painter.fillPath(flamePath(0.5 * s, 0.56 * s, 0.09 * s, 0.13 * s), c[2]);
}

// ---- intervention

GrillEventInterventionMark::GrillEventInterventionMark(int size, QColor line, QWidget *parent)
    : ThemedMark(size, parent)
    , _line(std::move(line))
{
    // Must follow the setting of `_line`, which is the first colour in the list.
    takeColors();
}

void GrillEventInterventionMark::setLineColor(const QColor &line)
{
    if (_line != line) {
        _line = line;
        // Called for its side effect, and its answer is not needed. Painting reads the stored list
        // and not `_line`, so without this the redraw would still use the old colour.
        refreshColors();
        invalidate();
    }
}

QList<QColor> GrillEventInterventionMark::currentColors() const
{
    return {_line, accentColor(), scheme().surface};
}

void GrillEventInterventionMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    const QList<QColor> &c = colors();
    const qreal x = 0.28 * w;
    painter.setPen(roundPen(c[0], 0.065 * w));
    painter.drawLine(QPointF(x, 0.14 * h), QPointF(x, 0.86 * h));
    painter.setPen(roundPen(c[0], 0.045 * w));
    for (const qreal y : {0.18, 0.50, 0.82}) {
        // The exact comparison holds because 0.50 is the very value in the list and is
        // representable in binary.
        const bool middle = y == 0.50;
        painter.setBrush(middle ? c[1] : c[2]);
        const qreal r = (middle ? 0.095 : 0.06) * w;
        painter.drawEllipse(QPointF(x, y * h), r, r);
    }
    painter.setPen(Qt::NoPen);
    // The smaller flame in the surface colour is painted over the larger one, which leaves a flame
    // with a pale core.
    painter.fillPath(flamePath(0.66 * w, 0.78 * h, 0.36 * w, 0.52 * h), c[1]);
    painter.fillPath(flamePath(0.66 * w, 0.74 * h, 0.16 * w, 0.24 * h), c[2]);
}

// ---- phase

GrillPhaseMark::GrillPhaseMark(int size, GrillRunPhase phase, QWidget *parent)
    : ThemedMark(size, parent)
    , _phase(phase)
{
    takeColors();
    // Decorative: the text beside it names the phase.
    setFocusPolicy(Qt::NoFocus);
}

void GrillPhaseMark::setPhase(GrillRunPhase phase)
{
    // The phase chooses shapes and no colours, so the stored list stays valid and dropping the
    // cached picture is enough.
    if (_phase != phase) {
        _phase = phase;
        invalidate();
    }
}

QList<QColor> GrillPhaseMark::currentColors() const
{
    return {scheme().onTertiaryContainer, accentColor(), scheme().tertiaryContainer};
}

void GrillPhaseMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal side = std::min(size.width(), size.height());
    const QList<QColor> &c = colors();
    painter.save();
    // From here on coordinates and pen widths are on a 48 by 48 grid. A mark of side 24 halves
    // them, so the 2.4 pen comes out 1.2 wide.
    painter.scale(side / 48, side / 48);
    painter.setPen(Qt::NoPen);
    QColor disc = c[2];
    // Multiplies the theme colour's own alpha, so a colour that is already translucent stays
    // proportionally so.
    disc.setAlphaF(disc.alphaF() * 0.82);
    painter.setBrush(disc);
    painter.drawEllipse(QPointF(24, 24), 22, 22);
    const QPen line = roundPen(c[0], 2.4);
    const QPen accent = roundPen(c[1], 2.7);
    // Drops the disc's brush; otherwise the ring and the closed shapes below would be filled with
    // it.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line);
    painter.drawEllipse(QPointF(24, 24), 21, 21);
    // Each case starts with the `line` pen and no brush. Cases leave by break and not by return,
    // so that the restore() at the end is reached.
    switch (_phase) {
    case GrillRunPhase::Preparation:
        painter.drawRoundedRect(QRectF(11, 17, 22, 15), 3, 3);
        painter.drawLine(QPointF(36, 13), QPointF(36, 31));
        painter.drawLine(QPointF(39, 13), QPointF(39, 25));
        painter.setPen(accent);
        painter.drawLine(QPointF(15, 27), QPointF(29, 21));
        break;
    case GrillRunPhase::GrillHeating:
        painter.drawLine(QPointF(12, 26), QPointF(36, 26));
        for (const qreal x : {14.0, 20.0, 26.0, 32.0}) {
            painter.drawLine(QPointF(x, 36), QPointF(x + 3, 30));
        }
        painter.setPen(accent);
        // Drawn with the pen and no brush, so this flame is an outline, unlike the filled ones
        // made with fillPath().
        painter.drawPath(flamePath(24, 22, 8, 11));
        break;
    case GrillRunPhase::Cooking:
        painter.drawEllipse(QRectF(11, 14, 26, 16));
        // The ellipse spans y 14.9 to 29.1 at the outer bars, so bars from 15.5 to 28.5 keep their
        // end points inside it.
        for (const qreal x : {18.0, 24.0, 30.0}) {
            painter.drawLine(QPointF(x, 15.5), QPointF(x, 28.5));
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(c[1]);
        painter.drawEllipse(QPointF(19, 35), 1.9, 1.9);
        painter.drawEllipse(QPointF(29, 35), 1.9, 1.9);
        break;
    // The braces end the scope of `dome` before the next case label; a jump past its
    // initialisation would not compile.
    case GrillRunPhase::Resting: {
        QPainterPath dome(QPointF(12, 32));
        // With both control points at y 20 the curve peaks at 23, a quarter short of them, and the
        // knob centred at 21.5 rests on that crest.
        dome.cubicTo(QPointF(12, 20), QPointF(36, 20), QPointF(36, 32));
        painter.drawPath(dome);
        painter.drawLine(QPointF(10, 33), QPointF(38, 33));
        painter.drawEllipse(QPointF(24, 21.5), 1.8, 1.8);
        painter.setPen(accent);
        for (const qreal x : {19.0, 29.0}) {
            QPainterPath curl(QPointF(x, 17));
            curl.cubicTo(QPointF(x - 2.5, 15), QPointF(x + 2.5, 13), QPointF(x, 10));
            painter.drawPath(curl);
        }
        break;
    }
    case GrillRunPhase::ReadyHold:
        painter.drawEllipse(QPointF(24, 24), 11, 11);
        // The four ticks bridge the two rings. The accent ring comes last and covers their inner
        // ends.
        painter.drawLine(QPointF(24, 14.5), QPointF(24, 16.5));
        painter.drawLine(QPointF(33.5, 24), QPointF(31.5, 24));
        painter.drawLine(QPointF(24, 33.5), QPointF(24, 31.5));
        painter.drawLine(QPointF(14.5, 24), QPointF(16.5, 24));
        painter.setPen(accent);
        painter.drawEllipse(QPointF(24, 24), 7, 7);
        break;
    }
    painter.restore();
}

// ---- run

GrillRunMark::GrillRunMark(int size, QWidget *parent)
    : ThemedMark(size, parent)
{
    takeColors();
}

QList<QColor> GrillRunMark::currentColors() const
{
    return {scheme().primary, scheme().onSurface, highestSurface()};
}

void GrillRunMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // Positions follow width and height separately, while pen widths and corner radii follow the
    // shorter side.
    const qreal s = std::min(w, h);
    const QList<QColor> &c = colors();
    const QRectF box(0.08 * w, 0.16 * h, 0.84 * w, 0.68 * h);
    painter.setPen(roundPen(c[1], 0.055 * s));
    painter.setBrush(c[2]);
    painter.drawRoundedRect(box, 0.16 * s, 0.16 * s);
    for (const qreal y : {0.31, 0.48, 0.65}) {
        painter.drawLine(QPointF(box.left(), y * h), QPointF(box.right(), y * h));
    }
    for (const qreal x : {0.31, 0.50, 0.69}) {
        painter.drawLine(QPointF(x * w, box.top()), QPointF(x * w, box.bottom()));
    }
    painter.fillPath(flamePath(0.5 * w, 0.72 * h, 0.3 * w, 0.46 * h), c[0]);
    // Strokes in the grate's fill colour look like slits cut in the flame, so they must come after
    // it.
    painter.setPen(roundPen(c[2], 0.035 * s));
    painter.drawLine(QPointF(0.45 * w, 0.56 * h), QPointF(0.45 * w, 0.65 * h));
    painter.drawLine(QPointF(0.50 * w, 0.50 * h), QPointF(0.50 * w, 0.66 * h));
    painter.drawLine(QPointF(0.55 * w, 0.56 * h), QPointF(0.55 * w, 0.65 * h));
}

// ---- schedule shift

GrillScheduleShiftMark::GrillScheduleShiftMark(int size, QWidget *parent)
    : ThemedMark(size, parent)
{
    takeColors();
}

QList<QColor> GrillScheduleShiftMark::currentColors() const
{
    return {orElse(scheme().onSecondaryContainer, scheme().onSecondary), accentColor()};
}

void GrillScheduleShiftMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    const QList<QColor> &c = colors();
    // The empty colour asks for no fill. The flame drawn next stands at 0.34, just below the
    // grate's top edge at 0.30, and so overlaps it.
    paintGrate(painter, QRectF(0.12 * w, 0.30 * h, 0.48 * w, 0.34 * h), 0.06 * w, roundPen(c[0], 0.05 * w), QColor());
    painter.fillPath(flamePath(0.36 * w, 0.34 * h, 0.2 * w, 0.26 * h), c[1]);
    painter.setPen(roundPen(c[0], 0.075 * w));
    painter.drawLine(QPointF(0.18 * w, 0.84 * h), QPointF(0.86 * w, 0.84 * h));
    // Both barbs start at the shaft's end point, where the round caps merge into one arrow tip.
    painter.drawLine(QPointF(0.86 * w, 0.84 * h), QPointF(0.74 * w, 0.74 * h));
    painter.drawLine(QPointF(0.86 * w, 0.84 * h), QPointF(0.74 * w, 0.94 * h));
}

// ---- step check

GrillStepCheckMark::GrillStepCheckMark(int size, bool checked, QWidget *parent)
    : ThemedMark(size, parent)
    , _checked(checked)
{
    takeColors();
}

void GrillStepCheckMark::setChecked(bool checked)
{
    // The colour list serves both states, so a change of state needs a redraw but no new colours.
    if (_checked != checked) {
        _checked = checked;
        invalidate();
    }
}

QList<QColor> GrillStepCheckMark::currentColors() const
{
    return {scheme().primary, highestSurface(), accentColor()};
}

void GrillStepCheckMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const QPointF centre(w / 2, size.height() / 2);
    // With half of the widest outline added, 0.035, the disc reaches 0.465 of the width and stays
    // inside the widget.
    const qreal r = 0.43 * w;
    const QList<QColor> &c = colors();
    // The two states swap the first two colours: checked fills with primary and outlines with the
    // surface tone, unchecked the reverse.
    if (_checked) {
        painter.setPen(roundPen(c[1], 0.045 * w));
        painter.setBrush(c[0]);
        painter.drawEllipse(centre, r, r);
        painter.setPen(roundPen(c[1], 0.095 * w));
        // At w = 100 the tick runs from (32, 50) down to (45, 63) and up to (70, 37).
        painter.drawLine(centre + QPointF(-0.18 * w, 0.0), centre + QPointF(-0.05 * w, 0.13 * w));
        painter.drawLine(centre + QPointF(-0.05 * w, 0.13 * w), centre + QPointF(0.2 * w, -0.13 * w));
        painter.setPen(Qt::NoPen);
        painter.setBrush(c[2]);
        painter.drawEllipse(centre + QPointF(0.3 * w, 0.3 * w), 0.08 * w, 0.08 * w);
        return;
    }
    painter.setPen(roundPen(c[0], 0.07 * w));
    painter.setBrush(c[1]);
    painter.drawEllipse(centre, r, r);
    painter.setPen(roundPen(c[0], 0.045 * w));
    for (const qreal dy : {-0.12, 0.0, 0.12}) {
        painter.drawLine(centre + QPointF(-0.17 * w, dy * w), centre + QPointF(0.17 * w, dy * w));
    }
}

// ---- grill (settings card)

GrillMark::GrillMark(int size, QWidget *parent)
    : ThemedMark(size, parent)
{
    takeColors();
}

QList<QColor> GrillMark::currentColors() const
{
    return {scheme().primary, scheme().onSurface, accentColor()};
}

void GrillMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    const qreal side = std::min(size.width(), size.height());
    const QList<QColor> &c = colors();
    painter.save();
    // The grid here is 56 units a side, so at the default size one unit is one logical pixel.
    painter.scale(side / 56, side / 56);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(roundPen(c[0], 2.2));
    painter.drawRoundedRect(QRectF(2, 2, 52, 52), 13, 13);
    // The bowl: the lower half of an ellipse, with the grate across it.
    const QRectF bowl(13, 20, 30, 22);
    painter.setPen(roundPen(c[1], 2.4));
    QPainterPath half;
    // Angles run counter-clockwise from the right, so 180 plus a sweep of 180 goes from the left
    // end through the bottom to the right. Without arcMoveTo() the path would also gain a line
    // from the origin to the arc.
    half.arcMoveTo(bowl, 180);
    half.arcTo(bowl, 180, 180);
    painter.drawPath(half);
    painter.drawLine(QPointF(12, 31), QPointF(44, 31));
    painter.drawLine(QPointF(21, 41), QPointF(18, 48));
    painter.drawLine(QPointF(35, 41), QPointF(38, 48));
    painter.setPen(roundPen(c[0], 2.0));
    for (const qreal x : {17.0, 22.5, 28.0, 33.5, 39.0}) {
        // Each slanted stroke crosses the grate line at y 31 in its own middle.
        painter.drawLine(QPointF(x - 1.5, 33.5), QPointF(x + 1.5, 28.5));
    }
    painter.setPen(Qt::NoPen);
    painter.fillPath(flamePath(28, 26, 10, 15), c[2]);
    painter.restore();
}
