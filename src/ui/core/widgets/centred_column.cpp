#include "ui/core/widgets/centred_column.h"

#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/core/widgets/focus_landing.h"
#include "ui/core/widgets/focus_place.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/page_box_layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <climits>
#include <functional>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The centred column of `page`, whose `row` is its own layout.
CentredColumn centredColumnIn(QWidget *page, QHBoxLayout *row, int maxWidth, const QMargins &margins)
{
    CentredColumn made;
    made.page = page;
    made.page->setAutoFillBackground(false);
    row->setContentsMargins(margins);
    row->addStretch(1);
    made.column = new QWidget(made.page);
    made.column->setMaximumWidth(maxWidth);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(100);
    made.column->setSizePolicy(policy);
    row->addWidget(made.column, 100);
    row->addStretch(1);
    made.layout = new PageColumnLayout(made.column);
    made.layout->setContentsMargins(0, 0, 0, 0);
    made.layout->setSpacing(0);
    return made;
}

// Keeps a page's side margins in step with the width of the screen it fills.
// A vertical scroll bar takes its width from the right margin, so the frame
// stays where it is on a page that scrolls and on one that does not.
void followScreenWidth(const QWidget *screen, QWidget *page)
{
    const int side = pageSideMargin(screen->width());
    const int scrollBar = std::clamp(screen->width() - page->width(), 0, side);
    QLayout *row = page->layout();
    const QMargins current = row->contentsMargins();
    if (current.left() != side || current.right() != side - scrollBar) {
        row->setContentsMargins(side, current.top(), side - scrollBar, current.bottom());
    }
}

// The row of a framed page takes its margins before it places anything, so
// the frame does not step aside for a moment when a scroll bar comes or goes.
class FramedPageRow final : public QHBoxLayout
{
public:
    FramedPageRow(QWidget *screen, QWidget *page)
        : QHBoxLayout(page)
        , _screen(screen)
    {
    }

    void setGeometry(const QRect &rect) override
    {
        if (_screen && parentWidget()) {
            followScreenWidth(_screen, parentWidget());
        }
        QHBoxLayout::setGeometry(unsqueezedRect(*this, rect));
    }

private:
    QPointer<QWidget> _screen;
};

// Follows the screen's width as it changes.
class SideMarginsFollower : public QObject
{
public:
    SideMarginsFollower(QWidget *screen, QWidget *page)
        : QObject(page)
        , _screen(screen)
        , _page(page)
    {
        screen->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched);
        if (event->type() == QEvent::Resize) {
            followScreenWidth(_screen, _page);
        }
        return false;
    }

private:
    QWidget *_screen;
    QWidget *_page;
};

} // namespace

CentredColumn makeCentredColumn(int maxWidth, const QMargins &margins)
{
    auto *page = new QWidget;
    return centredColumnIn(page, new PageRowLayout(page), maxWidth, margins);
}

int pageSideMargin(int width)
{
    return width < 600 ? 16 : 24;
}

