#include "ui/core/ui/wheel_policy.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace {

// The value control `widget` is or belongs to (a spin box's own line edit),
// or null.
QWidget *valueControlOf(QWidget *widget)
{
    for (int depth = 0; widget && depth < 3 && !widget->isWindow(); ++depth, widget = widget->parentWidget()) {
        if (isWheelValueControl(widget)) {
            return widget;
        }
    }
    return nullptr;
}

// Keys that move the focus on or answer a dialog rather than edit a value.
bool editsValue(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        return true;
    }
}

// Gives a wheel turn over a value control to the page unless the person is
// editing that control from the keyboard.
class WheelPolicy final : public QObject
{
public:
    explicit WheelPolicy(QApplication *app)
        : QObject(app)
    {
        // Editing ends when the focus goes elsewhere.
        connect(app, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (_editing && now != _editing && !_editing->isAncestorOf(now)) {
                _editing = nullptr;
            }
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Every event of the application passes here: the type first.
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) {
            noteEditing(watched, static_cast<QKeyEvent *>(event));
            return false;
        }
        if (type != QEvent::Wheel) {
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
                    if (isWheelValueControl(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) {
                        widget->setFocusPolicy(Qt::StrongFocus);
                    }
                }
            }
            return false;
        }
        auto *widget = static_cast<QWidget *>(watched);
        if (isWheelValueControl(widget) && !takesWheel(widget)) {
            // Ignored and handled: the control never sees the turn, and the
            // application offers it to the control's parents, up to the page.
            event->ignore();
            return true;
        }
        return false;
    }

private:
    bool takesWheel(QWidget *control) const
    {
        if (qobject_cast<QComboBox *>(control)) {
            return false; // a closed box: its open list is a window of its own
        }
        return control == _editing && control->hasFocus();
    }

    void noteEditing(QObject *watched, const QKeyEvent *key)
    {
        if (!watched->isWidgetType() || !editsValue(key)) {
            return;
        }
        QWidget *control = valueControlOf(static_cast<QWidget *>(watched));
        if (control && control->hasFocus()) {
            _editing = control;
        }
    }

    QPointer<QWidget> _editing;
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
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || installed) {
        return;
    }
    installed = new WheelPolicy(app);
    app->installEventFilter(installed);
}
