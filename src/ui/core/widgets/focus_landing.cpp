/*
 * Moves the focus to a chosen widget and remembers that widget until the focus goes elsewhere.
 * landOn() records it, holdsLanding() asks about it, and showPage() lands on a page that replaces
 * the focused one.
 */
#include "ui/core/widgets/focus_landing.h"

#include "ui/core/themes/keyboard_focus.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>

namespace focus_landing {

namespace {

// The part the last landing gave the focus to, while it holds it.
QPointer<QWidget> landed;

} // namespace

void landOn(QWidget *part)
{
    if (!part || !part->isVisible() || !part->isEnabled()) {
        return;
    }
    static const QMetaObject::Connection moved =
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
            if (now != landed) {
                landed = nullptr;
            }
        });
    Q_UNUSED(moved);
    // Set before setFocus(), so that the focusChanged handler finds the two equal and keeps the
    // record.
    landed = part;
    part->setFocus(Qt::OtherFocusReason);
    if (!part->hasFocus()) {
        landed = nullptr;
    }
    if (part->hasFocus() && keyboard_focus::isKeyboardReason(Qt::OtherFocusReason)) {
        keyboard_focus::showFocus(part);
    }
}

bool holdsLanding(const QWidget *part)
{
    return part && part == landed && part->hasFocus();
}

void showPage(QStackedWidget *stack, QWidget *page)
{
    QWidget *shown = stack->currentWidget();
    QWidget *focused = QApplication::focusWidget();
    // Worked out before the switch, because QStackedWidget moves the focus itself when its page
    // changes.
    const bool hadFocus = shown && shown != page && focused && (focused == shown || shown->isAncestorOf(focused));
    stack->setCurrentWidget(page);
    if (hadFocus) {
        landOn(page);
    }
}

} // namespace focus_landing
