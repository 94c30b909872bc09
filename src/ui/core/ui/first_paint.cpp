#include "ui/core/ui/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Watches every paint in the application until one lands in the window. The
// window itself may get no paint event when an opaque page covers it, so the
// first paint of any widget in it counts.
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
            QTimer::singleShot(0, QCoreApplication::instance(),
                               [window = QPointer<QWidget>(_window), action = std::move(_action)] {
                                   if (window) {
                                       action();
                                   }
                               });
            deleteLater();
        }
        return false;
    }

private:
    QWidget *_window;
    std::function<void()> _action;
    bool _fired = false;
};

} // namespace

void afterFirstPaint(QWidget *window, std::function<void()> action)
{
    new FirstPaintWatcher(window, std::move(action));
}
