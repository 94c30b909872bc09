// The keyboard walk: Tab and Shift+Tab pressed on the X server through every
// screen and every surface the app opens over them, in both languages, at a
// wide and a narrow window. At every stop the focused control must lie in
// view, show that it has the focus (the screen changes within its bounds or
// just round them, where a ring stands, by more than a caret), and come after
// the stop before it in reading order within its region (the navigation, the
// page, a surface).

#include "walk_support.h"
#include "x11_journey.h"

#include "app/pyrello_app.h"
#include "core/clock.h"
#include "ui/cook/widgets/sticky_pane.h"
#include "ui/core/ui/recipe_media_image.h"
#include "ui/polish/whole_application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

namespace hand = x11_input;
using namespace walk;

// The focus widget's control: the spin box or combo box whose field takes
// the focus for it.
QWidget *walkedControl(QWidget *focused)
{
    QWidget *control = focused;
    while (control->parentWidget() && control->parentWidget()->focusProxy() == control) {
        control = control->parentWidget();
    }
    return control;
}


// The region a stop belongs to: an open surface, the navigation, or the page.
QString regionOfStop(const QWidget *widget)
{
    for (const QWidget *parent = widget; parent; parent = parent->parentWidget()) {
        if (parent->objectName() == QLatin1String("modal-panel")) {
            return QStringLiteral("surface");
        }
        if (parent->objectName().startsWith(QLatin1String("home-navigation-"))) {
            return QStringLiteral("navigation");
        }
    }
    return QStringLiteral("page");
}

// Where a control stands on its page: a pinned part where its placeholder
// holds its place, and as though no scroll area around it were scrolled.
QRect pagePlaceOf(const QWidget *control)
{
    const QWidget *anchor = control;
    QPoint offset;
    for (const QWidget *parent = control; parent; parent = parent->parentWidget()) {
        if (const auto *pane = qobject_cast<const StickyPane *>(parent)) {
            offset = control->mapTo(pane, QPoint(0, 0));
            anchor = pane->placeholder();
            break;
        }
    }
    QPoint at = anchor->mapTo(anchor->window(), QPoint(0, 0)) + offset;
    for (const QWidget *parent = anchor->parentWidget(); parent && !parent->isWindow();
         parent = parent->parentWidget()) {
        const auto *area = qobject_cast<const QScrollArea *>(parent);
        if (area && area->widget() && area->widget()->isAncestorOf(anchor)) {
            at += QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        }
    }
    return {at, control->size()};
}

// Room around a control for a ring or a shadow drawn just outside its edge.
constexpr int lookMargin = 4;

// What the X server shows of a control: the window's pixels over its rect
// and the room around it (`lit`).
struct Look
{
    Place place;
    Place lit;
    QImage pixels;
};

Look lookOf(const QWidget *control)
{
    Look look{placeOf(control), placeOf(control, lookMargin), {}};
    const QWidget *window = control->window();
    const QRect rect = look.lit.rect & window->rect();
    if (!rect.isEmpty()) {
        look.pixels = window->screen()
                          ->grabWindow(window->winId(), rect.x(), rect.y(), rect.width(), rect.height())
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
        // Kept as though the whole rect had been grabbed.
        if (rect != look.lit.rect) {
            QImage whole(look.lit.rect.size(), QImage::Format_RGB32);
            whole.fill(Qt::black);
            QPainter(&whole).drawImage(rect.topLeft() - look.lit.rect.topLeft(), look.pixels);
            look.pixels = whole;
        }
    }
    return look;
}

// The look of `control` once it stops changing: the app had its turn to
// scroll it into view and paint it.
Look settledLook(const QWidget *control)
{
    Look look = lookOf(control);
    for (int turn = 0; turn < 40; ++turn) {
        hand::runUntil([] { return false; }, 10);
        Look again = lookOf(control);
        const bool same = again.pixels == look.pixels && again.place.rect == look.place.rect;
        look = std::move(again);
        if (same) {
            break;
        }
    }
    return look;
}

