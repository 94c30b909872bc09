#pragma once

#include <functional>

class QWidget;

// Calls `action` once, on the turn of the event loop after the first paint of
// any widget in `window`: the whole first frame is on screen by then. The
// action is dropped when the window goes first.
void afterFirstPaint(QWidget *window, std::function<void()> action);
