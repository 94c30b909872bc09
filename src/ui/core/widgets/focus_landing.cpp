#include "ui/core/widgets/focus_landing.h"

#include "ui/core/themes/keyboard_focus.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>

namespace focus_landing {

namespace {

// The part the last landing gave the focus to, while it holds it.
QPointer<QWidget> landed;

// The dynamic property of a widget that is its parent's landing body.
constexpr char landingBodyProperty[] = "focusLandingBody";

// Where a landing on `part` goes: its body, while that can take the focus,
// else the part itself.
QWidget *landingTarget(QWidget *part)
{
    for (QWidget *child : part->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->property(landingBodyProperty).toBool() && child->isVisible() && child->isEnabled()) {
            return child;
        }
    }
    return part;
}

} // namespace

void setLandingBody(QWidget *body)
{
    body->setProperty(landingBodyProperty, true);
}

void landOn(QWidget *part)
{
    if (!part || !part->isVisible() || !part->isEnabled()) {
        return;
    }
    part = landingTarget(part);
    static const QMetaObject::Connection moved =
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) {
            if (now != landed) {
                landed = nullptr;
            }
        });
    Q_UNUSED(moved);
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
    const bool hadFocus = shown && shown != page && focused && (focused == shown || shown->isAncestorOf(focused));
    stack->setCurrentWidget(page);
    if (hadFocus) {
        landOn(page);
    }
}

} // namespace focus_landing