// The box around the pixels that differ between two looks of one control
// and the room around it, over the part of them that showed both times
// (coordinates of that room); null when no part of them showed both times.
std::optional<QRect> changedBetween(const Look &a, const Look &b)
{
    const QRect local = a.lit.shown.translated(-a.lit.rect.topLeft())
                        & b.lit.shown.translated(-b.lit.rect.topLeft());
    if (local.isEmpty() || a.pixels.size() != b.pixels.size()) {
        return std::nullopt;
    }
    QRect changed;
    for (int y = local.top(); y <= local.bottom(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.pixels.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.pixels.constScanLine(y));
        for (int x = local.left(); x <= local.right(); ++x) {
            if (lineA[x] != lineB[x]) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

// The whole window as the X server shows it, with where every scroll bar in
// it stands (a scrolled view moves everything in it).
struct WindowShot
{
    const QWidget *window = nullptr;
    QImage pixels;
    QList<int> scrolled;
};

// Whether every picture showing in `window` has arrived: one that decodes
// or fades in changes the screen by itself.
bool picturesArrived(const QWidget *window)
{
    const auto pictures = window->findChildren<RecipeMediaImage *>();
    return std::none_of(pictures.begin(), pictures.end(), [](const RecipeMediaImage *picture) {
        return picture->isVisible() && !placeOf(picture).shown.isEmpty()
               && (picture->shown() == RecipeMediaImage::Shown::Loading || picture->isFadingIn());
    });
}

// The window once the pictures showing in it have arrived.
WindowShot shotOf(const QWidget *window)
{
    EXPECT_TRUE(hand::runUntil([&] { return picturesArrived(window); })) << "a picture never arrived";
    WindowShot shot{window, {}, {}};
    shot.pixels = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    for (const QScrollBar *bar : window->findChildren<QScrollBar *>()) {
        shot.scrolled.append(bar->isVisible() ? bar->value() : -1);
    }
    return shot;
}

// The box around the pixels that differ between two shots of one window
// outside `allowed` (window coordinates); null when the shots cannot be
// compared (another window, another size, a view scrolled between them).
std::optional<QRect> changedOutside(const WindowShot &a, const WindowShot &b, const QList<QRect> &allowed)
{
    if (a.window != b.window || a.pixels.size() != b.pixels.size() || a.scrolled != b.scrolled) {
        return std::nullopt;
    }
    QRect changed;
    for (int y = 0; y < a.pixels.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.pixels.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.pixels.constScanLine(y));
        for (int x = 0; x < a.pixels.width(); ++x) {
            if (lineA[x] != lineB[x] && std::none_of(allowed.begin(), allowed.end(), [&](const QRect &rect) {
                    return rect.contains(x, y);
                })) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

QRect litBounds(const QWidget *control)
{
    return placeOf(control, lookMargin).rect;
}

QString describeAt(const QWidget *window, const QRect &box)
{
    const QWidget *at = window->childAt(box.center());
    return QStringLiteral("(%1, %2) %3x%4 over %5")
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(at ? describeStop(at) : QStringLiteral("nothing"));
}

// More than a caret: a ring, a layer or a selection spans the control.
bool showsFocus(const QRect &changed)
{
    return changed.width() > 4 && changed.height() > 4;
}

// Whether `b` stands clearly before `a` in reading order: wholly above it,
// or beside it on its left.
bool readsBefore(const QRect &b, const QRect &a)
{
    constexpr int tolerance = 4;
    if (b.bottom() <= a.top() + tolerance) {
        return true;
    }
    const bool sameRow = b.top() < a.bottom() && b.bottom() > a.top();
    return sameRow && b.right() <= a.left() + tolerance;
}

// A surface the walk opens: how to get there and open it, the widget that
// shows while it is open, and how it closes.
struct Surface
{
    const char *what;
    std::function<void()> open;
    QString shows;
    // Escape when empty.
    std::function<void()> close = {};
};

class KeyboardWalkOnX11 : public WalkJourney
{
protected:
    void SetUp() override
    {
        X11Journey::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The caret stays on: a stop that shows only a caret shows it in every frame.
        _flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        startWalk();
    }

    void TearDown() override
    {
        if (_flashTime > 0) {
            QApplication::setCursorFlashTime(_flashTime);
        }
        X11Journey::TearDown();
    }

    // Picks the shell's destination at `index` (see walk::go()).
    void go(int index) { walk::go(_window, index); }

    // Presses Tab (or Shift+Tab) until the focus comes round to where it
    // started, checking each stop: the control a surface opened on
    // (`fromOpening`), or the first stop reached. `what` names the place.
    void walk(const QString &what, bool backwards, bool fromOpening)
    {
        SCOPED_TRACE(what.toStdString() + (backwards ? " (Shift+Tab)" : " (Tab)"));
        const Qt::KeyboardModifiers modifiers = backwards ? Qt::ShiftModifier : Qt::NoModifier;
        QList<QPointer<QWidget>> stops;
        // How each stop looked with the focus on it.
        QList<Look> looks;
        // Where the walk starts: the control a surface gave the focus to as
        // it opened, or else the first stop the key reaches.
        QWidget *start = QApplication::focusWidget();
        if (start && fromOpening) {
            stops.append(start);
            looks.append(settledLook(walkedControl(start)));
        }
        int inversions = 0;
        QSet<QString> regions;
        // 2. A stop shows its focus: its look changes as the focus leaves it.
        const auto checkLeft = [&](QWidget *left) {
            const Look &had = looks.at(stops.indexOf(left));
            const std::optional<QRect> changed = changedBetween(had, lookOf(walkedControl(left)));
            // Out of view as the focus left it: seen the other way round.
            (changed ? _compared : _notCompared).insert(left);
            EXPECT_TRUE(!changed || showsFocus(*changed))
                << describeStop(walkedControl(left)).toStdString() << " shows no focus"
                << (changed && !changed->isEmpty() ? " but a caret" : "");
        };
        for (int press = 0; press < 400; ++press) {
            QWidget *before = QApplication::focusWidget();
            const QRect beforeBounds = before ? litBounds(walkedControl(before)) : QRect();
            const WindowShot beforeShot = shotOf(before ? before->window() : _window);
            hand::key(Qt::Key_Tab, modifiers);
            hand::runUntil([&] { return QApplication::focusWidget() != before; }, 2000);
            QWidget *now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr) << "the key left the focus on nothing after " << stops.size() << " stops";
            // A surface with one control keeps the focus on it.
            if (stops.size() == 1 && now == stops.first()) {
                break;
            }
            ASSERT_NE(now, before) << "the key did not move the focus from " << describeStop(before).toStdString();
            QWidget *control = walkedControl(now);
            const Look look = settledLook(control);
            if (before && stops.contains(before)) {
                checkLeft(before);
            }
            if (!stops.isEmpty() && now == stops.first()) {
                break;
            }
            ASSERT_FALSE(stops.contains(now)) << describeStop(now).toStdString()
                                              << " came round again before the first stop did, "
                                              << describeStop(stops.first()).toStdString();
            const QString name = describeStop(control);
            regions.insert(regionOfStop(control));
            // 2. What lit up is the control that has the focus: nothing on
            // screen changed outside it and the control the focus left.
            checkLitWithin(beforeShot, control, beforeBounds, name);
            // 1. In view: nothing of it cut off by the parents around it.
            EXPECT_TRUE(look.place.rect.isValid() && look.place.shown == look.place.rect)
                << name.toStdString() << " is out of view: at (" << look.place.rect.x() << ", "
                << look.place.rect.y() << ") " << look.place.rect.width() << "x" << look.place.rect.height()
                << ", shown (" << look.place.shown.x() << ", " << look.place.shown.y() << ") "
                << look.place.shown.width() << "x" << look.place.shown.height();
            // 3. Reading order within a region, where both stand on the page.
            if (before && stops.contains(before) && !backwards) {
                QWidget *previous = walkedControl(before);
                if (regionOfStop(previous) == regionOfStop(control)
                    && readsBefore(pagePlaceOf(control), pagePlaceOf(previous))) {
                    ++inversions;
                    _inverted << describeStop(previous) + QStringLiteral(" -> ") + name;
                }
            }
            stops.append(now);
            looks.append(look);
        }
        ASSERT_FALSE(stops.isEmpty()) << "the key reached no control";
        ASSERT_EQ(QApplication::focusWidget(), stops.first().data()) << "the walk never came round";
        // The one inversion a single region may show is where it wraps round.
        if (!backwards) {
            EXPECT_LE(inversions, regions.size() == 1 ? 1 : 0) << "out of reading order:\n"
                                                               << _inverted.join(u'\n').toStdString();
        }
        _inverted.clear();
    }

    // Fails when the window shows a change outside `control` and the
    // `left` bounds since `before` (the app's clock stands still, so nothing
    // changes on its own).
    static void checkLitWithin(const WindowShot &before, const QWidget *control, const QRect &left,
                               const QString &name)
    {
        const QList<QRect> allowed{litBounds(control), left};
        const std::optional<QRect> changed = changedOutside(before, shotOf(control->window()), allowed);
        EXPECT_TRUE(!changed || changed->isEmpty())
            << "the focus on " << name.toStdString() << " also changed the screen at "
            << describeAt(control->window(), *changed).toStdString();
    }

    // Walks the page or surface shown both ways.
    void walkBothWays(const QString &what, bool fromOpening = false)
    {
        _compared.clear();
        _notCompared.clear();
        walk(what, false, fromOpening);
        if (HasFatalFailure()) {
            return;
        }
        walk(what, true, fromOpening);
        for (QWidget *stop : std::as_const(_notCompared)) {
            EXPECT_TRUE(_compared.contains(stop)) << describeStop(stop).toStdString() << " in " << what.toStdString()
                                                  << " was never seen as the focus left it";
        }
    }

    // Clicks the control named `key` and waits for `opens` to show.
    void open(const QString &key, const QString &opens, bool prefix = false)
    {
        clickToOpen(key, opens, prefix);
        hand::settle();
    }

    // Closes the topmost surface with Escape and waits until `surface` is gone.
    void dismiss(const QString &surface)
    {
        hand::key(Qt::Key_Escape);
        EXPECT_TRUE(hand::runUntil([&] { return !hand::visible(surface); })) << surface.toStdString() << " stayed open";
        hand::settle();
    }

    // Opens each surface, walks it both ways and closes it.
    void walkSurfaces(const std::vector<Surface> &surfaces)
    {
        for (const Surface &surface : surfaces) {
            SCOPED_TRACE(surface.what);
            surface.open();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(hand::waitVisible(surface.shows), nullptr) << "it never opened";
            // It opens with the focus on one of its controls, whose look
            // shows it before the first key (checked as the focus leaves it).
            QWidget *shown = hand::visible(surface.shows);
            QWidget *focused = QApplication::focusWidget();
            ASSERT_TRUE(focused && (focused->focusPolicy() & Qt::TabFocus)
                        && (focused == shown || shown->isAncestorOf(focused) || shown == focused->window()))
                << "it opened with the focus on " << (focused ? describeStop(focused).toStdString() : "nothing");
            walkBothWays(QString::fromLatin1(surface.what), true);
            ASSERT_FALSE(HasFatalFailure());
            if (surface.close) {
                surface.close();
                EXPECT_TRUE(hand::runUntil([&] { return !hand::visible(surface.shows); })) << "it stayed open";
                hand::settle();
            } else {
                dismiss(surface.shows);
            }
        }
    }

    int _flashTime = 0;
    QStringList _inverted;
    QSet<QWidget *> _compared;
    QSet<QWidget *> _notCompared;
};

enum Destination { Discover, Planner, Cook, Collection, Settings };

TEST_P(KeyboardWalkOnX11, EveryScreen)
{
    const std::vector<std::pair<const char *, std::function<void()>>> screens{
        {"discover", [&] { go(Discover); }},
        {"a recipe page", [&] { hand::click(QStringLiteral("recipe-open-"), true); }},
        {"the planner", [&] { go(Planner); }},
        {"the shopping list", [&] { hand::click(QStringLiteral("planner-open-shopping-list")); }},
        {"a cook log entry",
         [&] {
             go(Planner);
             hand::click(QStringLiteral("cook-log-card-"), true);
         }},
        {"a grill event timeline",
         [&] {
             go(Planner);
             hand::click(QStringLiteral("grill-event-open-"), true);
         }},
        {"a cook under way", [&] { go(Cook); }},
        {"the collection", [&] { go(Collection); }},
        {"the settings", [&] { go(Settings); }},
    };
    for (const auto &[what, getThere] : screens) {
        getThere();
        ASSERT_FALSE(HasFatalFailure()) << what;
        hand::settle();
        walkBothWays(QString::fromLatin1(what));
        ASSERT_FALSE(HasFatalFailure()) << what;
    }
}

TEST_P(KeyboardWalkOnX11, EverySurfaceOverTheRecipeAndTheCook)
{
    const auto recipePage = [&] {
        go(Discover);
        hand::click(QStringLiteral("recipe-open-"), true);
        hand::settle();
    };
    const std::vector<Surface> surfaces{
        {"the date picker",
         [&] {
             recipePage();
             open(QStringLiteral("recipe-detail-plan-timing"), QStringLiteral("timing-plan-sheet"));
             open(QStringLiteral("timing-plan-date"), QStringLiteral("planner-date-picker"));
         },
         QStringLiteral("planner-date-picker")},
        {"the time picker", [&] { open(QStringLiteral("timing-plan-time"), QStringLiteral("planner-time-picker")); },
         QStringLiteral("planner-time-picker")},
        {"the timing plan sheet", [] {}, QStringLiteral("timing-plan-sheet")},
        {"the folder picker",
         [&] { open(QStringLiteral("recipe-detail-save-to-folder"), QStringLiteral("recipe-collection-picker")); },
         QStringLiteral("recipe-collection-picker")},
        {"the question whether to replace the cook under way",
         [&] { open(QStringLiteral("recipe-detail-start-cook"), QStringLiteral("recipe-detail-replace-dialog")); },
         QStringLiteral("recipe-detail-replace-dialog")},
        {"the timer dialog",
         [&] {
             go(Cook);
             open(QStringLiteral("cook-add-timer"), QStringLiteral("cook-timer-dialog"));
         },
         QStringLiteral("cook-timer-dialog")},
        {"the temperature entry",
         [&] { open(QStringLiteral("cook-probe-manual-add"), QStringLiteral("cook-probe-manual-dialog")); },
         QStringLiteral("cook-probe-manual-dialog")},
        {"the question whether to discard the cook",
         [&] { open(QStringLiteral("cook-discard"), QStringLiteral("cook-discard-dialog")); },
         QStringLiteral("cook-discard-dialog"),
         [] { hand::click(QStringLiteral("cook-discard-confirm")); }},
        {"the cook checklist",
         [&] {
             recipePage();
             open(QStringLiteral("recipe-detail-start-cook"), QStringLiteral("cook-preflight-sheet"));
         },
         QStringLiteral("cook-preflight-sheet")},
    };
    walkSurfaces(surfaces);
}

TEST_P(KeyboardWalkOnX11, EverySurfaceOverThePlannerAndTheCollection)
{
    const auto planner = [&] { go(Planner); };
    const std::vector<Surface> surfaces{
        {"the grill event editor",
         [&] {
             planner();
             open(QStringLiteral("grill-event-edit-"), QStringLiteral("grill-event-editor"), true);
         },
         QStringLiteral("grill-event-editor")},
        {"the question whether to delete a serving plan",
         [&] { open(QStringLiteral("timing-plan-delete-"), QStringLiteral("timing-plan-delete-dialog"), true); },
         QStringLiteral("timing-plan-delete-dialog")},
        {"the question whether to delete the grill event",
         [&] { open(QStringLiteral("grill-event-delete-"), QStringLiteral("grill-event-delete-dialog"), true); },
         QStringLiteral("grill-event-delete-dialog")},
        {"the schedule shift",
         [&] {
             hand::click(QStringLiteral("grill-event-open-"), true);
             hand::settle();
             open(QStringLiteral("grill-event-shift-schedule"), QStringLiteral("grill-event-shift-dialog"));
         },
         QStringLiteral("grill-event-shift-dialog")},
        {"the cook log's notes and rating",
         [&] {
             planner();
             hand::click(QStringLiteral("cook-log-card-"), true);
             hand::settle();
             open(QStringLiteral("cook-log-edit-reflection"), QStringLiteral("cook-log-reflection-editor"));
         },
         QStringLiteral("cook-log-reflection-editor")},
        {"the photo source sheet",
         [&] { open(QStringLiteral("cook-log-add-photo"), QStringLiteral("cook-log-source-file")); },
         QStringLiteral("cook-log-source-file")},
        {"the question whether to delete the cook log entry",
         [&] { open(QStringLiteral("cook-log-delete"), QStringLiteral("cook-log-confirm-delete-dialog")); },
         QStringLiteral("cook-log-confirm-delete-dialog")},
        {"the manual shopping item",
         [&] {
             planner();
             hand::click(QStringLiteral("planner-open-shopping-list"));
             hand::settle();
             open(QStringLiteral("shopping-add-manual"), QStringLiteral("shopping-manual-dialog"));
         },
         QStringLiteral("shopping-manual-dialog")},
        {"the question whether to clear the shopping list",
         [&] { open(QStringLiteral("shopping-clear-all"), QStringLiteral("shopping-clear-dialog")); },
         QStringLiteral("shopping-clear-dialog")},
        {"the new folder dialog",
         [&] {
             go(Collection);
             open(QStringLiteral("collection-new-folder"), QStringLiteral("create-recipe-collection-dialog"));
         },
         QStringLiteral("create-recipe-collection-dialog")},
    };
    walkSurfaces(surfaces);
}

INSTANTIATE_TEST_SUITE_P(Settings, KeyboardWalkOnX11, ::testing::ValuesIn(walkSettings()), settingName);

} // namespace
