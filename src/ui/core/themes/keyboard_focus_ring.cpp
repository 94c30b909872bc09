#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/keyboard_focus_parts.h"

#include "ui/core/themes/theme_manager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

using keyboard_focus::detail::controlOf;

namespace {

// The widget whose focus shows as keyboard focus. A QWidget pointer: the
// widget may be mid-destruction (already a plain QWidget) when its last
// focus-out arrives.
QPointer<QWidget> shownFocus;

bool isTextField(const QWidget *control)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(control)) {
        return combo->isEditable();
    }
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QAbstractSpinBox *>(control)
           || qobject_cast<const QPlainTextEdit *>(control) || qobject_cast<const QTextEdit *>(control);
}

// The dynamic property of a custom control that paints no focus of its own.
constexpr char commonRingProperty[] = "keyboardFocusCommonRing";

// Push buttons get their ring from these rules' paint; the custom controls
// paint their focus themselves, but for those that paint nothing.
bool paintsOwnFocus(const QWidget *control)
{
    return qobject_cast<const QPushButton *>(control)
           || (control->inherits("ClickableWidget") && !control->property(commonRingProperty).toBool());
}

// A ring just inside the button's rounded outline: primary on the outlined,
// text and tonal styles, the on-primary colour inset within a filled one,
// and the inverse primary on a button over the inverse surface (see
// keyboard_focus::onInverseSurfaceProperty).
void paintRing(QPushButton *button)
{
    const AppTheme &theme = appTheme();
    const ColorScheme &c = theme.colors;
    const qreal width = theme.metrics.focusRingWidth;
    const QString style = button->property("buttonStyle").toString();
    const bool filled = style.isEmpty() || style == QLatin1String("filled");
    const bool inverse = button->property(keyboard_focus::onInverseSurfaceProperty).toBool();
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
    painter.fillPath(stroker.createStroke(shape).intersected(shape),
                     inverse ? c.inversePrimary : (filled ? c.onPrimary : c.primary));
}

// The ring of every other control: a see-through layer over the control
// (over its own children too), the primary colour just inside its outline.
class FocusRing final : public QWidget
{
public:
    explicit FocusRing(QWidget *control)
        : QWidget(control)
    {
        setObjectName(QStringLiteral("keyboard-focus-ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void follow()
    {
        setGeometry(parentWidget()->rect());
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = appTheme();
        const QWidget *control = parentWidget();
        QRectF box = rect();
        qreal radius = theme.metrics.spaceS;
        if (control->inherits("CardFrame")) {
            box = box.marginsRemoved(theme.metrics.cardShadowMargins.toMarginsF());
            radius = theme.metrics.cardRadius;
        } else if (const QWidget *field = control->focusProxy() ? control->focusProxy() : control;
                   isTextField(field) || qobject_cast<const QComboBox *>(field)) {
            radius = theme.metrics.inputRadius;
        }
        radius = std::min({radius, box.height() / 2, box.width() / 2});
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        QPainterPathStroker stroker;
        stroker.setWidth(theme.metrics.focusRingWidth * 2);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(stroker.createStroke(shape).intersected(shape), theme.colors.primary);
    }
};

QPointer<FocusRing> ring;

// Shows the ring on the focus widget's control when its focus shows and it
// paints none of its own, and hides it everywhere else.
void placeRingNow()
{
    QWidget *focused = QApplication::focusWidget();
    QWidget *control = focused ? controlOf(focused) : nullptr;
    if (!control || paintsOwnFocus(control) || !keyboard_focus::showsKeyboardFocus(focused)) {
        if (ring) {
            ring->hide();
        }
        return;
    }
    if (!ring) {
        ring = new FocusRing(control);
    } else if (ring->parentWidget() != control) {
        ring->setParent(control);
    }
    ring->follow();
    ring->show();
}

void markShown(QWidget *widget)
{
    if (shownFocus == widget) {
        return;
    }
    if (QWidget *before = shownFocus.data()) {
        before->update();
    }
    shownFocus = widget;
    if (widget) {
        widget->update();
    }
}

} // namespace

namespace keyboard_focus {

namespace detail {

void showFocusOn(QWidget *widget)
{
    markShown(widget);
}

bool isShownFocus(const QObject *watched)
{
    return watched && watched == shownFocus.data();
}

void placeRing()
{
    placeRingNow();
}

void hideRing()
{
    if (ring && ring->isVisible()) {
        ring->hide();
    }
}

void ringFollows(const QObject *watched)
{
    if (ring && watched == ring->parentWidget() && ring->isVisible()) {
        ring->follow();
    }
}

void paintButtonRing(QPushButton *button)
{
    paintRing(button);
}

} // namespace detail

bool showsKeyboardFocus(const QWidget *widget)
{
    if (!widget || !widget->hasFocus() || !widget->isEnabled()) {
        return false;
    }
    return widget == shownFocus.data() || isTextField(controlOf(const_cast<QWidget *>(widget)));
}

void showFocus(QWidget *widget)
{
    if (!widget || !widget->hasFocus()) {
        return;
    }
    markShown(widget);
    placeRingNow();
}

void useCommonRing(QWidget *control)
{
    if (control->property(commonRingProperty).toBool()) {
        return;
    }
    control->setProperty(commonRingProperty, true);
    // Asked while it paints: the ring joins it after the paint.
    QTimer::singleShot(0, control, [control] {
        if (control->hasFocus()) {
            placeRingNow();
        }
    });
}

} // namespace keyboard_focus
