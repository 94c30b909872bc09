#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

// One notch of the mouse wheel with the pointer at `global`, delivered as the
// window system delivers it: to the window under the pointer, which hands it
// to the widget there, and on up that widget's parents until one takes it.
// `angleDelta` is (0, -120) for one notch down, (-120, 0) for one to the right.
inline void turnWheel(QWidget *inWindow, QPoint global, QPoint angleDelta,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *window = inWindow->window()->windowHandle();
    if (!window) {
        return;
    }
    QWheelEvent wheel(window->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), angleDelta, Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // Handed to notify() directly, as the window system's events are:
    // sendEvent() would mark it as sent by the program, and such a turn
    // never goes on to the parents.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QCoreApplication::instance()->notify(window, &wheel);
}

// The same over the middle of `widget`.
inline void turnWheelOver(QWidget *widget, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    turnWheel(widget, widget->mapToGlobal(widget->rect().center()), angleDelta, modifiers);
}
