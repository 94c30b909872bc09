#include "ui/core/themes/keyboard_focus.h"

#include "ui/core/themes/theme_manager.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHash>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace {

// The dynamic property that marks a focus region: 1 plain, 2 confined.
constexpr char focusRegionProperty[] = "keyboardFocusRegion";
// Room kept between a control scrolled into view and the view's edge.
constexpr int inViewMargin = 8;

bool lastInputWasKey = false;
// The widget whose focus shows as keyboard focus. A QWidget pointer: the
// widget may be mid-destruction (already a plain QWidget) when its last
// focus-out arrives.
QPointer<QWidget> shownFocus;
// The focus widget whose disabling has been announced to it.
QPointer<QWidget> disabledFocusWidget;

bool keepsFocusState(Qt::FocusReason reason)
{
    // The window or a popup took focus away and gives it back: the focus
    // itself did not move.
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// The control a focus widget acts for: the spin box or combo box whose own
// field takes the focus in its place.
QWidget *controlOf(QWidget *focused)
{
    QWidget *control = focused;
    while (control->parentWidget() && control->parentWidget()->focusProxy() == control) {
        control = control->parentWidget();
    }
    return control;
}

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
void paintButtonRing(QPushButton *button)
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
void placeRing()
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

void showFocusOn(QWidget *widget)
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

// Scrolls `bar` so the span [start, end) of a view `size` long shows with a
// margin, its start first when it is longer than the view.
void bringIntoView(QScrollBar *bar, int start, int end, int size)
{
    int delta = 0;
    if (end - start + 2 * inViewMargin > size || start < inViewMargin) {
        delta = start - inViewMargin;
    } else if (end + inViewMargin > size) {
        delta = end + inViewMargin - size;
    }
    if (delta != 0) {
        bar->setValue(bar->value() + delta);
    }
}

// The layout among `layout` and those nested in it that holds `widget`.
QLayout *layoutHolding(QLayout *layout, QWidget *widget)
{
    if (!layout) {
        return nullptr;
    }
    if (layout->indexOf(widget) >= 0) {
        return layout;
    }
    for (int index = 0; index < layout->count(); ++index) {
        if (QLayout *found = layoutHolding(layout->itemAt(index)->layout(), widget)) {
            return found;
        }
    }
    return nullptr;
}

// The label that names `control` from above it: its buddy, its form's label,
// or the label laid out right before it in a column.
QWidget *labelAbove(QWidget *control)
{
    QWidget *parent = control->parentWidget();
    if (!parent) {
        return nullptr;
    }
    QWidget *label = nullptr;
    for (QLabel *candidate : parent->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (candidate->buddy() && controlOf(candidate->buddy()) == control) {
            label = candidate;
        }
    }
    QLayout *layout = label ? nullptr : layoutHolding(parent->layout(), control);
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        label = form->labelForField(control);
    } else if (auto *column = qobject_cast<QBoxLayout *>(layout);
               column && column->direction() == QBoxLayout::TopToBottom) {
        const int index = column->indexOf(control);
        label = index > 0 ? qobject_cast<QLabel *>(column->itemAt(index - 1)->widget()) : nullptr;
    }
    if (!label || !label->isVisible()) {
        return nullptr;
    }
    const QRect labelRect = label->geometry();
    return labelRect.bottom() < control->geometry().top() ? label : nullptr;
}

void scrollIntoView(QWidget *control)
{
    QWidget *label = labelAbove(control);
    for (QWidget *parent = control->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(parent);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(control)) {
            continue;
        }
        QWidget *view = area->viewport();
        const QRect shown(control->mapTo(view, QPoint(0, 0)), control->size());
        // A part of the page that took the focus in place of a control that
        // went (no Tab stop itself) moves the page only when none of it shows.
        if (!(control->focusPolicy() & Qt::TabFocus) && shown.intersects(view->rect())) {
            continue;
        }
        // A field that has to scroll into view brings the label above it
        // along where both fit; one in view already stays where it is.
        int top = shown.top();
        const bool outOfView = shown.top() < inViewMargin || shown.bottom() + 1 + inViewMargin > view->height();
        if (label && outOfView) {
            const int labelTop = label->mapTo(view, QPoint(0, 0)).y();
            if (shown.bottom() + 1 - labelTop + 2 * inViewMargin <= view->height()) {
                top = labelTop;
            }
        }
        bringIntoView(area->verticalScrollBar(), top, shown.bottom() + 1, view->height());
        bringIntoView(area->horizontalScrollBar(), shown.left(), shown.right() + 1, view->width());
    }
}

