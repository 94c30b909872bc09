/*
 * Drives the router through its navigation calls and checks which page, branch and location
 * result. Page factories are registered first and the router is started after that, since the
 * router makes its pages by calling them. A page sits either in a branch of the shell or above the
 * shell in the root stack, and the two depths are checked separately. ProbeScreen keeps the value
 * its factory took from the match, which ties the page shown to the location that opened it. The
 * last tests defer the initial page and check when it is built.
 */
#include "l10n/app_localizations.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "ui/core/shell/app_router.h"
#include "ui/core/shell/not_found_screen.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/widgets/clickable_widget.h"
#include "ui/motion/motion.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "support/ui_test_setup.h"

#include <gtest/gtest.h>

namespace {

// A screen that remembers the parameter it was opened with and counts the
// style changes that reach it (a moved page is styled again).
class ProbeScreen : public QWidget
{
public:
    explicit ProbeScreen(QString value, QWidget *parent)
        : QWidget(parent)
        , value(std::move(value))
    {
    }
    QString value;
    int styleChanges = 0;

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange) {
            ++styleChanges;
        }
        // The event still goes to the base class, so counting does not alter how the widget
        // handles it.
        QWidget::changeEvent(event);
    }
};

// Holds the factories, the router and the window for one test. The host is declared last and so
// destroyed first: it deletes the root widget, which its layout made a child, while the router
// still exists.
class AppRouterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        // Factories must be set before start(), which hands them to createAppRouter(). The recipe
        // probe keeps the decoded parameter, the discover probe its route.
        screens.set(routes::recipeDetail, [](const RouteMatch &match, QWidget *parent) {
            return new ProbeScreen(match.parameter(QStringLiteral("recipeId")), parent);
        });
        screens.set(routes::discover, [](const RouteMatch &, QWidget *parent) { return new ProbeScreen(routes::discover, parent); });
    }

    // Call it once in a test, before anything that uses the router, which is null until then. The
    // root widget is shown in a host of fixed size, so the layout does not depend on the screen.
    Router &start(const QString &initial = QStringLiteral("/"))
    {
        router = createAppRouter(screens, initial);
        host.resize(1280, 800);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->rootWidget());
        host.show();
        return *router;
    }

    // The cast relies on the router's root widget being a QStackedWidget; its current widget is
    // either the shell or the page that covers it.
    QStackedWidget *root() const { return static_cast<QStackedWidget *>(router->rootWidget()); }

    ScreenFactories screens;
    std::unique_ptr<Router> router;
    QWidget host;
};

} // namespace

TEST_F(AppRouterTest, OpensAtDiscoverInsideTheShell)
{
    Router &r = start();
    // The default "/" is resolved to the discover route, the branch at index 0.
    EXPECT_EQ(r.location(), routes::discover);
    EXPECT_EQ(r.shell().currentIndex(), 0);
    EXPECT_EQ(root()->currentWidget(), r.shellWidget());
    // ProbeScreen declares no Q_OBJECT, so dynamic_cast is used here rather than qobject_cast.
    auto *page = dynamic_cast<ProbeScreen *>(r.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->value, routes::discover);
    // With nothing above the shell and just the branch screen below, there is nothing to go back
    // to.
    EXPECT_FALSE(r.canPop());
}

TEST_F(AppRouterTest, AnotherInitialLocationOpensThere)
{
    Router &r = start(QStringLiteral("/cook"));
    EXPECT_EQ(r.shell().currentIndex(), 2);
    EXPECT_EQ(r.location(), routes::cook);
}

TEST_F(AppRouterTest, DetailPagesCoverTheShellAndPopBackToTheBranch)
{
    Router &r = start();
    r.go(routes::planner);
    r.push(recipeDetailLocation(QStringLiteral("a/b c")));

    // The root depth counts the pages above the shell, which itself is not included.
    EXPECT_EQ(r.rootDepth(), 1);
    auto *first = dynamic_cast<ProbeScreen *>(r.currentPage());
    ASSERT_NE(first, nullptr);
    // The page receives the decoded identifier, while the location below keeps its encoded form.
    EXPECT_EQ(first->value, QStringLiteral("a/b c"));
    EXPECT_EQ(root()->currentWidget(), first); // the rail or bar is covered too
    EXPECT_EQ(r.location(), QStringLiteral("/recipes/a%2Fb%20c"));

    // Another location is another page, even for the same route.
    r.push(recipeDetailLocation(QStringLiteral("é")));
    auto *second = dynamic_cast<ProbeScreen *>(r.currentPage());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->value, QStringLiteral("é"));

    // Each pop uncovers the page beneath it: first the same earlier recipe object, not a rebuilt
    // one, then the shell with the planner, index 1, still selected.
    r.pop();
    EXPECT_EQ(r.currentPage(), first);
    r.pop();
    EXPECT_EQ(r.rootDepth(), 0);
    EXPECT_EQ(root()->currentWidget(), r.shellWidget());
    EXPECT_EQ(r.shell().currentIndex(), 1);
    EXPECT_EQ(r.location(), routes::planner);
}

