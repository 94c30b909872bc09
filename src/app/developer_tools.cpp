#include "app/developer_tools.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

// Calls `action` once, on the next turn of the event loop after the first
// paint of any widget in the window (so the whole first frame is done). The
// window itself may get no paint event when an opaque page covers it.
class FirstPaintWatcher final : public QObject
{
public:
    FirstPaintWatcher(QWidget *window, std::function<void()> action)
        : QObject(window)
        , _window(window)
        , _action(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !_fired && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == _window) {
            _fired = true;
            QCoreApplication::instance()->removeEventFilter(this);
            // The action may take the window, and this watcher with it, away.
            QTimer::singleShot(0, QCoreApplication::instance(), std::move(_action));
            deleteLater();
        }
        return false;
    }

private:
    QWidget *_window;
    std::function<void()> _action;
    bool _fired = false;
};

// Lets layouts, deferred loads and repaints run; with motion off nothing
// animates, so a few idle turns after the first frame are enough.
void afterIdleTurns(QObject *context, int turns, std::function<void()> action)
{
    if (turns == 0) {
        action();
        return;
    }
    QTimer::singleShot(25, context, [context, turns, action = std::move(action)]() mutable {
        afterIdleTurns(context, turns - 1, std::move(action));
    });
}

} // namespace

void developer_tools::screenshotWhenSettled(QWidget *window, const QString &file, std::function<void(int)> quit)
{
    QPointer<QWidget> target(window);
    new FirstPaintWatcher(window, [target, file, quit = std::move(quit)] {
        afterIdleTurns(target, 8, [target, file, quit] {
            const bool saved = target && target->grab().save(file, "PNG");
            if (!saved) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            }
            quit(saved ? 0 : 1);
        });
    });
}

void developer_tools::reportFirstFrame(QWidget *window, std::function<void(int)> quit)
{
    new FirstPaintWatcher(window, [quit = std::move(quit)] {
        std::fputs("first-frame\n", stdout);
        std::fflush(stdout);
        quit(0);
    });
}