namespace {

// Whether Space on `control` would change a setting (a switch, a check box,
// a chip that toggles; not the chosen member of a single choice).
bool togglesOnSpace(const QWidget *control)
{
    if (const auto *clickable = qobject_cast<const ClickableWidget *>(control)) {
        return clickable->isCheckable()
               && !(clickable->isChecked() && clickable->accessibleRole() == QAccessible::RadioButton);
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        return button->isCheckable() && !(button->isChecked() && button->autoExclusive());
    }
    return false;
}

// The child of `part` that is `control` or holds it.
QWidget *childHolding(QWidget *part, QWidget *control)
{
    QWidget *child = control;
    while (child && child->parentWidget() != part) {
        child = child->parentWidget();
    }
    return child;
}

// The control with the focus went away (removed with what it acted on, or
// hidden by its action), and `control` is the first or last of what took its
// place in `part`. A button that took its place itself (an edit button
// where the set button was) takes the focus, unless its Space would change a
// setting. Otherwise the focus goes to what holds `control` there (the card
// or row that took the removed one's place), itself, or to `part` when that
// acts on Space itself: never to one of the neighbour's controls, whose
// Space would remove, discard or leave what the person did not aim at. A
// card that opens on Space takes it as a landing (see
// focus_landing::holdsLanding()), ringed as when Tab reaches it.
void landNear(QWidget *control, QWidget *part)
{
    QWidget *item = childHolding(part, control);
    const auto isButton = [](const QWidget *widget) {
        return qobject_cast<const ClickableWidget *>(widget) || qobject_cast<const QAbstractButton *>(widget);
    };
    if (item == control && isButton(control)) {
        if (!togglesOnSpace(control)) {
            control->setFocus(Qt::OtherFocusReason);
        } else {
            focus_landing::landOn(part);
        }
        return;
    }
    const bool itemActs =
        item && (isButton(item) || ((item->focusPolicy() & Qt::TabFocus) && !item->inherits("CardFrame")));
    focus_landing::landOn(item && !itemActs ? item : part);
}

bool takesTabFocus(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// Where `widget` starts in `scope`, in reading order: top to bottom, then
// start to end.
std::pair<int, int> readingPlace(const QWidget *widget, const QWidget *scope)
{
    const QPoint at = widget->mapTo(scope, QPoint(0, 0));
    return {at.y(), widget->layoutDirection() == Qt::RightToLeft ? -at.x() : at.x()};
}

// The control of `item` (a widget or a layout of them) that takes the focus
// first, or last, in reading order.
QWidget *endControl(QLayoutItem *item, bool first, const std::function<bool(const QWidget *)> &canTake)
{
    if (!item) {
        return nullptr;
    }
    if (QLayout *layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget *found = endControl(layout->itemAt(first ? i : layout->count() - 1 - i), first, canTake)) {
                return found;
            }
        }
        return nullptr;
    }
    QWidget *widget = item->widget();
    if (!widget || !canTake(widget)) {
        return nullptr;
    }
    QWidget *end = takesTabFocus(widget) ? widget : nullptr;
    std::pair<int, int> endAt = first ? std::pair(0, 0) : std::pair(INT_MIN, INT_MIN);
    for (QWidget *candidate : widget->findChildren<QWidget *>()) {
        if (!takesTabFocus(candidate) || !canTake(candidate)) {
            continue;
        }
        const std::pair<int, int> at = readingPlace(candidate, widget);
        if (!end || (first ? at < endAt : at > endAt)) {
            end = candidate;
            endAt = at;
        }
    }
    return end;
}

} // namespace

FocusPlace::FocusPlace(QWidget *control, QWidget *scope)
    : _control(control)
    , _scope(scope)
{
    if (!control || !scope || !scope->isAncestorOf(control)) {
        _control.clear();
        return;
    }
    _name = control->objectName();
    QWidget *branch = control;
    for (QWidget *part = control->parentWidget(); part && part != scope; part = part->parentWidget()) {
        _parts.append({part, part->layout() ? part->layout()->indexOf(branch) : -1, readingPlace(control, part)});
        branch = part;
    }
}

bool FocusPlace::canTake(const QWidget *widget) const
{
    return widget && _scope && widget->isVisible() && widget->isEnabled() && widget->window() == _scope->window()
           && _scope->isAncestorOf(widget);
}

bool FocusPlace::holds() const
{
    return canTake(_control);
}

