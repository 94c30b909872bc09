#pragma once

class QWidget;

// The mouse wheel belongs to the page. A wheel turned over a closed combo box
// leaves its value alone and goes on to what holds it, so the page under the
// pointer scrolls, whether or not the box has the keyboard focus (its open
// list scrolls as usual). A spin box, date or time edit or slider takes the
// wheel only while the person is editing it from the keyboard: it has the
// focus and a key was pressed in it since it got it. Otherwise the turn
// leaves its value alone (and does not give it the focus) and scrolls the page.
//
// Installed once on the application (further calls do nothing); it holds for
// every window and every screen built afterwards as well as before.
void installWheelPolicy();

// True for the controls whose value a wheel turn changes.
bool isWheelValueControl(const QWidget *widget);
