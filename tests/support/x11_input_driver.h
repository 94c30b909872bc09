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

// Clicks `target` in its middle (or at `local`): scrolled into view with the
// mouse wheel over its page's scroll bar first, the pointer moved there and
// the button pressed and released. Fails the test when it cannot be reached.
void click(QWidget *target, Qt::MouseButton button = Qt::LeftButton);
void clickAt(QWidget *target, const QPoint &local);
// Waits for the visible, enabled widget named `key` and clicks it.
void click(const QString &key, bool prefix = false);
// Presses the left button on `target` at `local` (a place in view) and holds
// it there until release() lets it go wherever the pointer is then.
void press(QWidget *target, const QPoint &local);
void release();
// Turns the mouse wheel over `target`'s middle, `notches` towards the user
// (down) when positive, away when negative.
void wheel(QWidget *target, int notches);

// Presses and releases `key` with `modifiers` held, on the window that has
// the keyboard.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text` key by key (the characters of the server's keyboard map).
void type(const QString &text);
// Clicks the field named `key`, selects what it holds and types `text` over it.
void typeInto(const QString &key, const QString &text);

// The global position where the pointer is now, as the server tells it.
QPoint pointer();

} // namespace x11_input
