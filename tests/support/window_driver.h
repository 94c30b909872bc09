#pragma once

#include <QApplication>
#include <QDate>
#include <QString>
#include <QTime>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Drives whole windows as a person would: finds the widgets they see by
// name, in the main window or in a window of its own, clicks and types on
// them, and reads what they show.
namespace window_driver {

// Runs the event loop until `condition` holds or `ms` pass; the condition's last answer.
bool settleUntil(const std::function<bool()> &condition, int ms = 20'000);

// The visible widget named `key` (or whose name starts with it when
// `prefix`) in any window, or null.
template<typename T = QWidget>
T *shown(const QString &key, bool prefix = false)
{
    QList<T *> candidates;
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        if (auto *self = qobject_cast<T *>(topLevel)) {
            candidates.append(self);
        }
        candidates.append(topLevel->findChildren<T *>());
    }
    for (T *candidate : candidates) {
        const QString name = candidate->objectName();
        if ((prefix ? name.startsWith(key) : name == key) && candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

// Waits for that widget; fails the test when it never shows.
template<typename T = QWidget>
T *waitFor(const QString &key, bool prefix = false)
{
    T *found = nullptr;
    settleUntil([&] { return (found = shown<T>(key, prefix)) != nullptr; });
    EXPECT_NE(found, nullptr) << key.toStdString();
    return found;
}

// Clicks the widget named `key` with the mouse once it shows and is enabled,
// scrolled into view first, since the click lands on whatever the window
// shows at that point.
void click(const QString &key, bool prefix = false);
void click(QWidget *target);
// Types `text` into the line edit named `key`.
void type(const QString &key, const QString &text);

// Sets the serving day and time of the open timing plan sheet through its
// date and time pickers.
void chooseServing(const QDate &day, const QTime &time);

// What the screens `window` shows are still at work on (a progress circle
// shows, a picture is being decoded), or nothing.
QString screenWork(const QWidget *window);
// Whether there is such work.
bool screensBusy(const QWidget *window);

// The text of the message bar showing now, wherever its screen put it.
QString message();
// The texts of the visible labels inside `widget`, one a line.
QString labelsOf(const QWidget *widget);

} // namespace window_driver
