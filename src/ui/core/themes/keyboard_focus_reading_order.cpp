#include "ui/core/themes/keyboard_focus.h"
#include "ui/core/themes/keyboard_focus_parts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

using keyboard_focus::detail::controlOf;

namespace {

// The dynamic property that marks a focus region: 1 plain, 2 confined.
constexpr char focusRegionProperty[] = "keyboardFocusRegion";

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
// middle lies above that one's bottom; each row from left to right. A part
// of the page that holds the focus itself without being a stop (where the
// focus landed after a removal) is read at its top edge, so the next Tab goes
// to the first control in it and Shift+Tab to the control above it.
void sortInReadingOrder(QList<QWidget *> &stops)
{
    QHash<QWidget *, QRect> places;
    for (QWidget *stop : std::as_const(stops)) {
        places.insert(stop, placeOf(stop));
    }
    for (QWidget *part : std::as_const(stops)) {
        if (!isTabStop(part, part->window())
            && std::any_of(stops.cbegin(), stops.cend(), [part](const QWidget *s) { return part->isAncestorOf(s); })) {
            places[part].setHeight(1);
        }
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

} // namespace

namespace keyboard_focus {

namespace detail {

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

bool moveInReadingOrder(QWidget *focused, bool forward, bool wrap)
{
    QWidget *scope = scopeOf(focused);
    const QList<QWidget *> ordered = stopsInOrder(scope, focused);
    const qsizetype at = ordered.indexOf(focused);
    const qsizetype count = ordered.size();
    if (at < 0) {
        return false;
    }
    // An open surface keeps the focus going round inside itself.
    const bool round = wrap || regionKind(scope) == 2;
    const qsizetype steps = round ? count : (forward ? count - at : at + 1);
    for (qsizetype step = 1; step < steps; ++step) {
        QWidget *next = ordered.at((at + (forward ? step : count - step)) % count);
        if (next != focused && isTabStop(next, focused->window())) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

} // namespace detail

void setReadingPlace(QWidget *part, QWidget *place)
{
    part->setProperty(readingPlaceProperty, QVariant::fromValue<QObject *>(place));
}

void setFocusRegion(QWidget *region, bool confined)
{
    region->setProperty(focusRegionProperty, confined ? 2 : 1);
}

QList<QWidget *> inReadingOrder(QWidget *within)
{
    QList<QWidget *> stops = stopsInOrder(scopeOf(within), nullptr);
    stops.removeIf([within](const QWidget *stop) { return !within->isAncestorOf(stop); });
    return stops;
}

QWidget *firstInReadingOrder(QWidget *within)
{
    return inReadingOrder(within).value(0);
}

} // namespace keyboard_focus
