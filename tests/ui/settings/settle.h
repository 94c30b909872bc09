#pragma once

#include <QCoreApplication>
#include <QEvent>

// Delivers the posted events a few rounds deep (a view model's change, then
// what the screen posts in answer).
inline void settle()
{
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::processEvents();
    }
}

// settle(), deleting on the way the objects whose deleteLater() was called
// (a closed dialog).
inline void settleWithDeletes()
{
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
