#pragma once

class QStackedWidget;
class QWidget;

// Where the keyboard focus lands when the control that had it goes away with
// what it confirmed or removed (a list cleared, a cook finished, a card
// deleted): on a part of the page whose Space repeats nothing and leaves for
// nowhere. The part takes the focus itself and shows it with the ring of the
// keyboard rules (see keyboard_focus.h), so a person sees where the next Tab
// starts.
namespace focus_landing {

// Gives the keyboard focus to `part` itself and shows it there.
void landOn(QWidget *part);

// Whether `part` holds the focus a landing gave it, which has not moved
// since: a card that opens on Space or Return (see landOn()) opens nothing
// then, so the key that removed its neighbour, pressed again, does nothing.
bool holdsLanding(const QWidget *part);

// Shows `page` in `stack`. When the focus was in the page it replaces, the
// new page itself takes it, instead of its first control (which would be
// the next Space's target: an empty state's way to another screen).
void showPage(QStackedWidget *stack, QWidget *page);

} // namespace focus_landing
