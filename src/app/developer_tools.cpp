#include "app/developer_tools.h"

#include "ui/core/ui/first_paint.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

// Lets layouts, deferred loads and repaints run; with motion off nothing
// animates, so a few idle turns after the first frame are enough.
void afterIdleTurns(QObject *context, int turns, std::function<void()> action)
{
    if (turns == 0) {
        action();
        return;
    }
    QTimer::singleShot(25, context, [context, turns, action = std::move(action)]() mutable {
        afterIdleTurns(context, turns - 1, std::move(action));
    });
}

} // namespace

void developer_tools::screenshotWhenSettled(QWidget *window, const QString &file, std::function<void(int)> quit)
{
    QPointer<QWidget> target(window);
    afterFirstPaint(window, [target, file, quit = std::move(quit)] {
        afterIdleTurns(target, 8, [target, file, quit] {
            const bool saved = target && target->grab().save(file, "PNG");
            if (!saved) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            }
            quit(saved ? 0 : 1);
        });
    });
}

void developer_tools::reportFirstFrame(QWidget *window, std::function<void(int)> quit)
{
    afterFirstPaint(window, [quit = std::move(quit)] {
        std::fputs("first-frame\n", stdout);
        std::fflush(stdout);
        quit(0);
    });
}
