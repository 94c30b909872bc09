#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/keyboard_focus_parts.h"

#include "ui/core/themes/theme_manager.h"

#include <QAbstractScrollArea>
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
#include <cmath>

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

// Room between a control and the ring that stands around it: with the
// ring's corners rounded as on other controls, they stay clear of the
// control's own corners too.
constexpr int ringGap = 2;

// Whether the ring stands just inside the control's edge: a field or a card,
// whose frame keeps what it shows clear of its edge. Any other control (a
// block of text that is itself the control, a part of a page) may show text
// up to its edge, and its ring stands around it.
bool ringsInside(const QWidget *control)
{
    if (control->inherits("CardFrame")) {
        return true;
    }
    const QWidget *field = control->focusProxy() ? control->focusProxy() : control;
    return isTextField(field) || qobject_cast<const QComboBox *>(field);
}

// Whether `widget` is what a scroll area scrolls: the ring goes no further
// out than it, so it scrolls with the control.
bool isScrolledContent(const QWidget *widget)
{
    const QWidget *viewport = widget->parentWidget();
    const auto *area = viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

// The ring of every other control: a see-through layer, the primary colour
// just inside the edge of a field or a card, and around any other control,
// in the nearest widget around it that holds the ring whole (just inside
// its edge again when none does).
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

    QWidget *control() const { return _control; }

    // Shows the ring on `control`. Showing it lays out the widgets around it,
    // which may move or resize the control: the ring is placed again until
    // it stands where the control ended up.
    void standOn(QWidget *control)
    {
        if (_placing) {
            return;
        }
        _control = control;
        _placing = true;
        for (int round = 0; round < 3 && !place(); ++round) {
            show();
        }
        show();
        _placing = false;
    }

    // Whether a move or a resize of `widget` (the control, the widget that
    // holds the ring or one between them) moves the control under the ring.
    bool movesWith(const QObject *widget) const
    {
        if (!_control || !widget->isWidgetType()) {
            return false;
        }
        if (widget == _control || widget == parentWidget()) {
            return true;
        }
        const auto *between = static_cast<const QWidget *>(widget);
        return parentWidget() != _control && parentWidget()->isAncestorOf(between)
               && between->isAncestorOf(_control);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!_control) {
            return;
        }
        const AppTheme &theme = appTheme();
        QRectF box = rect();
        qreal radius = theme.metrics.spaceS;
        if (!_around && _control->inherits("CardFrame")) {
            box = box.marginsRemoved(theme.metrics.cardShadowMargins.toMarginsF());
            radius = theme.metrics.cardRadius;
        } else if (!_around && ringsInside(_control)) {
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

private:
    static int outset() { return int(std::ceil(appTheme().metrics.focusRingWidth)) + ringGap; }

    // Puts the ring where it stands on the control now; false when that
    // moved it.
    bool place()
    {
        QWidget *host = _control;
        QRect box = _control->rect();
        _around = false;
        if (!ringsInside(_control)) {
            const int out = outset();
            QRect around = _control->rect().adjusted(-out, -out, out, out);
            for (QWidget *inner = _control; !inner->isWindow() && !isScrolledContent(inner) && inner->parentWidget();
                 inner = inner->parentWidget()) {
                around.translate(inner->pos());
                if (inner->parentWidget()->rect().contains(around)) {
                    host = inner->parentWidget();
                    box = around;
                    _around = true;
                    break;
                }
            }
        }
        if (parentWidget() == host && geometry() == box && !isHidden()) {
            stackOverControl();
            return true;
        }
        if (parentWidget() != host) {
            setParent(host);
        }
        setGeometry(box);
        stackOverControl();
        update();
        return false;
    }

    // Over the control and everything in it, and under whatever the widget
    // holding the ring shows over the control.
    void stackOverControl()
    {
        QWidget *host = parentWidget();
        QList<QWidget *> stacked; // the host's widgets, the lowest first
        for (QObject *child : host->children()) {
            if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow()) {
                stacked.append(static_cast<QWidget *>(child));
            }
        }
        const qsizetype at = stacked.indexOf(this);
        if (host == _control) {
            if (at != stacked.size() - 1) {
                raise();
            }
            return;
        }
        QWidget *branch = _control;
        while (branch->parentWidget() != host) {
            branch = branch->parentWidget();
        }
        const qsizetype over = stacked.indexOf(branch) + 1;
        if (at == over) {
            return;
        }
        if (over == stacked.size()) {
            raise();
        } else {
            stackUnder(stacked.at(over));
        }
    }

    QPointer<QWidget> _control;
    bool _around = false;
    bool _placing = false;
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
    }
    ring->standOn(control);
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
    if (ring && !ring->isHidden()) {
        ring->hide();
    }
}

void ringFollows(const QObject *watched)
{
    // Also while a page around it is hidden: the ring stands right when the
    // page shows again.
    if (ring && !ring->isHidden() && ring->movesWith(watched)) {
        ring->standOn(ring->control());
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
