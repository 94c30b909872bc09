#include "ui/core/ui/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Watches every paint in the application and asks its condition on the turn
// after a paint in the window. The window itself may get no paint event when
// an opaque page covers it, so a paint of any widget in it counts.
class PaintWatcher final : public QObject
{
public:
    PaintWatcher(QWidget *window, std::function<bool()> condition, std::function<void()> action)
        : QObject(window)
        , _window(window)
        , _condition(std::move(condition))
        , _action(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !_checkQueued && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == _window) {
            _checkQueued = true;
            // After the paint in hand, and the others of its frame, have ended.
            QTimer::singleShot(0, this, [this] {
                _checkQueued = false;
                if (!_condition()) {
                    return;
                }
                QCoreApplication::instance()->removeEventFilter(this);
                // The action may take the window, and this watcher with it, away.
                const std::function<void()> action = std::move(_action);
                deleteLater();
                action();
            });
        }
        return false;
    }

private:
    QWidget *_window;
    std::function<bool()> _condition;
    std::function<void()> _action;
    bool _checkQueued = false;
};

} // namespace

void afterFirstPaint(QWidget *window, std::function<void()> action)
{
    afterPaintWhere(window, [] { return true; }, std::move(action));
}

void afterPaintWhere(QWidget *window, std::function<bool()> condition, std::function<void()> action)
{
    new PaintWatcher(window, std::move(condition), std::move(action));
}