bool FocusPlace::restore() const
{
    if (!_scope) {
        return false;
    }
    if (holds()) {
        _control->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (!_name.isEmpty()) {
        for (QWidget *candidate : _scope->findChildren<QWidget *>(_name)) {
            if (canTake(candidate)) {
                candidate->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    const auto takes = [this](const QWidget *widget) { return canTake(widget); };
    for (const Part &part : _parts) {
        if (!canTake(part.widget)) {
            continue;
        }
        // What took its place in the part's layout, else what came before.
        if (QLayout *layout = part.widget->layout(); layout && part.index >= 0) {
            for (int i = part.index; i < layout->count(); ++i) {
                if (QWidget *next = endControl(layout->itemAt(i), true, takes)) {
                    landNear(next, part.widget);
                    return true;
                }
            }
            for (int i = std::min(part.index, layout->count()) - 1; i >= 0; --i) {
                if (QWidget *previous = endControl(layout->itemAt(i), false, takes)) {
                    landNear(previous, part.widget);
                    return true;
                }
            }
        }
        // Outside a layout: the control of the part nearest before its
        // place, else the first after it.
        QWidget *before = nullptr;
        QWidget *after = nullptr;
        std::pair<int, int> beforeAt;
        std::pair<int, int> afterAt;
        for (QWidget *candidate : part.widget->findChildren<QWidget *>()) {
            if (!takesTabFocus(candidate) || !canTake(candidate)) {
                continue;
            }
            const std::pair<int, int> at = readingPlace(candidate, part.widget);
            if (at <= part.place && (!before || at > beforeAt)) {
                before = candidate;
                beforeAt = at;
            } else if (at > part.place && (!after || at < afterAt)) {
                after = candidate;
                afterAt = at;
            }
        }
        if (QWidget *nearest = before ? before : after) {
            landNear(nearest, part.widget);
            return true;
        }
        focus_landing::landOn(part.widget);
        return true;
    }
    return false;
}

namespace {

// A page's scroll area is a frame, not a stop of the Tab chain: the keys that
// scroll it reach it from the control inside that has focus.
//
// The page stays where the person is: a control that is disabled while its
// own action runs ("Save" while it saves, a switch storing its value) keeps
// focus rather than handing it to the next control of the page, so the page
// does not scroll to that control and the next Space does not press it. A
// control that goes away (replaced by what its action brought) leaves focus
// near it, on the next control of the same part of the page or on that part
// itself, rather than in a field further down. And when the page grows or shrinks above the control in focus (a saved item
// appears above the form), the page scrolls with it so that the control
// stays where it was on screen.
class PageScrollArea final : public QScrollArea
{
public:
    explicit PageScrollArea(QWidget *parent)
        : QScrollArea(parent)
    {
        _focusFollower = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            recordAnchor();
            followFocus(old, now);
        });
        _scrollFollower = connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            recordAnchor();
            keepRoom();
            releaseHeight();
        });
    }

    void setBottomRoom(int room)
    {
        _wantedRoom = room;
        keepRoom();
    }

    void setHeldRoom(Qt::Edge edge, int room)
    {
        (edge == Qt::TopEdge ? _heldTop : _heldBottom) = room;
        keepRoom();
    }

    // Focus moves while the page's widgets are deleted after this part of it
    // is gone: no more following then.
    ~PageScrollArea() override
    {
        disconnect(_focusFollower);
        disconnect(_scrollFollower);
    }

protected:
    bool focusNextPrevChild(bool next) override
    {
        QWidget *focused = QApplication::focusWidget();
        if (keyboard_focus::isBeingDisabled(focused)) {
            return true;
        }
        if (focused && !focused->isVisible() && isAncestorOf(focused)) {
            // Not now: the widget may be going away with its part of the page.
            QPointer<QWidget> gone(focused);
            QMetaObject::invokeMethod(this, [this, gone] { keepFocusNear(gone); }, Qt::QueuedConnection);
            return true;
        }
        return QScrollArea::focusNextPrevChild(next);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
            if (event->type() == QEvent::LayoutRequest) {
                holdHeight();
            }
            QMetaObject::invokeMethod(this, [this] { keepAnchor(); }, Qt::QueuedConnection);
        }
        return QScrollArea::eventFilter(watched, event);
    }

    // A message over the window stands clear of what this page shows.
    // Back on the page after another one was shown over it, a control that
    // had the focus and was built again meanwhile (its card shown anew) has
    // it again, rather than whatever control Qt hands the focus to.
    void showEvent(QShowEvent *event) override
    {
        QScrollArea::showEvent(event);
        MessageBar::followPage(window());
        if (!_placeWhenHidden.control() && !_placeWhenHidden.holds()) {
            QMetaObject::invokeMethod(
                this,
                [this, place = std::exchange(_placeWhenHidden, FocusPlace())] {
                    QWidget *focused = QApplication::focusWidget();
                    if (isVisible() && (!focused || isAncestorOf(focused))) {
                        place.restore();
                    }
                },
                Qt::QueuedConnection);
        }
    }

    void hideEvent(QHideEvent *event) override
    {
        _placeWhenHidden = _place;
        QScrollArea::hideEvent(event);
        keepRoom();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        if (event->oldSize().height() != event->size().height()) {
            MessageBar::followPage(window());
        }
    }

private:
    // The room at the bottom of the view: the room wanted, and more only
    // while giving it back would move what the view shows.
    void keepRoom()
    {
        const int room = viewportMargins().bottom();
        int kept = std::max(_wantedRoom, _heldBottom);
        if (room > kept && isVisible() && widget()) {
            // The view `room` taller would have to scroll less far than it
            // is scrolled now: what shows would move down.
            const int whole = viewport()->height() + room;
            const int scrolled = verticalScrollBar()->value();
            kept = std::clamp(scrolled - (widget()->height() - whole), kept, room);
        }
        if (kept != room || viewportMargins().top() != _heldTop) {
            const std::optional<int> focusTop = kept > room ? anchorTop() : std::nullopt;
            setViewportMargins(0, _heldTop, 0, kept);
            // The view ends higher now (a message stands over the page's
            // end): the control that shows the keyboard's focus and stood in
            // view comes up into what is left of it.
            if (focusTop) {
                keyboard_focus::keepFocusInView();
            }
        }
    }

    // The page about to be laid out again while the control in focus is in
    // it (a search typed that leaves fewer results, a row removed) stays at
    // least as tall as keeps the view where it is scrolled: what shows does
    // not move down as the page shrinks. The blank room below goes as the
    // person scrolls up (see releaseHeight()).
    void holdHeight()
    {
        QWidget *page = widget();
        QWidget *focused = QApplication::focusWidget();
        const int scrolled = verticalScrollBar()->value();
        if (!page || scrolled <= 0 || !focused || !page->isAncestorOf(focused)) {
            return;
        }
        const int kept = scrolled + viewport()->height();
        if (page->minimumHeight() < kept && (_holding || page->minimumHeight() == 0)) {
            _holding = true;
            page->setMinimumHeight(kept);
        }
    }

    void releaseHeight()
    {
        QWidget *page = widget();
        if (!page || !_holding || !page->layout()) {
            return;
        }
        QLayout *layout = page->layout();
        const int natural = layout->hasHeightForWidth() ? layout->totalHeightForWidth(page->width())
                                                        : layout->totalMinimumSize().height();
        const int kept = verticalScrollBar()->value() + viewport()->height();
        _holding = kept > natural;
        page->setMinimumHeight(_holding ? kept : 0);
    }

    // `gone` was hidden with focus: focus goes to the next control of the
    // chain when it lies in the nearest part of the page that is still shown,
    // or else to that part.
    void keepFocusNear(const QPointer<QWidget> &gone)
    {
        if (!gone || gone->isVisible() || QApplication::focusWidget() != gone) {
            return;
        }
        QWidget *part = gone->parentWidget();
        while (part && part != viewport() && !part->isVisible()) {
            part = part->parentWidget();
        }
        if (!part || part == viewport()) {
            QScrollArea::focusNextPrevChild(true);
            return;
        }
        // Built again under its name (a chip of a choice made again): that one.
        if (!gone->objectName().isEmpty()) {
            for (QWidget *same : part->findChildren<QWidget *>(gone->objectName())) {
                if (same != gone && same->isVisible() && same->isEnabled()) {
                    same->setFocus(Qt::OtherFocusReason);
                    return;
                }
            }
        }
        for (QWidget *next = gone->nextInFocusChain(); next && next != gone && part->isAncestorOf(next);
             next = next->nextInFocusChain()) {
            if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                landNear(next, part);
                return;
            }
        }
        focus_landing::landOn(part);
    }

    // A control of the page that is deleted or taken out of it with the
    // focus (its card removed with what it showed, the page built again
    // after a dialog closed) leaves the focus on nothing: it goes to the
    // control of the same name, or near where the control was.
    void followFocus(QWidget *old, QWidget *now)
    {
        if (now && widget() && widget()->isAncestorOf(now)) {
            _place = FocusPlace(now, widget());
            return;
        }
        if (now || !old || old != _place.control()) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!QApplication::focusWidget() && isActiveWindow() && !_place.holds()) {
                    _place.restore();
                }
            },
            Qt::QueuedConnection);
    }

    // The focused control's top in the viewport, while it is in view.
    std::optional<int> anchorTop() const
    {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !widget() || !widget()->isAncestorOf(focused) || !focused->isVisible()) {
            return std::nullopt;
        }
        const int top = focused->mapTo(viewport(), QPoint(0, 0)).y();
        if (top + focused->height() <= 0 || top >= viewport()->height()) {
            return std::nullopt;
        }
        return top;
    }

    void recordAnchor()
    {
        if (widget() && !_watching) {
            widget()->installEventFilter(this);
            _watching = true;
        }
        _anchor = QApplication::focusWidget();
        _anchorTop = anchorTop();
    }

    void keepAnchor()
    {
        if (!_anchorTop || _anchor != QApplication::focusWidget() || !_anchor || !_anchor->isVisible()) {
            recordAnchor();
            return;
        }
        const int top = _anchor->mapTo(viewport(), QPoint(0, 0)).y();
        if (top != *_anchorTop) {
            // The scroll range follows the page's new length first: a part
            // shown late (a card made while the page was laid out) may have
            // grown the page after its range was last set, and the position
            // would be cut to the old length.
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(this, &request);
            verticalScrollBar()->setValue(verticalScrollBar()->value() + _anchor->mapTo(viewport(), QPoint(0, 0)).y()
                                          - *_anchorTop);
        }
        recordAnchor();
    }

    QMetaObject::Connection _focusFollower;
    QMetaObject::Connection _scrollFollower;
    QPointer<QWidget> _anchor;
    std::optional<int> _anchorTop;
    FocusPlace _place;
    FocusPlace _placeWhenHidden;
    bool _watching = false;
    int _wantedRoom = 0;
    int _heldTop = 0;    // what a part held at the top of the view takes
    int _heldBottom = 0; // what a part held at the bottom takes
    bool _holding = false; // the page's minimum height is the one holdHeight() set
};

} // namespace

