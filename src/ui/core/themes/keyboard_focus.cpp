#include "ui/core/themes/keyboard_focus.h"

#include "ui/core/themes/theme_manager.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

namespace {

bool lastInputWasKey = false;
// A QWidget pointer: the button may be mid-destruction (already a plain
// QWidget) when its last focus-out arrives.
QPointer<QWidget> keyboardFocusedButton;
// The focus widget whose disabling has been announced to it.
QPointer<QWidget> disabledFocusWidget;

bool keepsFocusState(Qt::FocusReason reason)
{
    // The window or a popup took focus away and gives it back: the focus
    // itself did not move.
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// A ring just inside the button's rounded outline: primary on the outlined,
// text and tonal styles, the on-primary colour inset within a filled one.
void paintButtonRing(QPushButton *button)
{
    const AppTheme &theme = appTheme();
    const ColorScheme &c = theme.colors;
    const qreal width = theme.metrics.focusRingWidth;
    const QString style = button->property("buttonStyle").toString();
    const bool filled = style.isEmpty() || style == QLatin1String("filled");
    const qreal inset = filled ? width : 0;
    const QRectF box = QRectF(button->rect()).adjusted(inset, inset, -inset, -inset);
    const qreal radius = std::min<qreal>(theme.metrics.buttonRadius, box.height() / 2) - inset;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    QPainterPathStroker stroker;
    stroker.setWidth(width * 2);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainter painter(button);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(stroker.createStroke(shape).intersected(shape), filled ? c.onPrimary : c.primary);
}

class KeyboardFocusRules final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            lastInputWasKey = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            lastInputWasKey = false;
            // The pointer is in use: no ring until the keyboard moves focus again.
            if (QWidget *button = keyboardFocusedButton.data()) {
                keyboardFocusedButton = nullptr;
                button->update();
            }
            break;
        case QEvent::Polish:
            if (auto *plain = qobject_cast<QPlainTextEdit *>(watched)) {
                plain->setTabChangesFocus(true);
            } else if (auto *rich = qobject_cast<QTextEdit *>(watched)) {
                rich->setTabChangesFocus(true);
            }
            break;
        case QEvent::FocusIn:
            if (auto *button = qobject_cast<QPushButton *>(watched)) {
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                if (!keepsFocusState(reason)) {
                    keyboardFocusedButton = keyboard_focus::isKeyboardReason(reason) ? button : nullptr;
                }
            }
            break;
        case QEvent::FocusOut:
            if (watched == keyboardFocusedButton.data()
                && !keepsFocusState(static_cast<QFocusEvent *>(event)->reason())) {
                keyboardFocusedButton = nullptr;
            }
            break;
        case QEvent::EnabledChange:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget == QApplication::focusWidget()) {
                disabledFocusWidget = widget->isEnabled() ? nullptr : widget;
            }
            break;
        case QEvent::Paint:
            if (watched == keyboardFocusedButton.data() && keyboard_focus::showsKeyboardFocus(keyboardFocusedButton)) {
                // The button paints itself first; the ring goes over it.
                watched->event(event);
                paintButtonRing(static_cast<QPushButton *>(watched));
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

namespace keyboard_focus {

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

bool showsKeyboardFocus(const QWidget *widget)
{
    return widget && widget == keyboardFocusedButton.data() && widget->hasFocus() && widget->isEnabled();
}

bool isBeingDisabled(const QWidget *widget)
{
    return widget && widget->hasFocus() && !widget->isEnabled() && widget != disabledFocusWidget.data();
}

void placeInFocusChainAfter(QWidget *before, QWidget *part)
{
    const auto inside = [](const QWidget *root, const QWidget *w) { return w == root || root->isAncestorOf(w); };
    QWidget *window = part->window();
    QWidget *last = nullptr;
    QList<QWidget *> stops;
    QWidget *w = window;
    do {
        if (w->focusPolicy() != Qt::NoFocus) {
            if (inside(part, w)) {
                stops.append(w);
            } else if (inside(before, w)) {
                last = w;
            }
        }
        w = w->nextInFocusChain();
    } while (w != window);
    if (!last) {
        return;
    }
    for (QWidget *stop : std::as_const(stops)) {
        QWidget::setTabOrder(last, stop);
        last = stop;
    }
}

void placeInFocusChainBefore(QWidget *next, QWidget *part)
{
    const auto inside = [](const QWidget *root, const QWidget *w) { return w == root || root->isAncestorOf(w); };
    // Back from `next` (its own widgets follow it) to the control before it.
    for (QWidget *w = next->previousInFocusChain(); !inside(next, w); w = w->previousInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus && !inside(part, w)) {
            placeInFocusChainAfter(w, part);
            return;
        }
    }
}

} // namespace keyboard_focus
