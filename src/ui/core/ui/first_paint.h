#pragma once

#include <functional>

class QWidget;

// Calls `action` once, on the turn of the event loop after the first paint of
// any widget in `window`: the whole first frame is on screen by then. The
// action is dropped when the window goes first.
void afterFirstPaint(QWidget *window, std::function<void()> action);

// Calls `action` once, on the turn after a paint in `window` when `condition`
// holds then (it is asked after each frame until it does). The action is
// dropped when the window goes first.
void afterPaintWhere(QWidget *window, std::function<bool()> condition, std::function<void()> action);
