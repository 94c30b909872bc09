/*
 * Drives the cook screen inside the application's router with simulated clicks, keys and wheel
 * turns, and checks what shows, where it stands and what has the focus. A test puts a cook into
 * the store, calls openCook() so that the screen reads it, and settles after an action because the
 * view model works asynchronously. Tests about scrolling go through seen(), which works out how
 * much of a control is left uncovered in the page's view. Tests about running timers move the
 * clock by hand and call tick() themselves.
 */
#include "ui/cook_view_models/cook_session_test_support.h"

#include "routing/route_paths.h"
#include "support/ui_test_setup.h"
#include "ui/cook/cook_screen.h"
#include "ui/core/shell/app_router.h"
#include "ui/core/ui/picture_cache.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/state_message.h"
#include "ui/core/widgets/tabular_label.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace {

// A picture of one flat colour gives 1 and an empty one gives 0, so a result above 1 means that
// something is drawn on the plain surface.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return int(colours.size());
}

// The cook screen at "/cook" in the application's router, over the real
// stores of the view-model tests.
class CookScreenTest : public CookSessionViewModelTest
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        CookSessionViewModelTest::SetUp();
        // The factory captures the fixture and reads its stores only when the router builds the
        // screen, so they must exist by the first visit and outlive the screen.
        screens.set(routes::cook, [this](const RouteMatch &, QWidget *parent) {
            CookSessionDependencies deps{sessionStore, catalog, timers, notifications, notifications, probes, history,
                                         clock};
            // The locale is fixed to English, which the expected labels rely on. Texts that belong
            // to the recipe, such as "Lépés 2", do not follow it.
            return new CookScreen(std::move(deps), AppLocale(QStringLiteral("en")), parent);
        });
    }

    void TearDown() override
    {
        router.reset();
        // Widgets given to deleteLater() go only when this event is delivered. It is sent here so
        // that they are gone before the base fixture takes down what they use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CookSessionViewModelTest::TearDown();
    }

    // Opens "/cook" and waits until the view model has read the cook.
    CookScreen *openCook()
    {
        // The first call makes the router with "/cook" as its start. Later calls keep the window
        // and its screen and only leave the tab and come back.
        if (!router) {
            router = createAppRouter(screens, routes::cook);
            router->rootWidget()->resize(1000, 800);
            router->rootWidget()->show();
        } else {
            router->go(routes::discover); // arriving again reads the cook again
            router->go(routes::cook);
        }
        CookScreen *screen = router->rootWidget()->findChild<CookScreen *>();
        // An ASSERT cannot be used in a function that returns a value, so a missing screen is
        // recorded as a failure and the null goes on to the caller.
        EXPECT_TRUE(screen);
        if (screen) {
            settleScreen(screen);
        }
        return screen;
    }

    // Waits up to five seconds for loading to end, in success or failure, and for the model to be
    // idle. It returns quickly when nothing has begun yet, so a test that needs a certain outcome
    // waits for that outcome itself with qWaitFor.
    static void settleScreen(CookScreen *screen)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [screen] {
                return screen->viewModel()->loadState() != LoadState::Loading && !screen->viewModel()->isBusy();
            },
            5000));
        settle();
    }

    // Searches the whole tree below the screen by object name. A widget of that name but of
    // another type than T also gives null.
    template<typename T = QWidget>
    static T *child(QWidget *screen, const QString &key)
    {
        return screen->findChild<T *>(key);
    }

    // A missing widget counts as not shown, so a false result covers both "hidden" and "never
    // built". Scrolling plays no part: a control that is scrolled out of the view is still shown
    // here, and fullySeen() is the stricter question.
    static bool shown(QWidget *screen, const QString &key)
    {
        QWidget *widget = child(screen, key);
        return widget && widget->isVisibleTo(screen);
    }

    // A disabled button would swallow the click silently, so that is checked first. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    static void click(QWidget *screen, const QString &key)
    {
        auto *button = child<QPushButton>(screen, key);
        ASSERT_TRUE(button) << key.toStdString();
        ASSERT_TRUE(button->isEnabled()) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Answers the open confirmation named `dialog` with its button `answer`.
    static void answer(const QString &dialog, const QString &answer)
    {
        ModalOverlay *overlay = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Looks through the widgets of the whole application, so the search does not
                // depend on the dialog's parent. The visibility check passes over a hidden dialog
                // of the same name.
                for (QWidget *widget : QApplication::allWidgets()) {
                    if (widget->objectName() == dialog && widget->isVisible()) {
                        overlay = qobject_cast<ModalOverlay *>(widget);
                    }
                }
                return overlay != nullptr;
            },
            5000));
        auto *button = overlay->findChild<QPushButton *>(answer);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The part of `key` the person sees in the page's view, not covered by
    // anything laid over the view.
    static QRect seen(CookScreen *screen, const QString &key)
    {
        QWidget *widget = child(screen, key);
        auto *scroll = child<QScrollArea>(screen, QStringLiteral("cook-active-scroll"));
        if (!widget || !scroll || !widget->isVisible()) {
            return {};
        }
        // In the area's coordinates: the parts laid over the view are the
        // area's children beside it.
        const QRect rect(widget->mapTo(scroll, QPoint(0, 0)), widget->size());
        // A part held at an edge stands beside the view, in the room the
        // view gives it.
        const bool held = !scroll->viewport()->isAncestorOf(widget);
        QRect shown = rect.intersected(held ? scroll->rect() : scroll->viewport()->geometry());
        // A widget of the page behind one that lies over the view is hidden.
        for (QWidget *over : scroll->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Only visible siblings of the viewport that overlap the part count as covers, and
            // only for widgets of the page. An overlay that contains the widget is passed over, as
            // it does not hide its own content.
            if (over != scroll->viewport() && over->isVisible() && !over->isAncestorOf(widget)
                && over->geometry().intersects(shown) && scroll->widget()->isAncestorOf(widget)) {
                const QRect covered = over->geometry();
                // Takes the cover away over the full width, from the top or from the bottom. For a
                // part on rows 0 to 99, a cover on rows 0 to 29 leaves top 30 and height 99 - 29 =
                // 70, and a cover that begins at row 80 leaves height 80. Whatever lies below a
                // cover of the second kind counts as hidden too.
                shown = covered.top() <= shown.top() ? QRect(shown.left(), covered.bottom() + 1, shown.width(),
                                                             shown.bottom() - covered.bottom())
                                                     : QRect(shown.left(), shown.top(), shown.width(),
                                                             covered.top() - shown.top());
            }
        }
        // A part that is wholly covered ends with no height or a negative one; it becomes the
        // empty rectangle that callers test for.
        return shown.isValid() ? shown : QRect();
    }

    // Comparing sizes is enough, because seen() only ever cuts: an equal size means that nothing
    // was taken away.
    static bool fullySeen(CookScreen *screen, const QString &key)
    {
        QWidget *widget = child(screen, key);
        return widget && seen(screen, key).size() == widget->size();
    }

    // Turns the mouse wheel over the page, `notches` down (negative: up).
    static void wheel(CookScreen *screen, int notches)
    {
        QWidget *viewport = child<QScrollArea>(screen, QStringLiteral("cook-active-scroll"))->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int i = 0; i < std::abs(notches); ++i) {
            // Qt gives the angle in eighths of a degree, so 120 is one ordinary wheel notch of 15
            // degrees. A negative value turns the page down.
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        }
        QCoreApplication::processEvents();
    }

    // A seven-step cook with a running timer, open in a wide window that has
    // the keyboard; null when the window never became active.
    CookScreen *openCookWithATimerInAWideActiveWindow()
    {
        const ActiveCookSession cook = startCook(recipeA, 7);
        runTask(timers->create(12min, QStringLiteral("Turn the ribs"), cook.sessionId(), 0));
        CookScreen *screen = openCook();
        // openCook() gives a new window 1000 by 800, so the wide size has to be set after it.
        router->rootWidget()->resize(1280, 860);
        router->rootWidget()->activateWindow();
        if (!QTest::qWaitForWindowActive(router->rootWidget())) {
            return nullptr;
        }
        settleScreen(screen);
        return screen;
    }

    // Clicks the middle of the part that is seen, since the widget's own middle may lie under an
    // overlay or outside the view. The point is mapped from the scroll area because mouseClick
    // expects the widget's coordinates.
    static void clickShown(CookScreen *screen, const QString &key)
    {
        const QRect shown = seen(screen, key);
        ASSERT_FALSE(shown.isEmpty()) << key.toStdString();
        QWidget *widget = child(screen, key);
        auto *scroll = child<QScrollArea>(screen, QStringLiteral("cook-active-scroll"));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->mapFrom(scroll, shown.center()));
    }

    ScreenFactories screens;
    // Null until the first openCook(). TearDown resets it by hand, so that the screen goes before
    // the stores it reads.
    std::unique_ptr<Router> router;
};