// Now, and once more when what the focus change set off has been laid out.
void keepInView(QWidget *focused)
{
    scrollIntoView(controlOf(focused));
    QTimer::singleShot(0, focused, [focused] {
        if (focused->hasFocus()) {
            scrollIntoView(controlOf(focused));
        }
    });
}

int regionKind(const QWidget *widget)
{
    return widget->property(focusRegionProperty).toInt();
}

// The confined region `widget` lies in, or else its window.
QWidget *scopeOf(QWidget *widget)
{
    for (QWidget *parent = widget; parent && !parent->isWindow(); parent = parent->parentWidget()) {
        if (regionKind(parent) == 2) {
            return parent;
        }
    }
    return widget->window();
}

QWidget *regionOf(QWidget *widget, QWidget *scope)
{
    for (QWidget *parent = widget; parent && parent != scope; parent = parent->parentWidget()) {
        if (regionKind(parent) != 0) {
            return parent;
        }
    }
    return scope;
}

// A stop Tab reaches as Qt's own walk of the chain does.
bool isTabStop(const QWidget *widget, const QWidget *window)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !widget->focusProxy() && widget->isEnabled()
           && widget->window() == window && widget->isVisibleTo(window);
}

// The dynamic property of a part of a page drawn away from where it stands
// (see setReadingPlace()): the placeholder that holds its place.
constexpr char readingPlaceProperty[] = "keyboardFocusReadingPlace";

// Where the control of `widget` stands on its page, in its window: where the
// placeholder of a part drawn elsewhere holds its place, and as though no
// scroll area around it were scrolled, so the order of two controls never
// depends on how far each part of the page is scrolled.
QRect placeOf(QWidget *widget)
{
    QWidget *control = controlOf(widget);
    QWidget *anchor = control;
    QPoint offset;
    for (QWidget *part = control; part && !part->isWindow(); part = part->parentWidget()) {
        if (auto *place = qobject_cast<QWidget *>(part->property(readingPlaceProperty).value<QObject *>())) {
            offset = control->mapTo(part, QPoint(0, 0));
            anchor = place;
            break;
        }
    }
    QPoint at = anchor->mapTo(anchor->window(), QPoint(0, 0)) + offset;
    for (QWidget *parent = anchor->parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(parent);
        if (area && area->widget() && area->widget()->isAncestorOf(anchor)) {
            at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        }
    }
    return {at, control->size()};
}

// Rows from the top: a row holds the topmost stop left and every stop whose
// middle lies above that one's bottom; each row from left to right.
void sortInReadingOrder(QList<QWidget *> &stops)
{
    QHash<QWidget *, QRect> places;
    for (QWidget *stop : std::as_const(stops)) {
        places.insert(stop, placeOf(stop));
    }
    std::stable_sort(stops.begin(), stops.end(), [&](QWidget *a, QWidget *b) {
        const QRect pa = places.value(a), pb = places.value(b);
        return std::pair(pa.top(), pa.left()) < std::pair(pb.top(), pb.left());
    });
    for (qsizetype first = 0; first < stops.size();) {
        const int bottom = places.value(stops.at(first)).bottom();
        qsizetype end = first + 1;
        while (end < stops.size() && places.value(stops.at(end)).center().y() <= bottom) {
            ++end;
        }
        std::stable_sort(stops.begin() + first, stops.begin() + end, [&](QWidget *a, QWidget *b) {
            const QRect pa = places.value(a), pb = places.value(b);
            return std::pair(pa.left(), pa.top()) < std::pair(pb.left(), pb.top());
        });
        first = end;
    }
}