TEST_F(AppRouterTest, GoReplacesTheNavigation)
{
    Router &r = start();
    // The spy is attached after the start, so the initial location is not in its count.
    QSignalSpy locations(&r, &Router::locationChanged);
    r.push(recipeDetailLocation(QStringLiteral("one")));
    r.push(QStringLiteral("/planner/shopping"));
    r.go(QStringLiteral("/planner/events/ev-1"));
    // Two pages were pushed, but go() drops them and leaves its own, so the depth is 1 and not 3.
    EXPECT_EQ(r.rootDepth(), 1);
    EXPECT_EQ(r.location(), QStringLiteral("/planner/events/ev-1"));

    r.go(routes::cook);
    EXPECT_EQ(r.rootDepth(), 0);
    EXPECT_EQ(r.shell().currentIndex(), 2);
    // Two pushes and two go() calls give one report each; the pages that go() removes add none.
    EXPECT_EQ(locations.count(), 4);
    EXPECT_EQ(locations.last().at(0).toString(), routes::cook);
}

// Back from a planner page opened alone (at the start, or by go() as a
// notification opens one) leads to the planner, whatever destination the
// shell shows below; one pushed over a page pops to it, and a page of
// another route opened alone shows the shell as it is.
TEST_F(AppRouterTest, APlannerPageOpenedAloneGoesBackToThePlanner)
{
    // The page is opened alone while the shell below stands at index 0, so returning to the
    // planner here cannot come from the branch that was already selected.
    Router &r = start(routes::shoppingList);
    ASSERT_EQ(r.shell().currentIndex(), 0);
    ASSERT_TRUE(r.canPop());
    r.pop();
    EXPECT_EQ(r.location(), routes::planner);
    EXPECT_EQ(r.rootDepth(), 0);

    // The collection is selected first so that the two ways back differ. The recipe pops to the
    // event it was pushed over, then the event, opened by go(), pops to the planner instead of the
    // collection.
    r.go(routes::collection);
    r.go(QStringLiteral("/planner/events/ev-1"));
    r.push(recipeDetailLocation(QStringLiteral("over-the-event")));
    r.pop();
    EXPECT_EQ(r.location(), QStringLiteral("/planner/events/ev-1"));
    r.pop();
    EXPECT_EQ(r.location(), routes::planner);

    // The same kind of planner page returns to the collection this time, because push() placed it
    // over that page.
    r.go(routes::collection);
    r.push(QStringLiteral("/planner/logs/log-1"));
    r.pop();
    EXPECT_EQ(r.location(), routes::collection);

    // A recipe is not a planner page, so even when opened alone it uncovers the shell as it was
    // left, at the collection.
    r.go(recipeDetailLocation(QStringLiteral("alone")));
    r.pop();
    EXPECT_EQ(r.location(), routes::collection);
}

TEST_F(AppRouterTest, UnknownLocationShowsANotFoundPageThatCanBeLeft)
{
    Router &r = start();
    // No route matches this path, yet the push still adds a page to the stack, so it can be popped
    // like any other.
    r.push(QStringLiteral("/nowhere/at/all"));
    auto *page = qobject_cast<NotFoundScreen *>(r.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title(), QStringLiteral("Page not found"));
    // The router is found from the page widget itself, which is how a page can navigate without
    // being handed a router.
    EXPECT_EQ(Router::of(page), &r);
    ASSERT_TRUE(r.canPop());
    r.pop();
    EXPECT_EQ(r.location(), routes::discover);
}

TEST_F(AppRouterTest, TheNotFoundPagesBackButtonPopsThroughTheRouterOfItsTree)
{
    Router &r = start();
    r.go(routes::planner);
    r.push(QStringLiteral("/planner/nothing/here"));
    // The button is looked up by its object name, so renaming "page-back" in the page breaks this
    // test.
    auto *back = r.currentPage()->findChild<ClickableWidget *>(QStringLiteral("page-back"));
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_EQ(r.rootDepth(), 0);
    EXPECT_EQ(r.location(), routes::planner);
}