// A single step is the first and the last at once, so both ends of the navigation apply together:
// Previous is disabled and Finish stands in for Next.
TEST_F(CookScreenTest, AOneStepRecipeOffersFinishAtOnceWithoutComingNext)
{
    startCook(recipeA, 1);

    CookScreen *screen = openCook();

    ASSERT_TRUE(shown(screen, QStringLiteral("cook-active")));
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-finish")));
    EXPECT_EQ(child<QPushButton>(screen, QStringLiteral("cook-finish"))->text(), QStringLiteral("Finish cook"));
    EXPECT_FALSE(shown(screen, QStringLiteral("cook-next")));
    EXPECT_FALSE(shown(screen, QStringLiteral("cook-coming-next")));
    EXPECT_FALSE(child<QPushButton>(screen, QStringLiteral("cook-previous"))->isEnabled());
    EXPECT_EQ(child<QLabel>(screen, QStringLiteral("cook-step-line"))->text(), QStringLiteral("Step 1 of 1"));
}

TEST_F(CookScreenTest, NextMovesOnAndTheLastStepTurnsTheFilledButtonIntoFinish)
{
    startCook(recipeA, 2);
    CookScreen *screen = openCook();
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-next")));
    EXPECT_FALSE(shown(screen, QStringLiteral("cook-finish")));
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-coming-next")));

    // With two steps, one click leads from the first to the last, so the same move must enable
    // Previous and swap Next for Finish.
    click(screen, QStringLiteral("cook-next"));
    settleScreen(screen);

    EXPECT_EQ(child<QLabel>(screen, QStringLiteral("cook-current-step"))->text(), QStringLiteral("Lépés 2"));
    EXPECT_FALSE(shown(screen, QStringLiteral("cook-next")));
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-finish")));
    EXPECT_FALSE(shown(screen, QStringLiteral("cook-coming-next")));
    EXPECT_TRUE(child<QPushButton>(screen, QStringLiteral("cook-previous"))->isEnabled());
}

