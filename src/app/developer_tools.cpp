#include "app/developer_tools.h"

#include "ui/core/ui/first_paint.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/core/widgets/recipe_card_grid.h"
#include "ui/core/widgets/recipe_summary_card.h"

#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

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

// Runs `action` a few turns after the picture cache has no decode running.
void afterPicturesDecoded(QObject *context, std::function<void()> action)
{
    PictureCache &cache = PictureCache::shared();
    if (!cache.isBusy()) {
        afterIdleTurns(context, 2, std::move(action));
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&cache, &PictureCache::idle, context, [context, connection, action] {
        QObject::disconnect(*connection);
        afterPicturesDecoded(context, action);
    });
}

// A picture has painted whole (not the space kept for it, not fading in).
bool pictureShown(const RecipeMediaImage *image)
{
    const RecipeMediaImage::Shown shown = image->shown();
    return (shown == RecipeMediaImage::Shown::Asset || shown == RecipeMediaImage::Shown::Remote
            || shown == RecipeMediaImage::Shown::Fallback)
           && !image->isFadingIn();
}

// The library's page has settled: the first row of its cards, its hero and
// the category chips in sight have painted their pictures.
bool libraryPageShown(const QWidget *window)
{
    auto *grid = window->findChild<RecipeCardGrid *>();
    if (!grid || !grid->isVisible() || grid->shownCount() == 0) {
        return false;
    }
    const int firstRow = std::min(grid->columnCount(), grid->shownCount());
    for (int i = 0; i < firstRow; ++i) {
        // A card below the view (under a notice about the saved data) is not waited for.
        const auto *image = grid->cardAt(i)->image();
        if (!image->visibleRegion().isEmpty() && !pictureShown(image)) {
            return false;
        }
    }
    const auto *hero = window->findChild<QWidget *>(QStringLiteral("library-hero"));
    const auto *heroImage = hero ? hero->findChild<RecipeMediaImage *>() : nullptr;
    if (!heroImage || !pictureShown(heroImage)) {
        return false;
    }
    const auto *chips = window->findChild<QScrollArea *>(QStringLiteral("library-category-chips"));
    if (!chips || !chips->widget()) {
        return false;
    }
    const QRect inSight = chips->viewport()->rect();
    for (const RecipeMediaImage *avatar : chips->widget()->findChildren<RecipeMediaImage *>()) {
        const QRect placed(avatar->mapTo(chips->viewport(), QPoint()), avatar->size());
        if (placed.intersects(inSight) && !pictureShown(avatar)) {
            return false;
        }
    }
    return true;
}

void printLine(const char *line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

} // namespace

void developer_tools::screenshotWhenSettled(QWidget *window, const QString &file, std::function<void(int)> quit)
{
    QPointer<QWidget> target(window);
    afterFirstPaint(window, [target, file, quit = std::move(quit)] {
        afterIdleTurns(target, 8, [target, file, quit] {
            // The pictures on screen have decoded and painted, whatever order they came in.
            afterPicturesDecoded(target, [target, file, quit] {
                const bool saved = target && target->grab().save(file, "PNG");
                if (!saved) {
                    std::fprintf(stderr, "could not write %s\n", qPrintable(file));
                }
                quit(saved ? 0 : 1);
            });
        });
    });
}

void developer_tools::reportFirstFrame(QWidget *window, std::function<void(int)> quit)
{
    afterFirstPaint(window, [quit = std::move(quit)] {
        printLine("first-frame\n");
        quit(0);
    });
}

void developer_tools::reportContent(QWidget *window, bool keepOpen, std::function<void(int)> quit)
{
    afterPaintWhere(window, [window] { return libraryPageShown(window); }, [keepOpen, quit] {
        printLine("content\n");
        if (!keepOpen) {
            quit(0);
        }
    });
    // Installed last, so asked first: "first-frame" comes first when one frame has both.
    afterFirstPaint(window, [] { printLine("first-frame\n"); });
}
