#include "ui/core/widgets/focus_landing.h"

#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>

namespace {

const QString landingRingName = QStringLiteral("focus-landing-ring");

// The ring over a part that holds the focus: drawn over its children, never
// in the way of the pointer, gone with the focus.
class LandingRing final : public QWidget
{
public:
    explicit LandingRing(QWidget *part)
        : QWidget(part)
        , _part(part)
    {
        setObjectName(landingRingName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        part->installEventFilter(this);
    }

    void follow()
    {
        setGeometry(_part->rect());
        raise();
        show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _part) {
            switch (event->type()) {
            case QEvent::Resize:
                setGeometry(_part->rect());
                break;
            case QEvent::FocusOut: {
                // The window or a popup only borrows the focus.
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                    hide();
                }
                break;
            }
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        const qreal width = theme.metrics.focusRingWidth;
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        const qreal radius = std::min<qreal>(theme.metrics.cardRadius, box.height() / 2);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.colors.primary, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, radius, radius);
    }

private:
    QWidget *_part;
};

} // namespace

namespace focus_landing {

void landOn(QWidget *part)
{
    if (!part || !part->isVisible() || !part->isEnabled()) {
        return;
    }
    part->setFocus(Qt::OtherFocusReason);
    if (!part->hasFocus() || !keyboard_focus::isKeyboardReason(Qt::OtherFocusReason)) {
        return;
    }
    // Only a ring has the name (the class has no meta-object of its own).
    auto *ring = static_cast<LandingRing *>(part->findChild<QWidget *>(landingRingName, Qt::FindDirectChildrenOnly));
    if (!ring) {
        ring = new LandingRing(part);
    }
    ring->follow();
}

bool togglesOnSpace(const QWidget *control)
{
    // The chosen member of a single choice stays chosen.
    if (const auto *clickable = qobject_cast<const ClickableWidget *>(control)) {
        return clickable->isCheckable()
               && !(clickable->isChecked() && clickable->accessibleRole() == QAccessible::RadioButton);
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        return button->isCheckable() && !(button->isChecked() && button->autoExclusive());
    }
    return false;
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
