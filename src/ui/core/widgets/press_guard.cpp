#include "ui/core/widgets/press_guard.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>
#include <utility>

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

// Lets the second press of a double click through only to the control the
// first press reached. Qt tells a press that begins a double click by its
// time and place against the press before; the same test is made here on the
// events' own time stamps. A press is seen once for each widget it climbs to
// until one takes it, all before its release: the first of them, the widget
// under the pointer, is the one it reached.
class SecondPressRule final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
             && type != QEvent::MouseButtonRelease)
            || !watched->isWidgetType() || !event->spontaneous()) {
            return false;
        }
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        switch (type) {
        case QEvent::MouseButtonRelease:
            if (mouse->button() != _button) {
                return false;
            }
            _down = false;
            return std::exchange(_swallowing, false);
        case QEvent::MouseButtonDblClick:
            // It comes in place of the second press (or after it): what it
            // reaches first is told by its time stamp, which its climb
            // keeps. Kept from another control than the first press's, it
            // takes its release with it.
            if (!_doubleSeen || mouse->timestamp() != _doubleAt) {
                _doubleSeen = true;
                _doubleAt = mouse->timestamp();
                _doubleSwallowed = _pressed && (_swallowing || watched != _reached);
                _swallowing = _doubleSwallowed;
                _down = true;
                _button = mouse->button();
            }
            return _doubleSwallowed;
        default:
            break;
        }
        if (_down && mouse->button() == _button && mouse->timestamp() == _pressedAt) {
            // The same press climbing to a parent of the widget it reached.
            return _swallowing;
        }
        auto *widget = static_cast<QWidget *>(watched);
        const QStyleHints *hints = QGuiApplication::styleHints();
        const bool second =
            _button == mouse->button() && mouse->timestamp() - _pressedAt < ulong(hints->mouseDoubleClickInterval())
            && (mouse->globalPosition() - _pressedWhere).manhattanLength() <= hints->mouseDoubleClickDistance();
        _swallowing = second && widget != _reached;
        _down = true;
        _pressed = true;
        _pressedAt = mouse->timestamp();
        _pressedWhere = mouse->globalPosition();
        _button = mouse->button();
        if (!_swallowing) {
            _reached = widget;
        }
        return _swallowing;
    }

private:
    // Some press has gone out (a double click with none before it, as a
    // test's synthetic one, is let pass).
    bool _pressed = false;
    // A press (or double click) of `_button` has not been released yet.
    bool _down = false;
    // The press under way is the second of a double click on another
    // control than the first's: neither it, its double click nor its
    // release reach anything.
    bool _swallowing = false;
    Qt::MouseButton _button = Qt::NoButton;
    ulong _pressedAt = 0;
    QPointF _pressedWhere;
    // The last double click, and whether it was kept from what it reached.
    bool _doubleSeen = false;
    ulong _doubleAt = 0;
    bool _doubleSwallowed = false;
    // What the last press that went through reached.
    QPointer<QWidget> _reached;
};

} // namespace

void install()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    static QPointer<SecondPressRule> installed;
    if (!app || installed) {
        return;
    }
    installed = new SecondPressRule(app);
    app->installEventFilter(installed);
}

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
