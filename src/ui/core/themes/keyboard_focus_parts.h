#pragma once

#include <QtGlobal>

class QObject;
class QPushButton;
class QWidget;

// What the keyboard rules' parts (keyboard_focus.cpp, the event filter that
// installs them) share with one another; nothing outside them uses it.
namespace keyboard_focus::detail {

// The control a focus widget acts for: the spin box or combo box whose own
// field takes the focus in its place.
QWidget *controlOf(QWidget *focused);

// Showing the focus (keyboard_focus_ring.cpp).
// Marks `widget` as the one whose focus shows as keyboard focus (null: none).
void showFocusOn(QWidget *widget);
// Whether `watched` is the widget whose focus shows.
bool isShownFocus(const QObject *watched);
// Shows the ring on the focus widget's control when its focus shows and it
// paints none of its own, and hides it everywhere else.
void placeRing();
void hideRing();
// Keeps the ring on the control it rings as `watched` (the control or a
// widget around it, up to the one that holds the ring) moves or resizes.
void ringFollows(const QObject *watched);
void paintButtonRing(QPushButton *button);

// Bringing a control reached from the keyboard into view
// (keyboard_focus_in_view.cpp): now, and once more when what the focus change
// set off has been laid out.
void keepInView(QWidget *focused);

// Tab in reading order (keyboard_focus_reading_order.cpp).
// Whether Tab on `focused` is the window's to handle.
bool walksInReadingOrder(const QWidget *focused);
// Moves the focus to the next (or previous) stop of its region in reading
// order, from the last round to the first (and back) when `wrap` or inside
// an open surface; false when `focused` is no stop of it.
bool moveInReadingOrder(QWidget *focused, bool forward, bool wrap = true);

} // namespace keyboard_focus::detail
