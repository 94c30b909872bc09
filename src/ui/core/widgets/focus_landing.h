#pragma once

class QStackedWidget;
class QWidget;

// Where the keyboard focus lands when the control that had it goes away with
// what it confirmed (a list cleared, a cook finished, a card saved into
// another kind): on a part of the page whose Space repeats nothing and leaves
// for nowhere. The part takes the focus itself and shows a ring around it
// while it holds it, so a person sees where the next Tab starts.
namespace focus_landing {

// Gives the keyboard focus to `part` itself and rings it while it holds it.
void landOn(QWidget *part);

// Whether Space on `control` would change a setting (a switch, a check box,
// a chip that toggles; not the chosen member of a single choice): no place to
// land after a confirmation.
bool togglesOnSpace(const QWidget *control);

// Shows `page` in `stack`. When the focus was in the page it replaces, the
// new page itself takes it, instead of its first control (which would be
// the next Space's target: an empty state's way to another screen).
void showPage(QStackedWidget *stack, QWidget *page);

} // namespace focus_landing
