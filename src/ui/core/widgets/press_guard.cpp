#include "ui/core/widgets/press_guard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

namespace press_guard {

namespace {

SteadyClock &installedClock()
{
    static SteadyClock current;
    return current;
}

std::chrono::milliseconds now()
{
    if (const SteadyClock &set = installedClock()) {
        return set();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// Swallows the presses its control receives before `until`, and the release
// of each press it swallowed.
class Guard final : public QObject
{
public:
    explicit Guard(QWidget *control)
        : QObject(control)
    {
        control->installEventFilter(this);
    }

    std::chrono::milliseconds until{0};

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (now() < until) {
                _swallowed = true;
                return true;
            }
            _swallowed = false;
            return false;
        case QEvent::MouseButtonRelease:
            if (_swallowed) {
                _swallowed = false;
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    bool _swallowed = false;
};

} // namespace

void hold(QWidget *control)
{
    // Guard has no meta-object of its own, so findChild() would take any
    // child for one: the guard is told apart by its type.
    Guard *guard = nullptr;
    for (QObject *child : control->children()) {
        guard = guard ? guard : dynamic_cast<Guard *>(child);
    }
    if (!guard) {
        guard = new Guard(control);
    }
    guard->until = now() + std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void setClock(SteadyClock clock)
{
    installedClock() = std::move(clock);
}

} // namespace press_guard
