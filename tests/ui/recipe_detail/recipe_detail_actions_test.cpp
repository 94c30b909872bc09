/*
 * Runs the recipe page's actions (startCook, addToShoppingList, planTiming) as coroutines over
 * in-memory fakes, then checks the route, the message bar text and what the fakes recorded. SetUp
 * opens the page through the application's router and waits for its recipe; a test then fills
 * `services`, calls an action directly and lets runTask finish it. Where a fake has a Gate, the
 * test closes it before the call and opens it before runTask, so that the page can be left while
 * the action is suspended.
 */
#include "recipe_detail_test_support.h"
#include "support/utf8.h"

#include "data/repositories/cook_session_repository.h"
#include "data/repositories/shopping_list_repository.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "support/fake_shopping_list.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"
#include "ui/core/shell/app_router.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/modal_overlay.h"
#include "ui/recipe_detail/recipe_detail_actions.h"
#include "ui/recipe_detail/recipe_detail_screen.h"
#include "ui/recipe_detail/view_models/recipe_detail_view_model.h"
#include "ui/recipe_detail/widgets/recipe_detail_sheets.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Only the recipe id and the title vary between sessions. The session id, the start time and the
// single step are fixed, so no test depends on the clock or on random ids.
ActiveCookSession sessionOf(const QString &recipeId, const QString &title)
{
    // Filled by position, so the order matters: the title and the subtitle have the same type, and
    // swapping them would still compile.
    ActiveCookSession::Fields f{
        QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"),
        recipeId,
        LocalizedText({{QStringLiteral("hu"), title}}, QStringLiteral("hu")),
        LocalizedText({{QStringLiteral("hu"), QStringLiteral("Alcím")}}, QStringLiteral("hu")),
        {QStringLiteral("Gyújts be.")},
        0,
        QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC),
        std::nullopt,
        std::nullopt,
        false,
        std::nullopt,
        {},
    };
    return ActiveCookSession(std::move(f));
}

// Keeps its session in memory. A start is recorded but does not change `active`, so later loads
// keep answering what the test set, and one test can call startCook repeatedly from the same
// state.
class FakeCookSessions final : public CookSessionRepository
{
public:
    std::optional<ActiveCookSession> active;
    bool loadFails = false;
    bool startFails = false;
    QList<bool> starts; // the replace flag of each start
    // Holds back loadActiveSession only; start() does not wait for it.
    Gate gate;

    QCoro::Task<std::optional<ActiveCookSession>> loadActiveSession() override
    {
        // The wait comes before `loadFails` and `active` are read, so a read can be left pending
        // and made to fail after the page has gone.
        co_await gate.passed();
        if (loadFails) {
            throw std::runtime_error("the session could not be read");
        }
        co_return std::optional<ActiveCookSession>(active); // a copy: QCoro moves what it returns
    }

    QCoro::Task<ActiveCookSession> start(RecipeDetail recipe, bool replace) override
    {
        // Recorded before the failure check, so a start that throws is counted too.
        starts.append(replace);
        if (startFails) {
            throw std::runtime_error("the session could not be written");
        }
        co_return sessionOf(recipe.id, recipe.title.resolve(AppLocale(QStringLiteral("hu"))));
    }

    // The cook screen's operations; the recipe detail never calls them.
    QCoro::Task<ActiveCookSession> moveToStep(QString, int) override { throw std::logic_error("not used"); }
    QCoro::Task<ActiveCookSession> setDismissedCoachTipIds(QString, QSet<QString>) override
    {
        throw std::logic_error("not used");
    }
    QCoro::Task<> finish(QString) override { throw std::logic_error("not used"); }
    QCoro::Task<> discard() override { throw std::logic_error("not used"); }
};

// Stands in for the checklist shown before cooking. `answer` is what the user would choose, and it
// is read only after the gate has been passed.
class FakePreflight final : public CookPreflightPresenter
{
public:
    bool answer = true;
    QStringList shownFor;
    Gate gate;

