#pragma once

#include "support/utf8.h"
#include "support/window_driver.h"

#include <QApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

// Input played the way a display delivers it, for the dialog tests.
namespace input_in_loop {

using window_driver::shown;

// One step of input: what it waits for and what it does.
struct InputStep
{
    const char *what;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Plays `steps` the way a display delivers input: from inside a running event
// loop, each once the one before has run and its own condition holds. What a
// step posts (a closed dialog's deferred deletion, a coroutine's queued
// resumption) is then delivered by that loop in the order it was posted,
// which a test driving from outside a loop never sees. Ends when every step
// ran and `done` holds, or at a generous bound; the name of the step it
// stopped at, or "done" when `done` never held, or empty on success.
inline QString playInsideLoop(const std::vector<InputStep> &steps, const std::function<bool()> &done)
{
    QEventLoop loop;
    std::size_t next = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (next < steps.size()) {
            if (steps[next].ready()) {
                steps[next++].act(); // may post, never runs a loop of its own
            }
        } else if (done()) {
            loop.quit();
        }
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(30'000);
    tick.start();
    loop.exec();
    if (next < steps.size()) {
        return QString::fromUtf8(steps[next].what);
    }
    return done() ? QString() : QStringLiteral("done");
}

// Waits for the visible widget `key`.
inline std::function<bool()> showing(const QString &key)
{
    return [key] { return shown(key) != nullptr; };
}

// Waits for the visible widget `key` to hold the keyboard focus.
inline std::function<bool()> focusedOn(const QString &key)
{
    return [key] {
        QWidget *widget = shown(key);
        return widget && (widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()));
    };
}

inline std::function<bool()> always()
{
    return [] { return true; };
}

inline std::function<void()> clickOn(const QString &key)
{
    return [key] {
        QWidget *target = shown(key);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    };
}

// Keys go where the keyboard focus is, as a display sends them.
inline std::function<void()> pressKey(Qt::Key key)
{
    return [key] { QTest::keyClick(QApplication::focusWidget(), key); };
}

inline std::function<void()> typeText(const QString &text)
{
    return [text] { QTest::keyClicks(QApplication::focusWidget(), text); };
}

} // namespace input_in_loop