// A router with a page inside the planner branch, to see each branch keep its stack.
TEST(BranchStacks, SwitchingKeepsEachBranchsPagesAndResetReturnsToTheBranchScreen)
{
    // Motion is off so that the checks right after each navigation need not wait for the fade
    // given to the note route.
    motion::setEnabled(false);
    Router router;
    for (const QString &path : routes::branches()) {
        router.addBranch(path, [](const RouteMatch &match, QWidget *parent) { return new ProbeScreen(match.location, parent); });
    }
    // The first argument is the branch index: 1 is the planner, the second of the paths added
    // above.
    router.addBranchRoute(1, QStringLiteral("/planner/notes/:noteId"), PageTransition::fade(300, 300),
                          [](const RouteMatch &match, QWidget *parent) {
                              return new ProbeScreen(match.parameter(QStringLiteral("noteId")), parent);
                          });
    router.start(routes::planner);
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    layout->addWidget(router.rootWidget());
    host.show();

    NavigationShell &shell = router.shell();
    QWidget *plannerScreen = router.currentPage();
    router.push(QStringLiteral("/planner/notes/n1"));
    QWidget *note = router.currentPage();
    // The planner screen and the note on top of it make a depth of 2.
    EXPECT_EQ(shell.branchDepth(1), 2);
    EXPECT_EQ(router.rootDepth(), 0); // inside the branch, not above the shell

    // Leaving for another branch and coming back must show the same note object, so the pages of a
    // hidden branch are kept and not rebuilt.
    shell.goBranch(2);
    EXPECT_EQ(router.location(), routes::cook);
    shell.goBranch(1);
    EXPECT_EQ(router.currentPage(), note);
    EXPECT_EQ(router.location(), QStringLiteral("/planner/notes/n1"));

    QSignalSpy reset(&shell, &NavigationShell::branchReset);
    // Passing true for the branch already shown drops the pages above its first screen, taking the
    // depth from 2 to 1.
    shell.goBranch(1, true);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(shell.branchDepth(1), 1);
    EXPECT_EQ(router.currentPage(), plannerScreen); // the branch screen itself is kept
    EXPECT_EQ(router.location(), routes::planner);
}

// Each page is made inside the stack it shows in: a page moved there after it
// was made would have every widget styled again.
TEST(PagePlacement, NoPageIsStyledAgainWhenItShows)
{
    motion::setEnabled(false);
    QWidget host;
    // A style sheet on the host makes a later move into its tree a style change for the page
    // moved. Without it the counters could stay at 0 even for a misplaced page.
    host.setStyleSheet(QStringLiteral("QWidget { color: black; }"));
    // The stack owns the pages; the guarded pointers become null if one is deleted, instead of
    // dangling.
    QVector<QPointer<ProbeScreen>> pages;
    const auto probe = [&pages](const QString &value, QWidget *parent) {
        pages.append(new ProbeScreen(value, parent));
        return pages.last().data();
    };
    Router router;
    for (const QString &path : routes::branches()) {
        router.addBranch(path, [probe](const RouteMatch &match, QWidget *parent) { return probe(match.location, parent); });
    }
    router.addBranchRoute(1, QStringLiteral("/planner/notes/:noteId"), PageTransition::none(),
                          [probe](const RouteMatch &match, QWidget *parent) { return probe(match.location, parent); });
    router.addRoute(QStringLiteral("/recipes/:recipeId"), PageTransition::none(),
                    [probe](const RouteMatch &match, QWidget *parent) { return probe(match.location, parent); });
    // The first page is deferred so that it is made once the root widget is already inside the
    // styled host, like the pages pushed later.
    router.start(routes::discover, Router::InitialPage::Defer);
    auto *layout = new QVBoxLayout(&host);
    layout->addWidget(router.rootWidget());
    host.show();

    router.buildInitialPage();
    // The note belongs to the planner branch, so this push also builds the planner screen beneath
    // it, which accounts for one of the four pages.
    router.push(QStringLiteral("/planner/notes/n1"));
    router.push(QStringLiteral("/recipes/r1"));
    // Delivers events still queued, so that a late style change is counted before the check.
    QCoreApplication::processEvents();

    ASSERT_EQ(pages.size(), 4); // the library, the planner, its note and the recipe
    for (const QPointer<ProbeScreen> &page : std::as_const(pages)) {
        SCOPED_TRACE(page->value.toStdString());
        EXPECT_EQ(page->styleChanges, 0);
    }
}