    QCoro::Task<bool> showCookPreflight(QWidget *, QString recipeId) override
    {
        // Recorded before the wait, so a test can tell that the checklist was asked for while the
        // gate is still closed.
        shownFor.append(recipeId);
        co_await gate.passed();
        co_return answer;
    }
};

// Answers at once, without a gate; `saved` plays the user's choice and may change between two
// calls.
class FakeTimingSheet final : public TimingPlanSheetPresenter
{
public:
    bool saved = true;
    QStringList shownFor;

    QCoro::Task<bool> showTimingPlanSheet(QWidget *, RecipeDetail recipe) override
    {
        shownFor.append(recipe.id);
        co_return saved;
    }
};

// The recipe's page opened by the application's router over fakes.
class RecipeDetailActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        // The page is created during push(), when `services` is still empty, because tests fill it
        // after SetUp. The actions get the filled `services` as an argument instead.
        screens.set(routes::recipeDetail, [this](const RouteMatch &match, QWidget *parent) {
            return new RecipeDetailScreen(match.parameter(QStringLiteral("recipeId")),
                                          RecipeDetailDependencies{std::make_shared<CatalogRecipes>(), nullptr, services},
                                          parent);
        });
        router = createAppRouter(screens, routes::discover);
        router->rootWidget()->resize(1000, 800);
        router->rootWidget()->show();
        router->push(recipeDetailLocation(firstRecipeId));
        screen = qobject_cast<RecipeDetailScreen *>(router->currentPage());
        ASSERT_TRUE(screen);
        // The recipe arrives asynchronously. Each round waits up to a second for a change and then
        // looks again, so a change that brings no recipe does not end the wait early.
        for (int i = 0; i < 100 && !screen->viewModel()->recipe(); ++i) {
            QSignalSpy changed(screen->viewModel(), &RecipeDetailViewModel::changed);
            changed.wait(1000);
        }
        ASSERT_TRUE(screen->viewModel()->recipe());
        // Copied into the fixture, so recipe() does not depend on the page, which some tests
        // destroy.
        loaded = screen->viewModel()->recipe();
    }

    // The message bar is looked up through the router's root widget, so it has to be removed
    // before the router is reset.
    void TearDown() override
    {
        if (MessageBar *bar = MessageBar::current(router->rootWidget())) {
            delete bar;
        }
        router.reset();
        // Delivers pending deleteLater() requests now, so no widget of this test lives on into the
        // next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Called only by the cook tests. The fakes are shared with the fixture, so flags changed after
    // this call still take effect.
    void registerCookFeatures()
    {
        services.cookSessions = sessions;
        services.cookPreflight = preflight;
    }

    // Empty when there is no bar, which is how the tests check that an action ended without a
    // word.
    QString message() const
    {
        MessageBar *bar = MessageBar::current(router->rootWidget());
        return bar ? bar->text() : QString();
    }

    const RecipeDetail &recipe() const { return *loaded; }

    // Leaves the recipe's page; its widget is gone afterwards.
    void leaveScreen()
    {
        router->pop();
        // The QPointer turns null only when the page is really destroyed, so its deletion is
        // delivered before the check. A failing ASSERT returns from this helper only; the calling
        // test goes on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(screen.isNull());
    }

    // The question asked in the app's own dialog: drawn inside the window,
    // over the dimmed page, not a window of the toolkit's own.
    static ModalOverlay *replaceDialog()
    {
        // Searches every widget of the application. The visibility test skips a dialog that was
        // closed but not deleted yet.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (auto *overlay = qobject_cast<ModalOverlay *>(widget);
                overlay && overlay->objectName() == QLatin1String(replaceDialogKey) && overlay->isVisible()) {
                return overlay;
            }
        }
        return nullptr;
    }

    RecipeDetailServices services;
    ScreenFactories screens;
    std::unique_ptr<Router> router;
    QPointer<RecipeDetailScreen> screen;
    std::optional<RecipeDetail> loaded;
    std::shared_ptr<FakeCookSessions> sessions = std::make_shared<FakeCookSessions>();
    std::shared_ptr<FakePreflight> preflight = std::make_shared<FakePreflight>();
};

