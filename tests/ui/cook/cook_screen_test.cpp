#include "ui/cook_view_models/cook_session_test_support.h"

#include "routing/app_router.h"
#include "routing/route_paths.h"
#include "support/ui_test_setup.h"
#include "ui/cook/cook_screen.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/core/widgets/state_message.h"
#include "ui/core/widgets/tabular_label.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The cook screen at "/cook" in the application's router, over the real
// stores of the view-model tests.
class CookScreenTest : public CookSessionViewModelTest
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        CookSessionViewModelTest::SetUp();
        screens.set(routes::cook, [this](const RouteMatch &) {
            CookSessionDependencies deps{sessionStore, catalog, timers, notifications, notifications, probes, history,
                                         clock};
            return new CookScreen(std::move(deps), AppLocale(QStringLiteral("en")));
        });
    }

    void TearDown() override
    {
        router.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CookSessionViewModelTest::TearDown();
    }

    // Opens "/cook" and waits until the view model has read the cook.
    CookScreen *openCook()
    {
        if (!router) {
            router = createAppRouter(screens, routes::cook);
            router->rootWidget()->resize(1000, 800);
            router->rootWidget()->show();
        } else {
            router->go(routes::discover); // arriving again reads the cook again
            router->go(routes::cook);
        }
        CookScreen *screen = router->rootWidget()->findChild<CookScreen *>();
        EXPECT_TRUE(screen);
        if (screen) {
            settleScreen(screen);
        }
        return screen;
    }

    static void settleScreen(CookScreen *screen)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [screen] {
                return screen->viewModel()->state() != CookSessionLoadState::loading && !screen->viewModel()->isBusy();
            },
            5000));
        settle();
    }

    template<typename T = QWidget>
    static T *child(QWidget *screen, const QString &key)
    {
        return screen->findChild<T *>(key);
    }

    static bool shown(QWidget *screen, const QString &key)
    {
        QWidget *widget = child(screen, key);
        return widget && widget->isVisibleTo(screen);
    }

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

    ScreenFactories screens;
    std::unique_ptr<Router> router;
};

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
        startCook(recipeA, 1);
        CookScreen *screen = openCook();

        click(screen, QString::fromLatin1(c.button));
        answer(QString::fromLatin1(c.dialog), QString::fromLatin1(c.cancel));
        settleScreen(screen);
        EXPECT_EQ(screen->viewModel()->state(), CookSessionLoadState::active) << c.button;

        click(screen, QString::fromLatin1(c.button));
        answer(QString::fromLatin1(c.dialog), QString::fromLatin1(c.confirm));
        ASSERT_TRUE(QTest::qWaitFor(
            [screen] { return screen->viewModel()->state() == CookSessionLoadState::empty; }, 5000));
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
    EXPECT_EQ(openCook(), screen);
    ASSERT_EQ(screen->viewModel()->state(), CookSessionLoadState::active);
    EXPECT_EQ(screen->viewModel()->session()->recipeId(), recipeA);

    startCook(recipeB);
    openCook();
    EXPECT_EQ(screen->viewModel()->session()->recipeId(), recipeB);
}

TEST_F(CookScreenTest, CoachTipsHideAndRestoreButSafetyNeverHides)
{
    startCook(recipeA);
    CookScreen *screen = openCook();
    ASSERT_TRUE(shown(screen, QStringLiteral("cook-coach-section")));
    EXPECT_FALSE(child(screen, QStringLiteral("cook-coach-hide-tip-safety")));
    EXPECT_TRUE(shown(screen, QStringLiteral("cook-coach-timer-tip-technique")));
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
    const QList<QWidget *> widgetsBefore = screen->findChildren<QWidget *>();

    clock->advanceSeconds(65);
    screen->viewModel()->tick();

    EXPECT_EQ(child<TabularLabel>(screen, key), before);
    EXPECT_EQ(screen->findChildren<QWidget *>(), widgetsBefore);
    EXPECT_EQ(before->text(), QStringLiteral("0:55"));
}

TEST_F(CookScreenTest, TheHeaderGrowsWithTheTextScaleUpTo420)
{
    startCook(recipeA);
    CookScreen *screen = openCook();
    for (const auto &[scale, height] : {std::pair{1.0, 220}, std::pair{1.5, 270}, std::pair{3.0, 420},
                                        std::pair{4.0, 420}}) {
        screen->setTextScaleFactor(scale);
        EXPECT_EQ(child(screen, QStringLiteral("cook-header"))->height(), height) << scale;
    }
}

} // namespace