void setPageBottomRoom(QScrollArea *page, int room)
{
    if (auto *area = dynamic_cast<PageScrollArea *>(page)) {
        area->setBottomRoom(room);
    }
}

void setPageHeldRoom(QScrollArea *page, Qt::Edge edge, int room)
{
    if (auto *area = dynamic_cast<PageScrollArea *>(page)) {
        area->setHeldRoom(edge, room);
    }
}

QScrollArea *makePageScrollArea(QWidget *parent, const QString &objectName)
{
    auto *scroll = new PageScrollArea(parent);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

CentredColumn makeFramedColumn(QWidget *follow, int columnMaxWidth, int topMargin, int bottomMargin, ColumnPlace place)
{
    const int side = pageSideMargin(follow->width() > 0 ? follow->width() : 1280);
    const int frameWidth = place == ColumnPlace::Centred ? std::min(columnMaxWidth, frameMaxWidth) : frameMaxWidth;
    auto *page = new QWidget;
    const CentredColumn frame = centredColumnIn(page, new FramedPageRow(follow, page), frameWidth,
                                                QMargins(side, topMargin, side, bottomMargin));
    frame.column->setObjectName(QStringLiteral("page-frame"));
    auto *start = new QHBoxLayout;
    start->setContentsMargins(0, 0, 0, 0);
    start->setSpacing(0);
    frame.layout->addLayout(start);

    CentredColumn made;
    made.page = frame.page;
    made.column = new QWidget(frame.column);
    made.column->setMaximumWidth(columnMaxWidth);
    made.column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    start->addWidget(made.column, 1);
    start->addStretch(0);
    made.layout = new PageColumnLayout(made.column);
    made.layout->setContentsMargins(0, 0, 0, 0);
    made.layout->setSpacing(0);
    new SideMarginsFollower(follow, made.page);
    return made;
}

PageScaffold makeFramedPageScaffold(QWidget *screen, const QString &scrollName, int columnMaxWidth, int topMargin,
                                    int bottomMargin, ColumnPlace place)
{
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    PageScaffold made;
    made.scroll = makePageScrollArea(screen, scrollName);
    outer->addWidget(made.scroll);
    const CentredColumn framed = makeFramedColumn(screen, columnMaxWidth, topMargin, bottomMargin, place);
    made.page = framed.page;
    made.column = framed.column;
    made.layout = framed.layout;
    made.scroll->setWidget(made.page);
    return made;
}
