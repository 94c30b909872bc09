/*
 * Measures how much of a control shows in its window, moves between the navigation destinations by
 * clicking, and starts the application in a walk's language and width. A walk calls startWalk()
 * first, because that fills the _window and _clock the rest of the walk relies on. While go()
 * clicks its way back it records every router location along with the call stack that caused it,
 * and the trail is printed only if a click on a back button adds a failure.
 */
#include "walk_support.h"

#include "app/pyrello_app.h"
#include "core/clock.h"
#include "routing/router.h"
#include "ui/core/widgets/navigation_destinations.h"
#include "ui/polish/whole_application.h"

#include "support/x11_input_driver.h"

#include <QMainWindow>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include <execinfo.h>

namespace walk {

// The margin grows the rect before it is clipped. A 100x50 control at (10, 700) with margin 4
// gives a rect of 108x58 at (6, 696); in a window 720 high, only the top 24 rows of it are left in
// shown.
Place placeOf(const QWidget *control, int margin)
{
    const QWidget *window = control->window();
    Place place;
    place.rect = QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-margin, -margin, margin, margin);
    place.shown = place.rect & window->rect();
    // Each ancestor can clip the control, as a scroll area's viewport does, so shown is cut by
    // every one below the window. It ends up empty when the control is scrolled fully out of one
    // of them.
    for (const QWidget *parent = control->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
        place.shown &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    }
    return place;
}

namespace {

// Where the app went, and the calls that took it there: the frames are kept
// as they come and named only when a failure tells them.
struct Move
{
    QString location;
    QList<void *> frames;
};

Move moveMadeTo(const QString &location)
{
    // backtrace() fills at most the 48 slots made here and returns how many it used; the resize
    // then drops the unused ones.
    Move move{location, QList<void *>(48)};
    move.frames.resize(backtrace(move.frames.data(), static_cast<int>(move.frames.size())));
    return move;
}

// The moves, a frame a line (the binary exports its names).
std::string describeMoves(const QList<Move> &moves)
{
    QStringList told;
    for (const Move &move : moves) {
        QString text = move.location;
        char **names = backtrace_symbols(move.frames.data(), static_cast<int>(move.frames.size()));
        // Frame 0 is the place that called backtrace() itself, so the telling starts at 1. When
        // names is null, only the location is told.
        for (qsizetype i = 1; names && i < move.frames.size(); ++i) {
            text += QStringLiteral("\n    ") + QString::fromLocal8Bit(names[i]);
        }
        // backtrace_symbols() allocates the array and its strings as one block, so this single
        // free releases them all.
        free(names);
        told << text;
    }
    return told.join(QStringLiteral(" -> ")).toStdString();
}

bool navigationShown(const QWidget *window)
{
    const auto all = window->findChildren<NavigationDestinations *>();
    return std::any_of(all.begin(), all.end(), [](const QWidget *widget) { return widget->isVisible(); });
}

} // namespace

void go(QWidget *window, int index)
{
    // Where the app went meanwhile, and from which calls, told when a back
    // button fails to take its click: a page that goes from under the pointer
    // says why it went.
    QList<Move> trail;
    // Declared after trail and so destroyed before it: the connection ends before the list its
    // lambda writes to, on the early returns of the assertions too.
    QObject listener;
    auto *main = qobject_cast<QMainWindow *>(window);
    if (Router *router = main ? Router::of(main->centralWidget()) : nullptr) {
        trail << Move{router->location(), {}};
        QObject::connect(router, &Router::locationChanged, &listener,
                         [&trail](const QString &location) { trail << moveMadeTo(location); });
    }
    // Goes back through at most three pages. If the navigation still doesn't show after that, the
    // wait further down fails.
    for (int page = 0; page < 3 && !navigationShown(window); ++page) {
        QWidget *back = nullptr;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (widget->isVisible() && widget->objectName().endsWith(QLatin1String("-back"))) {
                back = widget;
            }
        }
        ASSERT_NE(back, nullptr) << "no way back to the navigation";
        // HasFailure() covers the whole test so far, so the state before the click is kept to tell
        // a new failure from an old one.
        const bool failedBefore = ::testing::Test::HasFailure();
        x11_input::click(back);
        if (!failedBefore && ::testing::Test::HasFailure()) {
            ADD_FAILURE() << "the app's locations meanwhile: " << describeMoves(trail);
        }
        x11_input::settle();
    }
    NavigationDestinations *navigation = nullptr;
    ASSERT_TRUE(x11_input::runUntil([&] {
        for (auto *candidate : window->findChildren<NavigationDestinations *>()) {
            navigation = candidate->isVisible() ? candidate : navigation;
        }
        return navigation && navigation->item(index);
    }));
    x11_input::click(navigation->item(index));
    x11_input::settle();
}

QString describeStop(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName()
           + QStringLiteral(" '") + widget->accessibleName() + QLatin1Char('\'');
}

void PrintTo(const WalkSetting &setting, std::ostream *out)
{
    *out << setting.language << " at " << setting.width;
}

std::string settingName(const ::testing::TestParamInfo<WalkSetting> &info)
{
    // Gives names such as "en_1280"; googletest accepts only letters, digits and underscores here,
    // so the wording of PrintTo() would not do.
    return std::string(info.param.language) + "_" + std::to_string(info.param.width);
}

#if defined(__SANITIZE_ADDRESS__)
#define PYRELLO_WALK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PYRELLO_WALK_SANITIZED 1
#endif
#endif

void WalkJourney::startWalk()
{
    // The clock is put in place before the start, so that the application finds it standing still
    // from the beginning.
    _clock = std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc());
    useAppClock(_clock);
    LaunchOptions options;
    options.language.emplace(QString::fromLatin1(GetParam().language));
    startOnScreen(options);
    ASSERT_FALSE(HasFatalFailure());
    _window = root().app()->window();
    _window->resize(GetParam().width, 860);
    ASSERT_TRUE(keepSomeOfEverything(root()).has_value());
    // The X server answers a resize later, so the walk begins only once the window reports the new
    // width.
    ASSERT_TRUE(x11_input::runUntil([&] { return _window->width() == GetParam().width; }));
}

std::vector<WalkSetting> walkSettings()
{
#if defined(PYRELLO_WALK_SANITIZED)
    return {{"en", 700}};
#else
    return {{"en", 1280}, {"en", 700}, {"hu", 1280}, {"hu", 700}};
#endif
}

} // namespace walk