// The stops of `scope` (with `focused` among them wherever it stands), each
// region's in reading order, the regions in the chain's order.
QList<QWidget *> stopsInOrder(QWidget *scope, QWidget *focused)
{
    QWidget *window = scope->window();
    QList<QWidget *> regions;
    QHash<QWidget *, QList<QWidget *>> members;
    QWidget *widget = window;
    do {
        if ((widget == focused || isTabStop(widget, window)) && scopeOf(widget) == scope
            && (widget == scope || scope->isAncestorOf(widget))) {
            QWidget *region = regionOf(widget, scope);
            if (!members.contains(region)) {
                regions.append(region);
            }
            members[region].append(widget);
        }
        widget = widget->nextInFocusChain();
    } while (widget && widget != window);
    QList<QWidget *> ordered;
    for (QWidget *region : std::as_const(regions)) {
        QList<QWidget *> &stops = members[region];
        sortInReadingOrder(stops);
        ordered += stops;
    }
    return ordered;
}

// Whether Tab on `focused` is the window's to handle: not in a popup, nor in
// a view or text field that takes Tab for itself.
bool walksInReadingOrder(const QWidget *focused)
{
    if (QApplication::activePopupWidget() || !focused->isVisible() || keyboard_focus::isBeingDisabled(focused)) {
        return false;
    }
    if (const auto *view = qobject_cast<const QAbstractItemView *>(focused)) {
        return !view->tabKeyNavigation();
    }
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(focused)) {
        return plain->tabChangesFocus();
    }
    if (const auto *rich = qobject_cast<const QTextEdit *>(focused)) {
        return rich->tabChangesFocus();
    }
    return true;
}

bool moveInReadingOrder(QWidget *focused, bool forward)
{
    const QList<QWidget *> ordered = stopsInOrder(scopeOf(focused), focused);
    const qsizetype at = ordered.indexOf(focused);
    const qsizetype count = ordered.size();
    if (at < 0) {
        return false;
    }
    for (qsizetype step = 1; step < count; ++step) {
        QWidget *next = ordered.at((at + (forward ? step : count - step)) % count);
        if (next != focused && isTabStop(next, focused->window())) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

// An arrow key on a push button outside a group moves the focus on as Tab
// and Shift+Tab do, in reading order, instead of along the order the
// controls were made in.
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
                && walksInReadingOrder(focused)) {
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                return moveInReadingOrder(focused, forward);
            }
            if (focused && watched == focused && key->modifiers() == Qt::NoModifier && movesFromButton(key)
                && walksInReadingOrder(focused)) {
                const bool forward = key->key() == Qt::Key_Right || key->key() == Qt::Key_Down;
                return moveInReadingOrder(focused, forward);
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
            if (shownFocus) {
                showFocusOn(nullptr);
                placeRing();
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
            if (auto *widget = qobject_cast<QWidget *>(watched)) {
                const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
                if (!keepsFocusState(reason)) {
                    const bool byKeyboard = keyboard_focus::isKeyboardReason(reason);
                    showFocusOn(byKeyboard ? widget : nullptr);
                    if (byKeyboard) {
                        keepInView(widget);
                    }
                }
                placeRing();
            }
            break;
        case QEvent::FocusOut:
            if (!keepsFocusState(static_cast<QFocusEvent *>(event)->reason())) {
                if (watched == shownFocus.data()) {
                    showFocusOn(nullptr);
                }
                if (ring && ring->isVisible()) {
                    ring->hide();
                }
            }
            break;
        case QEvent::Resize:
            if (ring && watched == ring->parentWidget() && ring->isVisible()) {
                ring->follow();
            }
            break;
        case QEvent::EnabledChange:
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget == QApplication::focusWidget()) {
                disabledFocusWidget = widget->isEnabled() ? nullptr : widget;
            }
            break;
        case QEvent::Paint:
            if (watched == shownFocus.data() && qobject_cast<QPushButton *>(watched)
                && keyboard_focus::showsKeyboardFocus(shownFocus)) {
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
    showFocusOn(widget);
    placeRing();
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
            placeRing();
        }
    });
}

void setReadingPlace(QWidget *part, QWidget *place)
{
    part->setProperty(readingPlaceProperty, QVariant::fromValue<QObject *>(place));
}

void setFocusRegion(QWidget *region, bool confined)
{
    region->setProperty(focusRegionProperty, confined ? 2 : 1);
}

QWidget *firstInReadingOrder(QWidget *region)
{
    QWidget *window = region->window();
    QList<QWidget *> stops;
    for (QWidget *widget : region->findChildren<QWidget *>()) {
        if (isTabStop(widget, window)) {
            stops.append(widget);
        }
    }
    sortInReadingOrder(stops);
    return stops.isEmpty() ? nullptr : stops.first();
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