// The active session belongs to this very recipe, so startCook goes straight to the cook screen
// and must neither ask nor write anything.
TEST_F(RecipeDetailActionsTest, ActiveCookOfThisRecipeReopensWithoutChecklist)
{
    registerCookFeatures();
    sessions->active = sessionOf(recipe().id, QStringLiteral("Ez"));
    runTask(startCook(screen.data(), services, recipe()));
    EXPECT_EQ(router->location(), routes::cook);
    EXPECT_TRUE(preflight->shownFor.isEmpty());
    EXPECT_TRUE(sessions->starts.isEmpty());
}

TEST_F(RecipeDetailActionsTest, NoActiveCookStartsAfterTheChecklist)
{
    registerCookFeatures();
    runTask(startCook(screen.data(), services, recipe()));
    EXPECT_EQ(preflight->shownFor, QStringList{recipe().id});
    EXPECT_EQ(sessions->starts, QList<bool>{false});
    EXPECT_EQ(router->location(), routes::cook);
}

// Refusing the checklist is a choice and not a failure, so the page stays and no message appears.
TEST_F(RecipeDetailActionsTest, RefusedChecklistStartsNothing)
{
    registerCookFeatures();
    preflight->answer = false;
    runTask(startCook(screen.data(), services, recipe()));
    EXPECT_TRUE(sessions->starts.isEmpty());
    EXPECT_EQ(router->location(), recipeDetailLocation(recipe().id));
    EXPECT_TRUE(message().isEmpty());
}

