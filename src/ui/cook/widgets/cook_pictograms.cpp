/*
 * Draws three small marks for the cook screen and keeps their colours in step with the theme. Each
 * widget resolves its theme colours up front, holds them in fields and hands them to a static
 * paint(), which works mostly in fractions of the given size and needs no widget. refreshColors()
 * resolves the colours again and returns true only if one differs. The setters store the new role
 * or state first, since refreshColors() reads it, and call invalidate() only on true. paint()
 * leaves its last pen and brush set on the painter.
 */
#include "ui/cook/widgets/cook_pictograms.h"

#include "ui/core/themes/theme_manager.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr qreal degreesPerRadian = 180.0 / std::numbers::pi;

// Falls back to the plain surface when the scheme has no valid highest container colour.
QColor trackColor()
{
    const ColorScheme &c = appTheme().colors;
    return c.surfaceContainerHighest.isValid() ? c.surfaceContainerHighest : c.surface;
}

// Adds to `path` an open arc around `centre` of `radius`, from `start` radians
// sweeping `sweep` radians, both measured from +x towards +y (clockwise on
// screen).
void addScreenArc(QPainterPath &path, QPointF centre, qreal radius, qreal start, qreal sweep)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles counter-clockwise on screen.
    path.arcMoveTo(box, -start * degreesPerRadian);
    // arcMoveTo() begins a new subpath at the arc's first point, so several arcs in one path are
    // not joined by lines. Start 0.82 and sweep 1.0 become about -47° and -57.3° here.
    path.arcTo(box, -start * degreesPerRadian, -sweep * degreesPerRadian);
}

} // namespace