TEST_F(CookScreenTest, FinishAndDiscardRunOnlyWhenConfirmedAndEndInTheirMessages)
{
    struct Case
    {
        const char *button, *dialog, *cancel, *confirm, *title;
    };
    for (const Case &c : {Case{"cook-finish", "cook-finish-dialog", "cook-finish-cancel", "cook-finish-confirm",
                               "Cook completed"},
                          Case{"cook-discard", "cook-discard-dialog", "cook-discard-cancel", "cook-discard-confirm",
                               "No active cook"}}) {
        // The round before ended its cook, so each round starts another; openCook() then makes the
        // screen that is already there read it.
        startCook(recipeA, 1);
        CookScreen *screen = openCook();

        click(screen, QString::fromLatin1(c.button));
        // Cancelling comes first and on the same cook, so the confirmation that follows also shows
        // that the cook outlived the refusal.
        answer(QString::fromLatin1(c.dialog), QString::fromLatin1(c.cancel));
        settleScreen(screen);
        EXPECT_TRUE(screen->viewModel()->session().has_value()) << c.button;

        click(screen, QString::fromLatin1(c.button));
        answer(QString::fromLatin1(c.dialog), QString::fromLatin1(c.confirm));
        // The confirmed action runs asynchronously. Both the end of the session and an idle model
        // are awaited, because the load state and the title are read straight afterwards.
        ASSERT_TRUE(QTest::qWaitFor(
            [screen] { return !screen->viewModel()->session() && !screen->viewModel()->isBusy(); }, 5000));
        EXPECT_EQ(screen->viewModel()->loadState(), LoadState::Ready);
        auto *message = child<StateMessage>(screen, QStringLiteral("cook-empty"));
        ASSERT_TRUE(message && message->isVisible());
        EXPECT_EQ(message->titleLabel()->text(), QString::fromLatin1(c.title));
    }
}

