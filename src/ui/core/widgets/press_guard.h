#pragma once

#include <chrono>
#include <functional>

class QWidget;

// A control that appears, or comes to act on something else, by itself (a
// timer's signal falling due, the next signal or the next row taking the
// place of one removed) takes no press of the mouse for a moment after: a
// press then was aimed at what stood there before. The moment is the
// double-click interval, so the second press of a double click never acts on
// what the first one brought under the pointer. The keyboard is not held: a
// key acts on the control whose focus ring the person sees.
namespace press_guard {

// Installs the rule for the whole application, once: the second press of a
// double click, and the double click itself, act only on the control the
// first press reached. When what the first click did removed, covered or
// replaced that control, they reach nothing, so a double click on a button
// that removes a row, opens a question or answers one presses no other
// control (nor the dimmed room around a question) that came under the
// pointer in between.
void install();

// `control` has just appeared or changed what it acts on: until the moment
// has passed it takes no press of the mouse, nor the release that follows.
void hold(QWidget *control);

// A steady clock in milliseconds, which the moment is measured on.
using SteadyClock = std::function<std::chrono::milliseconds()>;
// Tests set a clock that moves only when told; an empty one restores the
// system's monotonic clock.
void setClock(SteadyClock clock);

} // namespace press_guard