TimerPictogram::TimerPictogram(int edge, CookTone tone, QWidget *parent)
    : Pictogram(parent)
    , _tone(tone)
    , _color(TabularLabel::toneColor(tone))
{
    setFixedSize(edge, edge);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimerPictogram::setTone(CookTone tone)
{
    // Two roles can resolve to the same colour; then only the stored role changes and nothing is
    // redrawn.
    if (tone != _tone) {
        _tone = tone;
        if (refreshColors()) {
            invalidate();
        }
    }
}

bool TimerPictogram::refreshColors()
{
    // exchange() returns the old colour by value, while the right side refers to the field, which
    // holds the new colour by the time the two are compared.
    return std::exchange(_color, TabularLabel::toneColor(_tone)) != _color;
}

void TimerPictogram::paint(QPainter &painter, const QSizeF &size, const QColor &color)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const QPointF centre(0.5 * w, 0.55 * h);
    painter.setPen(QPen(color, 0.09 * w, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Both radii come from the width, so the dial stays round in a box that is not square. In a
    // 100 by 100 box its centre is (50, 55) and its top is at 20, clear of the crown at 8.
    painter.drawEllipse(centre, 0.35 * w, 0.35 * w);
    painter.drawLine(QPointF(0.36 * w, 0.08 * h), QPointF(0.64 * w, 0.08 * h));
    painter.drawLine(centre, QPointF(0.5 * w, 0.37 * h));
    painter.drawLine(centre, QPointF(0.68 * w, 0.62 * h));
    // The hub has no outline and comes last, so its tint lies over the joint of the two hands.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, 0.28));
    painter.drawEllipse(centre, 0.1 * w, 0.1 * w);
}

void TimerPictogram::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    paint(painter, size, _color);
}

ProbeSignalMark::ProbeSignalMark(const QString &label, CookTone tone, QWidget *parent)
    : Pictogram(parent)
    , _tone(tone)
    , _mark(TabularLabel::toneColor(tone))
    , _track(trackColor())
{
    // `size` is the class constant 38 here; in paint() the parameter of the same name hides it.
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(label);
}

bool ProbeSignalMark::refreshColors()
{
    // Both fields are exchanged before the comparison; inside the || a changed mark would skip the
    // track and leave it stale.
    const QColor mark = std::exchange(_mark, TabularLabel::toneColor(_tone));
    const QColor track = std::exchange(_track, trackColor());
    return mark != _mark || track != _track;
}

void ProbeSignalMark::paint(QPainter &painter, const QSizeF &size, const QColor &mark, const QColor &track)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal s = std::min(w, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawEllipse(QPointF(w / 2, h / 2), s / 2, s / 2);

    // The stroke stays 2.4 wide at every size, while the shapes scale with the box.
    const QPen stroke(mark, 2.4, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(stroke);
    painter.drawLine(QPointF(0.30 * w, 0.70 * h), QPointF(0.67 * w, 0.33 * h));
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    painter.drawEllipse(QPointF(0.28 * w, 0.72 * h), 0.07 * s, 0.07 * s);

    QPainterPath waves;
    const QPointF centre(0.68 * w, 0.32 * h);
    // Both waves share centre and angles, from about 47° to 104° clockwise from +x, so they run
    // parallel; in a box of 38 their radii are about 12.9 and 19.8.
    addScreenArc(waves, centre, 0.34 * s, 0.82, 1.0);
    addScreenArc(waves, centre, 0.52 * s, 0.82, 1.0);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(waves);
}

void ProbeSignalMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    paint(painter, size, _mark, _track);
}

ProbeAttentionMark::ProbeAttentionMark(int side, bool available, QWidget *parent)
    : Pictogram(parent)
    , _available(available)
    , _accent(accentColor(available))
    , _surface(appTheme().colors.surface)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ProbeAttentionMark::accentColor(bool available)
{
    const ColorScheme &c = appTheme().colors;
    if (available) {
        return c.tertiary.isValid() ? c.tertiary : c.secondary;
    }
    return c.onSurfaceVariant.isValid() ? c.onSurfaceVariant : c.onSurface;
}

void ProbeAttentionMark::setAvailable(bool available)
{
    if (available != _available) {
        _available = available;
        if (refreshColors()) {
            invalidate();
        }
    }
}

bool ProbeAttentionMark::refreshColors()
{
    const QColor accent = std::exchange(_accent, accentColor(_available));
    const QColor surface = std::exchange(_surface, appTheme().colors.surface);
    return accent != _accent || surface != _surface;
}

void ProbeAttentionMark::paint(QPainter &painter, const QSizeF &size, const QColor &accent, const QColor &surface)
{
    const qreal s = std::min(size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(accent, 0.12));
    // The inset of 1 and the corner radius of 11 are fixed; the curve and the clock scale with the
    // shorter side.
    painter.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), 11, 11);

    QPainterPath rise(QPointF(0.18 * s, 0.70 * s));
    rise.cubicTo(QPointF(0.42 * s, 0.72 * s), QPointF(0.52 * s, 0.30 * s), QPointF(0.86 * s, 0.25 * s));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, 0.075 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(rise);

    const QPointF centre(0.72 * s, 0.38 * s);
    const qreal radius = 0.16 * s;
    painter.setPen(Qt::NoPen);
    // The filled disc hides the curve behind the clock, so it is drawn after the curve and before
    // the ring and hands.
    painter.setBrush(surface);
    painter.drawEllipse(centre, radius, radius);
    QPainterPath ring;
    // Starts about 26° above +x and runs about 226° clockwise, which leaves the ring open at the
    // top.
    addScreenArc(ring, centre, radius, -0.45, 3.95);
    painter.setBrush(Qt::NoBrush);
    const QPen hands(accent, 0.06 * s, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(hands);
    painter.drawPath(ring);
    painter.drawLine(centre, QPointF(0.72 * s, 0.29 * s));
    painter.drawLine(centre, QPointF(0.79 * s, 0.42 * s));
}

void ProbeAttentionMark::paintPictogram(QPainter &painter, const QSizeF &size) const
{
    paint(painter, size, _accent, _surface);
}