TEST_F(CookScreenTest, ACookStartedOrReplacedWhileTheCookTabWasOpenShowsOnArrival)
{
    CookScreen *screen = openCook();
    ASSERT_TRUE(shown(screen, QStringLiteral("cook-empty")));

    startCook(recipeA);
    // The same pointer shows that the router kept its screen, so the cook was read again on
    // arrival and not by a newly built screen.
    EXPECT_EQ(openCook(), screen);
    ASSERT_EQ(screen->viewModel()->loadState(), LoadState::Ready);
    ASSERT_TRUE(screen->viewModel()->session().has_value());
    EXPECT_EQ(screen->viewModel()->session()->recipeId(), recipeA);

    startCook(recipeB);
    openCook();
    EXPECT_EQ(screen->viewModel()->session()->recipeId(), recipeB);
}

TEST_F(CookScreenTest, AVisitThatFindsNoCookBuildsNoActiveViewAndTheFirstCookShowsAtTheTextScaleSetMeanwhile)
{
    CookScreen *screen = openCook();
    ASSERT_TRUE(shown(screen, QStringLiteral("cook-empty")));
    // Asks findChild directly, because shown() would also be false for a view that exists but is
    // hidden.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("cook-active")), nullptr);

    // No active view exists yet, so the screen has to keep the factor and apply it when it builds
    // the view. The header then stands at 270, against 220 at a factor of 1.
    screen->setTextScaleFactor(1.5);
    startCook(recipeA);
    openCook();
    ASSERT_TRUE(shown(screen, QStringLiteral("cook-active")));
    EXPECT_EQ(child(screen, QStringLiteral("cook-header"))->height(), 270);

    // The view made late is walked by Tab as though made with the screen:
    // every stop of the screen is a control of the cook shown now (the
    // others are the navigation's), Next before Discard.
    ASSERT_TRUE(giveKeyboardTo(screen->window()));
    QWidget *active = child(screen, QStringLiteral("cook-active"));
    QStringList order;
    for (QWidget *w : tabStopsFrom(screen)) {
        order << w->objectName();
        EXPECT_TRUE(active->isAncestorOf(w) || !screen->isAncestorOf(w)) << w->metaObject()->className();
    }
    // indexOf gives -1 for a missing name, which would pass the comparison below by itself, so the
    // presence of Next is checked first.
    EXPECT_GE(order.indexOf(QStringLiteral("cook-next")), 0);
    EXPECT_LT(order.indexOf(QStringLiteral("cook-next")), order.indexOf(QStringLiteral("cook-discard")))
        << order.join(QLatin1Char(' ')).toStdString();
}

TEST_F(CookScreenTest, ACookThatCannotBeReadShowsTheErrorWithRetryMadeOnlyThen)
{
    CookScreen *screen = openCook();
    ASSERT_TRUE(shown(screen, QStringLiteral("cook-empty")));
    EXPECT_EQ(child(screen, QStringLiteral("cook-error")), nullptr);

    // Removes the table while the screen is open, so that the read on the next arrival fails.
    runTask(database->customStatement("DROP TABLE active_cook_sessions", {}, TableId::ActiveCookSessions));
    openCook();
    ASSERT_TRUE(shown(screen, QStringLiteral("cook-error")));
    auto *error = child<StateMessage>(screen, QStringLiteral("cook-error"));
    EXPECT_EQ(error->titleLabel()->text(), QStringLiteral("Offline guided cooking"));
    EXPECT_EQ(error->messageLabel()->text(),
              QStringLiteral("The active cook could not be read. Its local data was not deleted."));
    EXPECT_FALSE(shown(screen, QStringLiteral("cook-empty")));

    QTest::mouseClick(error->actionButton(), Qt::LeftButton); // still unreadable
    settleScreen(screen);
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-error")));
}

