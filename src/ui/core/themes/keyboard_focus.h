#pragma once

#include <Qt>

class QWidget;

// The application's keyboard rules for every widget, installed once on the
// application when the theme is first applied:
// - a push button that took focus from the keyboard shows a focus ring, in
//   every button style (filled, tonal, outlined, text), drawn over the button
//   so its size never changes; a mouse click shows none;
// - Tab and Shift+Tab leave every multi-line text field instead of typing a
//   tab into it.
namespace keyboard_focus {

void install();

// Whether focus that arrives for `reason` was moved by the keyboard: Tab,
// Shift+Tab or a shortcut, or moved by the program (a dialog's first field, an
// arrow key within a group) while the last input was a key press.
bool isKeyboardReason(Qt::FocusReason reason);

// Whether `widget` holds focus that came from the keyboard (push buttons).
bool showsKeyboardFocus(const QWidget *widget);

// Whether `widget` holds focus and is being disabled right now: Qt is about to
// hand its focus to the next control of the chain, before the widget hears
// of its new state. A control disabled while its own action runs keeps
// focus instead (see makePageScrollArea).
bool isBeingDisabled(const QWidget *widget);

// Puts the Tab stops of `part`, made after the rest of its window (and so
// last in its focus chain), right after the last Tab stop of `before` outside
// `part`: where they would be had `part` been made with the widgets around it.
void placeInFocusChainAfter(QWidget *before, QWidget *part);
// The same, right before the first Tab stop of `next` (made with the widgets
// around `part`): after the last Tab stop before `next` outside `part`.
void placeInFocusChainBefore(QWidget *next, QWidget *part);

} // namespace keyboard_focus
