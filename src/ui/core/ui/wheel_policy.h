#pragma once

class QWidget;

// The mouse wheel belongs to the page until a value control has the keyboard
// focus. A wheel turned over a combo box, spin box, date or time edit or
// slider that has no focus leaves its value alone (and does not give it the
// focus) and goes on to what holds the control, so the page under the pointer
// scrolls; a control with the focus takes the wheel as usual.
//
// Installed once on the application (further calls do nothing); it holds for
// every window and every screen built afterwards as well as before.
void installWheelPolicy();

// True for the controls whose value a wheel turn changes.
bool isWheelValueControl(const QWidget *widget);