TEST_F(CookScreenTest, CoachTipsHideAndRestoreButSafetyNeverHides)
{
    startCook(recipeA);
    CookScreen *screen = openCook();
    ASSERT_TRUE(shown(screen, QStringLiteral("cook-coach-section")));
    // The safety tip must have no hide button at all, so the lookup itself is expected to give
    // null.
    EXPECT_FALSE(child(screen, QStringLiteral("cook-coach-hide-tip-safety")));
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-coach-timer-tip-technique")));
    // A function, not a stored list, because hiding a tip changes the labels; each call collects
    // the texts afresh.
    const auto texts = [screen] {
        QStringList all;
        for (QLabel *label : child(screen, QStringLiteral("cook-coach-section"))->findChildren<QLabel *>()) {
            all << label->text();
        }
        return all;
    };
    EXPECT_TRUE(texts().contains(QStringLiteral("Hands-off window: 3–\u20605\u00a0min")));

    click(screen, QStringLiteral("cook-coach-hide-tip-technique"));
    settleScreen(screen);
    // The doubled "tip-tip" is right: the key's prefix ends in "tip-" and the tip's own id,
    // "tip-technique", begins with it.
    EXPECT_FALSE(shown(screen, QStringLiteral("cook-coach-tip-tip-technique")));
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-coach-tip-tip-safety")));
    EXPECT_TRUE(texts().contains(QStringLiteral("1 hidden Grill Coach tip(s) at this step.")));

    click(screen, QStringLiteral("cook-coach-restore"));
    settleScreen(screen);
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-coach-tip-tip-technique")));
    EXPECT_FALSE(shown(screen, QStringLiteral("cook-coach-hidden-summary")));
}

TEST_F(CookScreenTest, TheTickerUpdatesTheTimerInPlace)
{
    const ActiveCookSession cook = startCook(recipeA);
    const CookTimer timer = runTask(timers->create(2min, QStringLiteral("Flip"), cook.sessionId(), 0));
    CookScreen *screen = openCook();
    const QString key = QStringLiteral("cook-timer-value-") + timer.timerId();
    auto *before = child<TabularLabel>(screen, key);
    ASSERT_TRUE(before);
    // Keeps the pointers of all widgets of the screen, so that the comparison after the tick
    // notices one that was added, removed or rebuilt, even if the texts were right.
    const QList<QWidget *> widgetsBefore = screen->findChildren<QWidget *>();

    clock->advanceSeconds(65);
    screen->viewModel()->tick();

    EXPECT_EQ(child<TabularLabel>(screen, key), before);
    EXPECT_EQ(screen->findChildren<QWidget *>(), widgetsBefore);
    // Two minutes are 120 seconds; 65 of them have passed, so 55 are left.
    EXPECT_EQ(before->text(), QStringLiteral("0:55"));
}

TEST_F(CookScreenTest, TheHeaderGrowsWithTheTextScaleUpTo420)
{
    startCook(recipeA);
    CookScreen *screen = openCook();
    // The expected heights grow by 100 for each whole step of the scale: 1.5 gives 220 + 50 = 270
    // and 3.0 gives 220 + 200 = 420. At 4.0 the same sum would be 520, but the height stays at
    // 420.
    for (const auto &[scale, height] : {std::pair{1.0, 220}, std::pair{1.5, 270}, std::pair{3.0, 420},
                                        std::pair{4.0, 420}}) {
        screen->setTextScaleFactor(scale);
        EXPECT_EQ(child(screen, QStringLiteral("cook-header"))->height(), height) << scale;
    }
}

TEST_F(CookScreenTest, TheStepNavigationStaysInViewAndANewStepComesIntoView)
{
    const ActiveCookSession cook = startCook(recipeA, 7);
    runTask(timers->create(12min, QStringLiteral("Turn the ribs"), cook.sessionId(), 0));
    CookScreen *screen = openCook();
    // Counts on across both widths because the same cook stays open: the wide round ends at step 2
    // and the narrow one at step 3.
    int step = 1;
    for (const int width : {1280, 700}) {
        SCOPED_TRACE(width);
        router->rootWidget()->resize(width, 860);
        settleScreen(screen);

        // As the page stands, and with the page turned down to the timers.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fullySeen(screen, QStringLiteral("cook-next")); }));
        EXPECT_TRUE(fullySeen(screen, QStringLiteral("cook-previous")));
        wheel(screen, 12);
        // Makes sure that the step has really left the view; otherwise its return after the click
        // would prove nothing.
        ASSERT_FALSE(fullySeen(screen, QStringLiteral("cook-current-step")));
        EXPECT_TRUE(fullySeen(screen, QStringLiteral("cook-next")));

        clickShown(screen, QStringLiteral("cook-next"));
        settleScreen(screen);
        ++step;
        EXPECT_EQ(child<QLabel>(screen, QStringLiteral("cook-step-line"))->text(),
                  QStringLiteral("Step %1 of 7").arg(step));
        EXPECT_TRUE(QTest::qWaitFor([&] { return fullySeen(screen, QStringLiteral("cook-current-step")); }));
        EXPECT_TRUE(fullySeen(screen, QStringLiteral("cook-step-line")));
        EXPECT_TRUE(fullySeen(screen, QStringLiteral("cook-next")));
    }
}

