#include "ui/core/ui/wheel_policy.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Lets a wheel turn over an unfocused value control pass on to its parents.
class WheelPolicy final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every event of the application passes here: the type first.
        if (event->type() != QEvent::Wheel) {
            return false;
        }
        if (!watched->isWidgetType()) {
            // The turn reaches the window first. Qt would give the focus to a
            // control under the pointer that takes it from the wheel before
            // the control sees the turn; such a control takes the focus from
            // a click or the keyboard instead.
            if (qobject_cast<QWindow *>(watched)) {
                const QPoint global = static_cast<QWheelEvent *>(event)->globalPosition().toPoint();
                for (QWidget *widget = QApplication::widgetAt(global); widget; widget = widget->parentWidget()) {
                    if (isWheelValueControl(widget) && !widget->hasFocus()
                        && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
                        widget->setFocusPolicy(Qt::StrongFocus);
                    }
                }
            }
            return false;
        }
        auto *widget = static_cast<QWidget *>(watched);
        if (isWheelValueControl(widget) && !widget->hasFocus()) {
            // Ignored and handled: the control never sees the turn, and the
            // application offers it to the control's parents, up to the page.
            event->ignore();
            return true;
        }
        return false;
    }
};

} // namespace

bool isWheelValueControl(const QWidget *widget)
{
    if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)) {
        return true;
    }
    // Scroll bars are how pages scroll, not values.
    return qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget);
}

void installWheelPolicy()
{
    static QPointer<WheelPolicy> installed;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed) {
        return;
    }
    installed = new WheelPolicy(app);
    app->installEventFilter(installed);
}
