#include "ui/core/widgets/focus_landing.h"

#include "ui/core/themes/keyboard_focus.h"

#include <QApplication>
#include <QStackedWidget>

namespace focus_landing {

void landOn(QWidget *part)
{
    if (!part || !part->isVisible() || !part->isEnabled()) {
        return;
    }
    part->setFocus(Qt::OtherFocusReason);
    if (part->hasFocus() && keyboard_focus::isKeyboardReason(Qt::OtherFocusReason)) {
        keyboard_focus::showFocus(part);
    }
}

void showPage(QStackedWidget *stack, QWidget *page)
{
    QWidget *shown = stack->currentWidget();
    QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = shown && shown != page && focused && (focused == shown || shown->isAncestorOf(focused));
    stack->setCurrentWidget(page);
    if (hadFocus) {
        landOn(page);
    }
}

} // namespace focus_landing