TEST_F(CookScreenTest, EachControlTabReachesShowsClearOfTheHeldNavigation)
{
    CookScreen *screen = openCookWithATimerInAWideActiveWindow();
    ASSERT_NE(screen, nullptr);
    auto *page = child<QScrollArea>(screen, QStringLiteral("cook-active-scroll"))->widget();

    QTest::mouseClick(child(screen, QStringLiteral("cook-current-step")), Qt::LeftButton);
    int checked = 0;
    for (int press = 0; press < 30; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        // Tab also reaches controls outside the page, which are not part of this check. Unnamed
        // ones are passed over because fullySeen() finds a widget by its name.
        if (!focused || !page->isAncestorOf(focused) || focused->objectName().isEmpty()) {
            continue;
        }
        ++checked;
        EXPECT_TRUE(QTest::qWaitFor([&] { return fullySeen(screen, focused->objectName()); }))
            << focused->objectName().toStdString();
    }
    // Keeps the test from passing when the loop skipped nearly everything: at least four stops
    // must have been checked.
    EXPECT_GT(checked, 3);
}

TEST_F(CookScreenTest, ADueTimerShowsWhereThePersonIsOnThePage)
{
    const ActiveCookSession cook = startCook(recipeA, 7);
    runTask(timers->create(1min, QStringLiteral("Turn the ribs"), cook.sessionId(), 0));
    CookScreen *screen = openCook();
    router->rootWidget()->resize(1280, 860);
    settleScreen(screen);
    wheel(screen, 30); // down to "Discard session"
    ASSERT_TRUE(fullySeen(screen, QStringLiteral("cook-discard")));

    // Ninety seconds take the one-minute timer 30 seconds past its end, so the tick that follows
    // finds it due.
    clock->advanceSeconds(90);
    screen->viewModel()->tick();
    settleScreen(screen);

    // The page was left at its bottom and nobody scrolled back, so the notice has to be in view
    // from there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fullySeen(screen, QStringLiteral("cook-next-intervention")); }));
}

TEST_F(CookScreenTest, TheHeatCurveSwitchKeepsFocusSoSpaceTurnsItBack)
{
    startCook(recipeA, 3);
    CookScreen *screen = openCook();
    router->rootWidget()->resize(1280, 860);
    router->rootWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(router->rootWidget()));
    settleScreen(screen);
    wheel(screen, 30);
    const QString key = QStringLiteral("cook-probe-history-persistence");
    const bool before = screen->viewModel()->session()->persistProbeHistory();

    clickShown(screen, key);
    // The new setting reaches the session asynchronously, so the change is awaited before the key
    // is pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->session()->persistProbeHistory() != before; }));
    settleScreen(screen);
    // Space goes to whatever has the focus, without naming the switch. If the update after the
    // click had dropped or moved the focus, the setting would not turn back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    settleScreen(screen);

    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->viewModel()->session()->persistProbeHistory() == before; }));
    // Had the focus slipped to the Discard button, Space would have opened its dialog, so none may
    // be visible anywhere in the application.
    for (QWidget *widget : QApplication::allWidgets()) {
        EXPECT_FALSE(widget->objectName() == QStringLiteral("cook-discard-dialog") && widget->isVisible());
    }
}

