/*
 * Holds the switch that turns interface animation on or off, and moves a value towards a target in
 * keeping with it. animateTo() either lands at once or runs an animation that passes its steps to
 * the callback. Both it and jumpTo() stop a run under way first, so an old run cannot overwrite
 * the new value.
 */
#include "ui/motion/motion.h"

#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWidget>

namespace {

// An unset or non-numeric variable reads as 0, so animations start on.
bool initialValue()
{
    // PYRELLO_REDUCED_MOTION=1 turns animations off for a run.
    return qEnvironmentVariableIntValue("PYRELLO_REDUCED_MOTION") == 0;
}

// The environment is read at the first call; after that setEnabled() writes through this
// reference.
bool &flag()
{
    static bool value = initialValue();
    return value;
}

} // namespace

bool motion::enabled()
{
    return flag();
}

void motion::setEnabled(bool enabled)
{
    flag() = enabled;
}

ProgressAnimation::ProgressAnimation(qreal initial, int durationMs, std::function<void(qreal)> onValue,
                                     QObject *parent)
    : QObject(parent)
    , _value(initial)
    , _durationMs(durationMs)
    , _onValue(std::move(onValue))
{
}

void ProgressAnimation::jumpTo(qreal value)
{
    if (_animation) {
        _animation->stop();
    }
    _value = value;
    _onValue(_value);
}

void ProgressAnimation::animateTo(qreal target)
{
    // A widget not on screen yet has nothing to show moving: it starts settled.
    const auto *widget = qobject_cast<const QWidget *>(parent());
    const int duration = widget && !widget->isVisible() ? 0 : motion::duration(_durationMs);
    if (_animation) {
        _animation->stop();
    }
    if (duration == 0) {
        _value = target;
        _onValue(_value);
        return;
    }
    if (!_animation) {
        _animation = new QVariantAnimation(this);
        _animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            _value = value.toReal();
            _onValue(_value);
        });
    }
    _animation->setDuration(duration);
    // Starts from the present value, so a run turned back at 0.4 leaves from 0.4 without a jump.
    _animation->setStartValue(_value);
    _animation->setEndValue(target);
    _animation->start();
}
