#pragma once

#include <QObject>

#include <functional>

class QVariantAnimation;

// Whether the interface animates: the router's page transitions and the
// widget kit read it. Off: every animated change (transitions, tile
// highlights, message bars) lands at once — for tests and reduced motion.
namespace motion {

bool enabled();
void setEnabled(bool enabled);

// `ms` when animations are on, else 0.
inline int duration(int ms)
{
    return enabled() ? ms : 0;
}

} // namespace motion

// A value moving between 0 and 1 with ease-out cubic over a fixed duration,
// landing at once when motion is off or its parent widget is not on screen.
// `onValue` runs with every new value.
class ProgressAnimation : public QObject
{
public:
    ProgressAnimation(qreal initial, int durationMs, std::function<void(qreal)> onValue, QObject *parent);

    qreal value() const { return _value; }
    void animateTo(qreal target);
    // Lands on `value` at once, stopping a run under way.
    void jumpTo(qreal value);

private:
    qreal _value;
    int _durationMs;
    std::function<void(qreal)> _onValue;
    QVariantAnimation *_animation = nullptr;
};
