/*
 * A looping animation feeds a phase running from 0 to 1 into each repaint, and the paint code
 * derives both the arc's start angle and its length from it. The animation is started when the
 * widget is shown and stopped when it is hidden, so a hidden indicator asks for no repaints.
 */
#include "ui/core/widgets/circular_progress.h"

#include "ui/core/themes/theme_manager.h"
#include "ui/motion/motion.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <numbers>

namespace {

constexpr int turnMs = 1400;
constexpr qreal strokeWidth = 4;

} // namespace

CircularProgress::CircularProgress(int diameter, QWidget *parent)
    : QWidget(parent)
    , _diameter(diameter)
    , _spin(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("progress"));
    _spin->setStartValue(0.0);
    _spin->setEndValue(1.0);
    _spin->setDuration(turnMs);
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _phase = value.toReal();
        update();
    });
}

QSize CircularProgress::sizeHint() const
{
    return {_diameter, _diameter};
}

void CircularProgress::showEvent(QShowEvent *event)
{
    // With motion off the phase keeps its value, 0 at first, so paintEvent() draws the same arc
    // each time.
    if (motion::enabled()) {
        _spin->start();
    }
    QWidget::showEvent(event);
}

void CircularProgress::hideEvent(QHideEvent *event)
{
    _spin->stop();
    QWidget::hideEvent(event);
}

void CircularProgress::paintEvent(QPaintEvent *)
{
    const ColorScheme &c = appTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(strokeWidth, strokeWidth, -strokeWidth, -strokeWidth);
    painter.setPen(QPen(c.secondaryContainer, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(ring);
    // The arc grows and shrinks while it turns.
    const qreal sweep = 40 + 200 * (0.5 - 0.5 * std::cos(_phase * 2 * std::numbers::pi));
    // Two whole turns per cycle bring the arc back to the top, and the sweep is 40 degrees at both
    // ends, so the wrap from 1 to 0 shows no jump.
    const qreal start = 90 - _phase * 720;
    painter.setPen(QPen(c.primary, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts sixteenths of a degree, and a negative span runs clockwise: phase 0 gives start
    // 1440 and span -640.
    painter.drawArc(ring, int(start * 16), int(-sweep * 16));
}
