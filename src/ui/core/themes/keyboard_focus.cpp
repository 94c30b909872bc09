#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/keyboard_focus_parts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

// The rules' event filter and what it keeps of the input; the focus ring
// (keyboard_focus_ring.cpp), bringing a control into view
// (keyboard_focus_in_view.cpp) and Tab in reading order
// (keyboard_focus_reading_order.cpp) stand in files of their own.

namespace keyboard_focus {

namespace {

bool lastInputWasKey = false;
// The focus widget whose disabling has been announced to it.
QPointer<QWidget> disabledFocusWidget;

bool keepsFocusState(Qt::FocusReason reason)
{
    // The window or a popup took focus away and gives it back: the focus
    // itself did not move.
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// An arrow key on a push button outside a group moves the focus on as Tab
// and Shift+Tab do, in reading order, instead of along the order the
// controls were made in; at the page's last control (or its first) it
// stays, where an open surface goes round.
bool movesFromButton(const QKeyEvent *key)
{
    const auto *button = qobject_cast<const QPushButton *>(QApplication::focusWidget());
    const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up
                       || key->key() == Qt::Key_Down;
    return arrow && button && !button->autoExclusive() && !button->group();
}

// Return or Enter on a push button that has the focus presses it, in a
// dialog or outside one, as Space does.
bool pressesFocusedButton(const QKeyEvent *key)
{
    const bool plain = key->modifiers() == Qt::NoModifier
                       || (key->modifiers() == Qt::KeypadModifier && key->key() == Qt::Key_Enter);
    auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
    return plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && button && button->isVisible()
           && button->isEnabled() && !key->isAutoRepeat();
}

class KeyboardFocusRules final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            lastInputWasKey = true;
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            QWidget *focused = QApplication::focusWidget();
            if (tab && focused && watched == focused
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                && keyboard_focus::detail::walksInReadingOrder(focused)) {
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                return keyboard_focus::detail::moveInReadingOrder(focused, forward);
            }
            if (focused && watched == focused && key->modifiers() == Qt::NoModifier && movesFromButton(key)
                && keyboard_focus::detail::walksInReadingOrder(focused)) {
                const bool forward = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
                return keyboard_focus::detail::moveInReadingOrder(focused, forward, false);
            }
            if (focused && watched == focused && pressesFocusedButton(key)) {
                static_cast<QPushButton *>(focused)->click();
                return true;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            lastInputWasKey = false;
            // The pointer is in use: no ring until the keyboard moves focus again.
            detail::showFocusOn(nullptr);
            detail::placeRing();
            break;
        case QEvent::Polish:
            if (auto *plain = qobject_cast<QPlainTextEdit *>(watched)) {
                plain->setTabChangesFocus(true);
            } else if (auto *rich = qobject_cast<QTextEdit *>(watched)) {
                rich->setTabChangesFocus(true);
            }
            break;
        case QEvent::FocusIn:
            if (auto *widget = qobject_cast<QWidget *>(watched)) {
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                if (!keepsFocusState(reason)) {
                    const bool byKeyboard = keyboard_focus::isKeyboardReason(reason);
                    detail::showFocusOn(byKeyboard ? widget : nullptr);
                    if (byKeyboard) {
                        detail::keepInView(widget);
                    }
                }
                detail::placeRing();
            }
            break;
        case QEvent::FocusOut:
            if (!keepsFocusState(static_cast<QFocusEvent *>(event)->reason())) {
                if (detail::isShownFocus(watched)) {
                    detail::showFocusOn(nullptr);
                }
                detail::hideRing();
            }
            break;
        case QEvent::Resize:
        case QEvent::Move:
            detail::ringFollows(watched);
            break;
        case QEvent::EnabledChange:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget == QApplication::focusWidget()) {
                disabledFocusWidget = widget->isEnabled() ? nullptr : widget;
            }
            break;
        case QEvent::Paint:
            if (auto *button = qobject_cast<QPushButton *>(watched);
                button && detail::isShownFocus(button) && keyboard_focus::showsKeyboardFocus(button)) {
                // The button paints itself first; the ring goes over it.
                watched->event(event);
                detail::paintButtonRing(button);
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

namespace detail {

QWidget *controlOf(QWidget *focused)
{
    QWidget *control = focused;
    while (control->parentWidget() && control->parentWidget()->focusProxy() == control) {
        control = control->parentWidget();
    }
    return control;
}

} // namespace detail

void install()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    static QPointer<KeyboardFocusRules> installed;
    if (!app || installed) {
        return;
    }
    installed = new KeyboardFocusRules(app);
    app->installEventFilter(installed);
}

bool isKeyboardReason(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
        return false;
    default:
        return lastInputWasKey;
    }
}

bool isBeingDisabled(const QWidget *widget)
{
    return widget && widget->hasFocus() && !widget->isEnabled() && widget != disabledFocusWidget.data();
}

} // namespace keyboard_focus
