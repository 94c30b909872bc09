#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

// The hands of a person at an X server: input that goes through the server
// (its XTest extension), aimed at the widgets the windows show, as a pointer
// and a keyboard would reach them. Between steps the event loop runs as the
// application's own does (a real exec(), so deferred deletes and queued
// coroutine resumptions come in the order a person's run meets them).
//
// The process shows its windows on that server (the xcb platform); widgets
// are found by objectName among the visible ones, and what happened is read
// from what they show afterwards, never set on them.
namespace x11_input {

// Whether this process shows its windows on an X server that takes XTest
// input; `why` says what is missing when it does not.
bool available(QString *why = nullptr);

// Runs the event loop until `condition` holds or `ms` pass; the condition's
// last answer.
bool runUntil(const std::function<bool()> &condition, int ms = 20'000);

// What keeps the windows from being quiet now (a running animation, a
// single-shot timer about to fire; in `window`, by default the active one,
// a progress circle or a picture being decoded), or nothing.
QString busyWith(const QWidget *window = nullptr);
// Runs the event loop until the windows are quiet: the loop goes idle (no
// posted layout, paint, deferred call or deletion waits and no timer is due)
// several turns in a row with nothing of busyWith(`window`) and no such
// event handled in between. Fails the test naming what kept them busy when
// they are not quiet within `ms`. Every press and key of this hand waits for
// it first, as a person lets a page come to rest before aiming at it.
bool settle(int ms = 20'000, const QWidget *window = nullptr);

// The visible widget named `key` (or whose name starts with it when
// `prefix`), in any window, or null.
QWidget *visible(const QString &key, bool prefix = false);
// Waits for it while the event loop runs; fails the test when it never shows.
QWidget *waitVisible(const QString &key, bool prefix = false);
template<typename T>
T *waitVisible(const QString &key, bool prefix = false)
{
    T *found = nullptr;
    runUntil([&] { return (found = qobject_cast<T *>(visible(key, prefix))) != nullptr; });
    return found;
}

// Whether the pointer at `target`'s centre would land on it (or on a widget
// inside it), not on something drawn over it.
bool reachable(const QWidget *target);

// Clicks `target` in its middle (or at `local`) as a person does: scrolled
// into view with the mouse wheel over its page's scroll bar, the windows
// let come quiet, aimed at once, the pointer moved there and the button
// pressed, held until the windows are quiet again, and released. Fails the
// step, naming it, when the control is out of reach when aimed at (covered,
// out of view, hidden), or when it moves, goes or comes under something
// between the aim and the press, or moves while the button is down on it;
// nothing is pressed then.
void click(QWidget *target, Qt::MouseButton button = Qt::LeftButton);
void clickAt(QWidget *target, const QPoint &local);
// Waits for the visible, enabled widget named `key` once the windows are
// quiet, and clicks it.
void click(const QString &key, bool prefix = false);
// Clicks `target` twice in its middle, aimed as click() aims, the second
// click a moment after the first on the X server's clock (well within the
// double-click time, as a person's, however slow the machine), reaching
// whatever is under the pointer when the application comes to it.
void doubleClick(QWidget *target);
// Rests the pointer on `target`'s middle, aimed as click() aims, without
// pressing anything.
void hover(QWidget *target);
// Presses the left button on `target` at `local` (a place in view) and holds
// it there until release() lets it go wherever the pointer is then.
void press(QWidget *target, const QPoint &local);
void release();
// Turns the mouse wheel over `target`'s middle, `notches` towards the user
// (down) when positive, away when negative.
void wheel(QWidget *target, int notches);

// Presses and releases `key` with `modifiers` held, on the window that has
// the keyboard, once the windows are quiet. A key (but Tab) for a disabled
// control fails the step at once, naming it, and is not sent: a journey that
// means to wait until it shows enabled waits for that itself.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text` key by key (the characters of the server's keyboard map),
// once the windows are quiet; a disabled control takes none, as with key().
void type(const QString &text);
// Clicks the field named `key`, selects what it holds and types `text` over it.
void typeInto(const QString &key, const QString &text);

// The global position where the pointer is now, as the server tells it.
QPoint pointer();

} // namespace x11_input