// A window may put its frame on screen before the first screen is built.
class DeferredInitialPage : public ::testing::Test
{
protected:
    void SetUp() override { motion::setEnabled(false); }

    // The five destinations, a page inside the planner and a detail route,
    // started at `initial` with its page deferred.
    std::unique_ptr<Router> start(const QString &initial)
    {
        auto router = std::make_unique<Router>();
        for (const QString &path : routes::branches()) {
            router->addBranch(path, [this](const RouteMatch &match, QWidget *parent) {
                // Counts branch screens alone; the note and recipe factories leave it unchanged.
                ++built;
                return new ProbeScreen(match.location, parent);
            });
        }
        router->addBranchRoute(1, QStringLiteral("/planner/notes/:noteId"), PageTransition::none(),
                               [](const RouteMatch &match, QWidget *parent) {
                              return new ProbeScreen(match.parameter(QStringLiteral("noteId")), parent);
                          });
        router->addRoute(QStringLiteral("/recipes/:recipeId"), PageTransition::none(),
                         [](const RouteMatch &match, QWidget *parent) {
                             return new ProbeScreen(match.parameter(QStringLiteral("recipeId")), parent);
                         });
        router->start(initial, Router::InitialPage::Defer);
        return router;
    }

    // Shared by the factories of start(), which capture the fixture and so must not outlive it.
    int built = 0;
};

TEST_F(DeferredInitialPage, SelectsTheDestinationAndBuildsItsPageOnlyWhenAsked)
{
    auto router = start(routes::planner);

    EXPECT_EQ(built, 0);
    EXPECT_TRUE(router->hasPendingInitialPage());
    // The branch and the location are set at the start, before the page exists, so a window can
    // already show the right destination; currentPage() is null until the build.
    EXPECT_EQ(router->shell().currentIndex(), 1);
    EXPECT_EQ(router->location(), routes::planner);
    EXPECT_EQ(router->currentPage(), nullptr);

    QSignalSpy located(router.get(), &Router::locationChanged);
    router->buildInitialPage();
    // The second call finds nothing pending and does nothing, so the count stays at 1.
    router->buildInitialPage();
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(router->hasPendingInitialPage());
    ASSERT_NE(router->currentPage(), nullptr);
    EXPECT_EQ(static_cast<ProbeScreen *>(router->currentPage())->value, routes::planner);
    EXPECT_EQ(located.count(), 0); // the location was reported at the start already
}

TEST_F(DeferredInitialPage, AnyNavigationBuildsThePendingPageFirstAndALateBuildChangesNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(Router &)> navigate;
        QString location;
        // The expected depth of the planner branch, where the initial page counts as 1 and a note
        // pushed over it makes 2. A depth of 0 would mean that the navigation skipped the pending
        // page.
        int plannerDepth;
    };
    const Case cases[] = {
        {"push inside the branch", [](Router &r) { r.push(QStringLiteral("/planner/notes/n1")); },
         QStringLiteral("/planner/notes/n1"), 2},
        {"go elsewhere", [](Router &r) { r.go(routes::settings); }, routes::settings, 1},
        {"pick a destination", [](Router &r) { r.shell().goBranch(2); }, routes::cook, 1},
        {"open a detail page", [](Router &r) { r.push(QStringLiteral("/recipes/r1")); }, QStringLiteral("/recipes/r1"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new router, because the pending page can be built just once.
        auto router = start(routes::planner);
        c.navigate(*router);
        // This call comes after the navigation has built the page; it must neither add a second
        // one nor move the router back to the planner.
        router->buildInitialPage();
        EXPECT_EQ(router->location(), c.location);
        EXPECT_EQ(router->shell().branchDepth(1), c.plannerDepth); // the initial page was built, once
    }
}

// The deferral asked for by start() does not apply to a page above the shell: the recipe exists at
// once, at root depth 1, with nothing left pending.
TEST_F(DeferredInitialPage, ADetailLocationIsBuiltAtOnce)
{
    auto router = start(QStringLiteral("/recipes/r1"));
    EXPECT_FALSE(router->hasPendingInitialPage());
    EXPECT_EQ(router->rootDepth(), 1);
    EXPECT_EQ(static_cast<ProbeScreen *>(router->currentPage())->value, QStringLiteral("r1"));
}