// Cancels in the first round and confirms in the second, with the same active session both times.
TEST_F(RecipeDetailActionsTest, AnotherActiveCookIsReplacedOnlyWhenConfirmed)
{
    registerCookFeatures();
    // The markup in the title has to appear literally in the question, which is why every label is
    // also checked for plain text.
    sessions->active = sessionOf(QStringLiteral("01624f1a-307e-5e4d-a816-64e5987788b5"), QStringLiteral("<b>Tarja</b>"));

    for (const bool confirm : {false, true}) {
        // A QCoro task runs as soon as it is called, up to its first real suspension, so the
        // dialog is already open when the call returns.
        auto task = startCook(screen.data(), services, recipe());
        ModalOverlay *dialog = replaceDialog();
        ASSERT_TRUE(dialog);
        EXPECT_FALSE(dialog->isWindow());
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            texts << label->text();
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
        EXPECT_TRUE(texts.contains(s("Another cook is already active"))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(s("The “<b>Tarja</b>” session is unfinished. Replace it with this recipe?")))
            << texts.join(u'|').toStdString();
        EXPECT_EQ(dialog->findChild<QPushButton *>(QLatin1String(replaceConfirmKey))->text(), s("Replace and start"));
        // The toolkit's own Cancel, which Return presses: the running cook stays.
        auto *cancel = dialog->findChild<QPushButton *>(QLatin1String(replaceCancelKey));
        EXPECT_EQ(cancel->text(), QCoreApplication::translate("QPlatformTheme", "Cancel"));
        EXPECT_TRUE(cancel->isDefault());
        dialog->findChild<QPushButton *>(QLatin1String(confirm ? replaceConfirmKey : replaceCancelKey))->click();
        runTask(std::move(task));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One entry from two rounds: the cancelled round reached neither the checklist nor start(),
    // and the confirmed one went through both with replace set to true.
    EXPECT_EQ(preflight->shownFor, QStringList{recipe().id});
    EXPECT_EQ(sessions->starts, QList<bool>{true});
    EXPECT_EQ(router->location(), routes::cook);
}

// The first round fails while reading the active session, the second while starting; both must
// give the same message and keep the page.
TEST_F(RecipeDetailActionsTest, FailedReadOrStartSaysTheCookCouldNotStart)
{
    registerCookFeatures();
    for (const bool failAtLoad : {true, false}) {
        sessions->loadFails = failAtLoad;
        sessions->startFails = !failAtLoad;
        runTask(startCook(screen.data(), services, recipe()));
        EXPECT_EQ(message(), s("The cooking session could not be started.")) << failAtLoad;
        EXPECT_EQ(router->location(), recipeDetailLocation(recipe().id));
        // Removed so that the second round cannot pass on the first round's message.
        delete MessageBar::current(router->rootWidget());
    }
    // One start from two rounds, because the failed read ended the first before start() was
    // called.
    EXPECT_EQ(sessions->starts, QList<bool>{false});
}

TEST_F(RecipeDetailActionsTest, LeavingDuringTheChecklistEndsSilently)
{
    registerCookFeatures();
    // Closed before the call, so the action stops inside the checklist, after the fake has
    // recorded the recipe.
    preflight->gate.close();
    auto task = startCook(screen.data(), services, recipe());
    ASSERT_EQ(preflight->shownFor.size(), 1);

    leaveScreen();
    // The checklist now answers yes, but its page is gone, so the agreement must not lead to a
    // start.
    preflight->gate.open();
    runTask(std::move(task));
    EXPECT_TRUE(sessions->starts.isEmpty());
    EXPECT_EQ(router->location(), routes::discover);
    EXPECT_TRUE(message().isEmpty());
}

TEST_F(RecipeDetailActionsTest, LeavingWhileTheSessionIsReadEndsSilently)
{
    registerCookFeatures();
    // The read fails only after the page has been left, so the error has nowhere to be shown and
    // must be dropped.
    sessions->loadFails = true;
    sessions->gate.close();
    auto task = startCook(screen.data(), services, recipe());
    leaveScreen();
    sessions->gate.open();
    runTask(std::move(task));
    EXPECT_TRUE(message().isEmpty());
    EXPECT_TRUE(preflight->shownFor.isEmpty());
}

TEST_F(RecipeDetailActionsTest, ShoppingListOutcomes)
{
    auto list = std::make_shared<FakeShoppingList>();
    services.shoppingList = list;
    // A positive count, zero and no value are three outcomes with their own texts; zero must not
    // be reported as "0 new items".
    const struct
    {
        std::optional<int> added;
        QString message;
    } cases[] = {
        {3, s("3 new items were added to the shopping list.")},
        {0, s("This recipe's ingredients are already on the list.")},
        {std::nullopt, s("The ingredients could not be added. Your existing list was preserved.")},
    };
    for (const auto &c : cases) {
        list->addedCount = c.added;
        runTask(addToShoppingList(screen.data(), services, recipe()));
        EXPECT_EQ(message(), c.message);
        delete MessageBar::current(router->rootWidget());
    }

    // With 3 items the action would normally report success; having left the page in between, it
    // must stay silent.
    list->addedCount = 3;
    list->gate.close();
    auto task = addToShoppingList(screen.data(), services, recipe());
    leaveScreen();
    list->gate.open();
    runTask(std::move(task));
    EXPECT_TRUE(message().isEmpty());
}

TEST_F(RecipeDetailActionsTest, SavedTimingPlanIsConfirmed)
{
    auto sheet = std::make_shared<FakeTimingSheet>();
    services.timingPlanSheet = sheet;
    // Closing the sheet without saving gives no message. The second call on the same page saves
    // and is confirmed, so the sheet has been shown twice.
    sheet->saved = false;
    runTask(planTiming(screen.data(), services, recipe()));
    EXPECT_TRUE(message().isEmpty());
    sheet->saved = true;
    runTask(planTiming(screen.data(), services, recipe()));
    EXPECT_EQ(message(), s("Serving plan saved."));
    EXPECT_EQ(sheet->shownFor, (QStringList{recipe().id, recipe().id}));
}

} // namespace
