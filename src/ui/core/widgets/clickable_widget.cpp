/*
 * Mouse, keyboard and accessibility presses all end in click(), which runs the virtual activate()
 * and then emits clicked(). The event handlers keep the hover and pressed flags and ask for
 * repaints; subclasses turn those flags into a look through stateLayerOpacity() and
 * paintFocusRing(). The accessible interface reads role and checked state from the control each
 * time it is asked. ArrowKeyGroup works from outside as an event filter on its members, moving the
 * focus and clicking the member it reaches.
 */
#include "ui/core/widgets/clickable_widget.h"

#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/focus_landing.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace {

class ClickableAccessible final : public QAccessibleWidget
{
public:
    explicit ClickableAccessible(ClickableWidget *widget)
        : QAccessibleWidget(widget, widget->accessibleRole())
    {
    }

    // The role the control says now: one set after the control was first
    // announced (a chip made a plain tag) holds as well.
    QAccessible::Role role() const override { return control()->accessibleRole(); }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const auto *w = control();
        s.checkable = w->isCheckable();
        s.checked = w->isChecked();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        // A press takes the same route as a mouse click, so activate() and clicked() run for it
        // too. Other actions, such as setting the focus, go to the base class.
        if (actionName == pressAction() && control()->isEnabled()) {
            control()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

private:
    ClickableWidget *control() const { return static_cast<ClickableWidget *>(widget()); }
};

QAccessibleInterface *clickableFactory(const QString &, QObject *object)
{
    if (auto *widget = qobject_cast<ClickableWidget *>(object)) {
        return new ClickableAccessible(widget);
    }
    // Null tells Qt that this factory does not handle the object, so that other factories can be
    // tried.
    return nullptr;
}

bool isActivationKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

void installAccessibleFactory()
{
    // The initialiser of the static runs once, when the first control is built, and later controls
    // pass straight over it.
    static const bool installed = [] {
        QAccessible::installFactory(clickableFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

ClickableWidget::ClickableWidget(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

ClickableWidget::~ClickableWidget() = default;

bool ClickableWidget::hasVisibleFocus() const
{
    return keyboard_focus::showsKeyboardFocus(this);
}

void ClickableWidget::setCheckable(bool checkable)
{
    _checkable = checkable;
    if (!checkable) {
        setChecked(false);
    }
}

void ClickableWidget::setChecked(bool checked)
{
    // Setting the present value again is silent, so two controls that set each other from
    // toggled() do not loop.
    if (!_checkable || checked == _checked) {
        return;
    }
    _checked = checked;
    update();
    if (QAccessible::isActive()) {
        // The flag set here says which state changed, not its new value; a reader then asks
        // state() for that. The new value is therefore stored before the event is sent.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
    Q_EMIT toggled(checked);
}

void ClickableWidget::click()
{
    if (!isEnabled()) {
        return;
    }
    // activate() comes first so that slots on clicked() already see the new checked state.
    activate();
    Q_EMIT clicked();
}

void ClickableWidget::activate()
{
    if (_checkable) {
        setChecked(!_checked);
    }
}

// One opacity is chosen rather than a sum: pressed wins over visible focus, and focus over hover.
// A pressed control under the mouse thus gets the pressed opacity alone.
qreal ClickableWidget::stateLayerOpacity() const
{
    if (!isEnabled()) {
        return 0;
    }
    const ThemeMetrics &m = appTheme().metrics;
    if (_pressed) {
        return m.pressedOpacity;
    }
    if (hasVisibleFocus()) {
        return m.focusOpacity;
    }
    if (_hovered) {
        return m.hoverOpacity;
    }
    return 0;
}

void ClickableWidget::paintFocusRing(QPainter &painter, const QPainterPath &shape, const QColor &fill) const
{
    if (!hasVisibleFocus()) {
        return;
    }
    const AppTheme &theme = appTheme();
    const qreal width = theme.metrics.focusRingWidth;
    const auto inside = [&](qreal depth) {
        QPainterPathStroker stroker;
        stroker.setWidth(depth * 2);
        stroker.setJoinStyle(Qt::RoundJoin);
        return stroker.createStroke(shape).intersected(shape);
    };
    // The inner half of a stroke centred on the outline: never clipped by the
    // widget's own edge. Over a primary fill, the on-primary colour one ring
    // further in, as on a filled button.
    const bool onPrimary = fill == theme.colors.primary;
    // With a ring width of 2, a primary fill gets the band from 2 to 4 pixels inside the outline,
    // and other fills the band from 0 to 2. The default fill is an invalid colour, which does not
    // equal a valid primary.
    const QPainterPath ring = onPrimary ? inside(width * 2).subtracted(inside(width)) : inside(width);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ring, onPrimary ? theme.colors.onPrimary : theme.colors.primary);
    painter.restore();
}

void ClickableWidget::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ClickableWidget::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void ClickableWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    _pressed = true;
    update();
    event->accept();
}

void ClickableWidget::mouseMoveEvent(QMouseEvent *event)
{
    // While the button is held the control keeps the mouse and gets no enter or leave events, so
    // hover is worked out from the position. Dragging out ends the hover but keeps the press, and
    // coming back before the release still clicks.
    if (_pressed) {
        const bool inside = rect().contains(event->position().toPoint());
        if (inside != _hovered) {
            _hovered = inside;
            update();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ClickableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The flag is cleared and the event accepted before click(), because slots run inside it and
    // may change this control.
    _pressed = false;
    update();
    event->accept();
    if (rect().contains(event->position().toPoint())) {
        click();
    }
}

void ClickableWidget::keyPressEvent(QKeyEvent *event)
{
    if (!isActivationKey(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Landed on after its neighbour went, it waits for the focus to move.
    if (!event->isAutoRepeat() && !focus_landing::holdsLanding(this)) {
        _pressed = true;
        update();
    }
    // Repeats of a held key are accepted as well, though they do nothing, so they do not travel on
    // to the parent.
    event->accept();
}

void ClickableWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (!isActivationKey(event->key())) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // The click comes on release, and only if the press was seen here. A key pressed on another
    // control and released after the focus moved to this one does nothing.
    if (!event->isAutoRepeat() && _pressed) {
        _pressed = false;
        update();
        click();
    }
    event->accept();
}

void ClickableWidget::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void ClickableWidget::focusOutEvent(QFocusEvent *event)
{
    // The key release will go to whichever widget has the focus next, so a press under way is
    // dropped here; otherwise the control would stay painted as pressed.
    _pressed = false;
    update();
    QWidget::focusOutEvent(event);
}

void ClickableWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A disabled control gets no release event, so a press under way must end now.
        _pressed = false;
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::changeEvent(event);
}

void ClickableWidget::paintEvent(QPaintEvent *)
{
    keyboard_focus::useCommonRing(this);
}

ArrowKeyGroup::ArrowKeyGroup(QObject *parent)
    : QObject(parent)
{
}

void ArrowKeyGroup::addMember(ClickableWidget *member)
{
    _members.append(member);
    member->installEventFilter(this);
    connect(member, &ClickableWidget::toggled, this, &ArrowKeyGroup::updateTabStop);
    updateTabStop();
}

// Only members that leave are unhooked and only new ones are hooked. Connecting a kept member
// again would run updateTabStop() twice for each toggle. Members deleted meanwhile have become
// null pointers and are passed over.
void ArrowKeyGroup::setMembers(const QList<ClickableWidget *> &members)
{
    for (const QPointer<ClickableWidget> &member : std::as_const(_members)) {
        if (member && !members.contains(member.data())) {
            member->removeEventFilter(this);
            disconnect(member, &ClickableWidget::toggled, this, &ArrowKeyGroup::updateTabStop);
        }
    }
    QList<QPointer<ClickableWidget>> kept;
    for (ClickableWidget *member : members) {
        if (!_members.contains(member)) {
            member->installEventFilter(this);
            connect(member, &ClickableWidget::toggled, this, &ArrowKeyGroup::updateTabStop);
        }
        kept.append(member);
    }
    _members = kept;
    updateTabStop();
}

// The first live member is a provisional stop, which the first checked one replaces: with A, B and
// C and only B checked, the stop goes from A to B. The others get ClickFocus, which takes them out
// of the Tab chain while the mouse and setFocus() can still reach them.
void ArrowKeyGroup::updateTabStop()
{
    ClickableWidget *stop = nullptr;
    for (const QPointer<ClickableWidget> &member : std::as_const(_members)) {
        if (member && (member->isChecked() || !stop)) {
            stop = member;
            if (member->isChecked()) {
                break;
            }
        }
    }
    for (const QPointer<ClickableWidget> &member : std::as_const(_members)) {
        if (member) {
            member->setFocusPolicy(member == stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }
}

bool ArrowKeyGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const int key = static_cast<QKeyEvent *>(event)->key();
    const int step = key == Qt::Key_Left || key == Qt::Key_Up ? -1 : key == Qt::Key_Right || key == Qt::Key_Down ? 1 : 0;
    const qsizetype from = _members.indexOf(qobject_cast<ClickableWidget *>(watched));
    if (step == 0 || from < 0) {
        return false;
    }
    const qsizetype count = _members.size();
    // The count ends one short of a full round, so the search does not come back to the member it
    // started from.
    for (qsizetype moved = 1; moved < count; ++moved) {
        // Adding count * count keeps the sum from going negative, since % would then give a
        // negative index. With 4 members, going left from index 0 gives (0 - 1 + 16) % 4 = 3.
        ClickableWidget *member = _members.at((from + step * moved + count * count) % count);
        if (member && member->isVisible() && member->isEnabled()) {
            // The keyboard rules bring it into view.
            member->setFocus(Qt::TabFocusReason);
            member->click();
            break;
        }
    }
    // The arrow key is used up even when no other member can take the focus, so the member does
    // not handle it as well.
    return true;
}
