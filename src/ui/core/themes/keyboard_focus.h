#pragma once

#include <QList>
#include <Qt>

class QWidget;

// The application's keyboard rules for every widget, installed once on the
// application when the theme is first applied:
// - a control that took focus from the keyboard shows it: a push button a
//   ring drawn over it in every button style, a custom control (see
//   ClickableWidget) its own ring or state layer, a field (text, combo box,
//   spin, date and time) or a card a ring drawn just inside its edge, and
//   every other control (a block of text that is the control, a part of a
//   page that took the focus) a ring just around it, clear of its text, in
//   the nearest widget around it with room for the whole ring; no size
//   ever changes; a text field shows the ring whenever it holds focus. A
//   mouse click shows none. The control an opening surface gives focus to
//   shows it too (see showFocus()), until the pointer is used;
// - Tab and Shift+Tab walk the controls of a region in reading order, top to
//   bottom and then left to right, wherever in the focus chain they were
//   made; the regions of a window (the page, the navigation rail or bar, see
//   setFocusRegion()) follow one another in the chain's order, and a
//   confined region (an open surface) wraps round itself;
// - a control reached from the keyboard is scrolled into view in every
//   scroll area around it, with a small margin, its top first when it is
//   taller than the view;
// - Tab and Shift+Tab leave every multi-line text field instead of typing a
//   tab into it;
// - Return and Enter press the push button that has the focus, outside a
//   dialog as in one, as Space does.
namespace keyboard_focus {

// The dynamic property of a push button that stands on the inverse surface
// (a message bar): its ring takes the inverse primary colour.
inline constexpr char onInverseSurfaceProperty[] = "keyboardFocusOnInverseSurface";

void install();

// Whether focus that arrives for `reason` was moved by the keyboard: Tab,
// Shift+Tab or a shortcut, or moved by the program (a dialog's first field, an
// arrow key within a group) while the last input was a key press.
bool isKeyboardReason(Qt::FocusReason reason);

// Whether `widget` holds focus that it shows as keyboard focus.
bool showsKeyboardFocus(const QWidget *widget);

// Shows the focus `widget` holds as keyboard focus, as an opening surface
// does for the control it starts on: a person who has not pointed at it yet
// sees where the keyboard acts.
void showFocus(QWidget *widget);

// Scrolls the control that shows its keyboard focus whole into view again in
// every scroll area around it, as when the keyboard reached it: for a view
// that has just become shorter.
void keepFocusInView();

// Gives `control`, a custom control that paints nothing of its own, the
// ring every other control shows its keyboard focus with.
void useCommonRing(QWidget *control);

// Makes the Tab stops inside `region` a region of their own (see above). A
// confined region keeps Tab inside itself.
void setFocusRegion(QWidget *region, bool confined);

// The controls in `part`, a part of a page drawn away from where it stands
// (pinned to an edge of the view while the page scrolls), are read where
// `place`, the placeholder that holds its place in the page, stands.
void setReadingPlace(QWidget *part, QWidget *place);

// The Tab stops inside `within`, in the order Tab walks them.
QList<QWidget *> inReadingOrder(QWidget *within);
// The first of them, or null.
QWidget *firstInReadingOrder(QWidget *within);

// Whether `widget` holds focus and is being disabled right now: Qt is about to
// hand its focus to the next control of the chain, before the widget hears
// of its new state. A control disabled while its own action runs keeps
// focus instead (see makePageScrollArea).
bool isBeingDisabled(const QWidget *widget);

} // namespace keyboard_focus
