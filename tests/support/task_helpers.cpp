/*
 * Runs a nested event loop until a single-shot timer quits it.
 */
#include "support/task_helpers.h"

#include <QCoreApplication>
#include <QTimer>

void spinEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