// The page stays where the person scrolled it: each tick of the clock brings
// the probes' card up to date, and leaves the page alone though the control
// the mouse gave the focus to is out of view.
TEST_F(CookScreenTest, ATickLeavesThePageWhereThePersonScrolledIt)
{
    CookScreen *screen = openCookWithATimerInAWideActiveWindow();
    ASSERT_NE(screen, nullptr);
    const QString key = QStringLiteral("cook-probe-history-persistence");
    wheel(screen, 30);
    clickShown(screen, key);
    settleScreen(screen);
    // The switch must really hold the focus before it is scrolled away, or the ticks would have no
    // focused control out of view to be tempted by.
    ASSERT_EQ(QApplication::focusWidget(), child(screen, key));
    wheel(screen, -30); // back up to the step
    settleScreen(screen);
    ASSERT_FALSE(fullySeen(screen, key));
    QScrollBar *bar = child<QScrollArea>(screen, QStringLiteral("cook-active-scroll"))->verticalScrollBar();
    const int scrolled = bar->value();

    for (int second = 1; second <= 3; ++second) {
        clock->advanceSeconds(1);
        screen->viewModel()->tick();
        settleScreen(screen);
        // Compares the raw scroll position, so that even a shift too small to hide a control
        // counts as a move.
        EXPECT_EQ(bar->value(), scrolled) << "the page moved after " << second << " s";
    }
}

TEST_F(CookScreenTest, ANotificationFailureShowsOnlyForATimerThatExists)
{
    struct Case
    {
        bool withTimer;
        const char *notice;
    };
    for (const Case &c : {Case{false, "cook-timer-notification-notRequested"},
                          Case{true, "cook-timer-notification-failed"}}) {
        SCOPED_TRACE(c.notice);
        facility.failInitialize = true;
        const ActiveCookSession cook = startCook(recipeA, 3);
        if (c.withTimer) {
            runTask(timers->create(12min, QStringLiteral("Turn the ribs"), cook.sessionId(), 0));
        }
        CookScreen *screen = openCook();
        // The status is Failed in both rounds, with and without a timer, so the timer alone
        // decides which notice shows.
        ASSERT_EQ(screen->viewModel()->notificationStatus(), CookTimerNotificationStatus::Failed);
        EXPECT_TRUE(shown(screen, QString::fromLatin1(c.notice)));
        const bool saysFailed = shown(screen, QStringLiteral("cook-timer-notification-failed"));
        EXPECT_EQ(saysFailed, c.withTimer);
    }
}

} // namespace

// The page's parchment backdrop is let go while another tab shows; on the
// way back the first paint has it again, the same to the pixel, even when the
// picture cache has let the decoded parchment go meanwhile.
TEST_F(CookScreenTest, TheBackdropComesBackWithTheParchmentInTheFirstPaint)
{
    CookScreen *screen = openCook();
    ASSERT_TRUE(shown(screen, QStringLiteral("cook-empty")));
    // Below the message, the backdrop alone.
    const QRect strip(0, screen->height() - 24, screen->width(), 24);
    PictureCache &cache = PictureCache::shared();
    // The first grab only makes the page paint and so ask for its parchment; the result is dropped
    // because the picture may still be decoding. The wait and the event round below let it arrive
    // before the reference picture is taken.
    screen->grab();
    ASSERT_TRUE(QTest::qWaitFor([&cache] { return !cache.isBusy(); }, 5000));
    QCoreApplication::processEvents();
    const QImage before = screen->grab(strip).toImage();
    // Guards the comparison below: a strip of one flat colour would match itself even with the
    // parchment missing.
    EXPECT_GT(distinctColours(before), 1) << "the parchment shows through the surface";

    for (const bool cacheLetItGo : {false, true}) {
        router->go(routes::discover);
        ASSERT_FALSE(screen->isVisible());
        // Cleared while the screen is hidden, so in the second round the way back cannot count on
        // a picture still held in the cache.
        if (cacheLetItGo) {
            cache.clear();
        }
        router->go(routes::cook);
        ASSERT_TRUE(screen->isVisible());
        // No event is processed between the return and this grab, so a parchment that arrived only
        // later would show as a difference. Comparing the images compares their pixels.
        EXPECT_TRUE(screen->grab(strip).toImage() == before) << "cache let it go: " << cacheLetItGo;
    }
}
