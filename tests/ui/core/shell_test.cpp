/*
 * Runs the real router and adaptive shell inside a plain host widget and checks how navigation
 * follows width, clicks, language and messages. The fixture registers blank pages, starts the
 * router and puts its root widget in the host; each test then resizes the host or clicks
 * destinations and reads the result from the shell and the router. A test has to call start before
 * it touches the shell, because the router exists only from then on. Layout and language changes
 * are partly delivered as posted events, so tests flush these before measuring.
 */
#include "l10n/app_localizations.h"
#include "routing/route_paths.h"
#include "ui/core/shell/adaptive_home_shell.h"
#include "ui/core/shell/app_router.h"
#include "ui/core/themes/theme_manager.h"
#include "ui/core/ui/brand_navigation_icon.h"
#include "ui/core/widgets/message_bar.h"
#include "ui/core/widgets/navigation_rail.h"
#include "ui/motion/motion.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QRawFont>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include "support/ui_test_setup.h"

#include <gtest/gtest.h>

namespace {

// In branch order, which is also the left-to-right order on the bar; tests compare whole lists
// with it, so a reordering fails as well as a missing key.
const QStringList destinationKeys = {
    QStringLiteral("home-destination-discover"), QStringLiteral("home-destination-planner"),
    QStringLiteral("home-destination-cook"), QStringLiteral("home-destination-collection"),
    QStringLiteral("home-destination-settings"),
};

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(); }

    // The app's router, with a page inside the planner branch for reset checks.
    void start(int width)
    {
        if (router) {
            // A second start: the first one's screens go before the router they use.
            delete host.layout();
            // Direct children only: each one deletes its own descendants, so a recursive list
            // would hold pointers already freed by the time they were reached.
            qDeleteAll(host.findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
            router.reset();
        }
        router = std::make_unique<Router>();
        for (const QString &path : routes::branches()) {
            // Blank pages are enough, as the tests look at navigation and geometry; the parent
            // passed in owns each page.
            router->addBranch(path, [](const RouteMatch &, QWidget *parent) { return new QWidget(parent); });
        }
        // Index 1 has to be the planner's place in the branch list. Pushing this route makes that
        // branch two pages deep, which gives a reset something to undo.
        router->addBranchRoute(1, QStringLiteral("/planner/notes/:id"), PageTransition::none(),
                               [](const RouteMatch &, QWidget *parent) { return new QWidget(parent); });
        router->setShellFactory([](NavigationShell &shell) { return new AdaptiveHomeShell(shell); });
        router->start(routes::discover);
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->rootWidget());
        host.resize(width, 800);
        host.show();
        QCoreApplication::sendPostedEvents();
    }

    // The unchecked cast holds because the shell factory in start creates exactly this type; it
    // needs a started router.
    AdaptiveHomeShell *shell() const { return static_cast<AdaptiveHomeShell *>(router->shellWidget()); }

    // The bar's destinations, left to right.
    QList<NavigationDestinationItem *> barItems() const
    {
        // A rail's items are of the same class but carry no such key, so the name filter leaves
        // the list empty when only a rail is present. Sorting by x is needed because findChildren
        // follows the object tree, not the place on screen.
        auto items = shell()->findChildren<NavigationDestinationItem *>();
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](auto *item) { return !item->objectName().startsWith(u"home-destination-"); }),
                    items.end());
        std::sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        return items;
    }

    // Declared before the host on purpose of order: members are destroyed in reverse, so the host
    // and the screens in it go first, while the router they use still exists.
    std::unique_ptr<Router> router;
    QWidget host;
};

} // namespace

TEST_F(ShellTest, LayoutFollowsTheWidthAndOnlyTheBarCarriesKeys)
{
    // Each width sits on one side of a limit: 1180 and 760 are the first widths of the extended
    // and the compact rail, and one pixel less falls to the next smaller layout.
    const struct
    {
        int width;
        AdaptiveHomeShell::Layout layout;
    } cases[] = {
        {1180, AdaptiveHomeShell::Layout::ExtendedRail},
        {1179, AdaptiveHomeShell::Layout::CompactRail},
        {760, AdaptiveHomeShell::Layout::CompactRail},
        {759, AdaptiveHomeShell::Layout::BottomBar},
    };
    // One shell passes through all the widths, so the cases also cover replacing the navigation of
    // a living shell.
    start(1280);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        host.resize(c.width, 800);
        // The host's layout has no margins, so the shell gets the full width; if it did not, the
        // limits below would be tested at the wrong value.
        ASSERT_EQ(shell()->width(), c.width);
        EXPECT_EQ(shell()->currentLayout(), c.layout);

        if (c.layout == AdaptiveHomeShell::Layout::BottomBar) {
            auto *bar = qobject_cast<NavigationBar *>(shell()->navigation());
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->height(), 82);
            // QRect::bottom() is the last row inside the rectangle, hence the minus one: in a
            // shell 800 high the bar spans rows 718 to 799.
            EXPECT_EQ(bar->geometry().bottom(), shell()->height() - 1);
            QStringList keys;
            for (auto *item : barItems()) {
                keys << item->objectName();
            }
            EXPECT_EQ(keys, destinationKeys);
        } else {
            auto *rail = qobject_cast<NavigationRail *>(shell()->navigation());
            ASSERT_NE(rail, nullptr);
            EXPECT_EQ(rail->mode(), c.layout == AdaptiveHomeShell::Layout::ExtendedRail
                                        ? NavigationRail::Mode::Extended
                                        : NavigationRail::Mode::Compact);
            EXPECT_TRUE(barItems().isEmpty());
            // The leading brand tile: the cook picture, selected, size 38.
            auto tiles = rail->findChildren<BrandNavigationIcon *>();
            ASSERT_FALSE(tiles.isEmpty());
            EXPECT_EQ(tiles.first()->iconName(), QStringLiteral("cook"));
            EXPECT_TRUE(tiles.first()->isSelected());
            EXPECT_EQ(tiles.first()->iconSize(), 38);
        }
    }
    // NaN compares false with every limit, so a width that is not a number has to end in the
    // narrowest layout.
    EXPECT_EQ(AdaptiveHomeShell::layoutForWidth(std::numeric_limits<qreal>::quiet_NaN()),
              AdaptiveHomeShell::Layout::BottomBar);
}

TEST_F(ShellTest, PickingSwitchesBranchesAndPickingTheCurrentOneResetsIt)
{
    // 700 is below 760, so the bottom bar is up and its items can be found by key.
    start(700);
    NavigationShell &navigation = router->shell();
    navigation.goBranch(1);
    router->push(QStringLiteral("/planner/notes/n1"));
    // Leaving the planner with the note still open sets up the first click, which has to bring
    // that page back.
    navigation.goBranch(0);

    auto *planner = shell()->findChild<NavigationDestinationItem *>(QStringLiteral("home-destination-planner"));
    ASSERT_NE(planner, nullptr);
    QTest::mouseClick(planner, Qt::LeftButton);
    EXPECT_EQ(navigation.currentIndex(), 1);
    EXPECT_EQ(navigation.branchDepth(1), 2); // where it was left
    EXPECT_TRUE(planner->isSelected());

    QTest::mouseClick(planner, Qt::LeftButton);
    EXPECT_EQ(navigation.currentIndex(), 1);
    // The second click finds the planner already current, so its stack drops from two pages to its
    // root and the location follows.
    EXPECT_EQ(navigation.branchDepth(1), 1);
    EXPECT_EQ(router->location(), routes::planner);
}

TEST_F(ShellTest, LanguageSwitchRelabelsTheNavigationInPlace)
{
    start(700);
    // Holds the item pointers themselves, so the later comparison fails if the switch rebuilds the
    // items, even with the right labels.
    const auto before = barItems();
    ASSERT_EQ(before.size(), 5);
    EXPECT_EQ(before[1]->label(), QStringLiteral("Planner"));

    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    QCoreApplication::sendPostedEvents();

    const auto after = barItems();
    EXPECT_EQ(after, before); // the same widgets, relabelled
    QStringList labels;
    QStringList keys;
    for (auto *item : after) {
        labels << item->label();
        keys << item->objectName();
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Felfedezés"), QStringLiteral("Tervező"), QStringLiteral("Sütés"),
                                   QStringLiteral("Gyűjtemény"), QStringLiteral("Beállítások")}));
    EXPECT_EQ(keys, destinationKeys);
    EXPECT_EQ(after[1]->accessibleName(), QStringLiteral("Tervező"));

    // A rail built afterwards speaks the new language too.
    host.resize(1200, 800);
    // At 1200 the shell has changed to the extended rail. Its items are reached by zero-based
    // index, as they have no keys; 3 is the collection.
    auto *rail = shell()->navigation();
    EXPECT_EQ(rail->item(3)->label(), QStringLiteral("Gyűjtemény"));
}

TEST_F(ShellTest, DestinationLabelsReallyRenderTheirGlyphs)
{
    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    start(700);
    NavigationDestinationItem *item = barItems().at(1); // "Tervező"
    const QFont font = appTheme().font(TextStyle::LabelMedium);
    // A raw font stands for one physical font without the fallback fonts QFont would merge in, so
    // a letter such as "ő" has to be in the font itself.
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_TRUE(raw.isValid());
    for (const QChar ch : item->label()) {
        EXPECT_TRUE(raw.supportsCharacter(ch)) << "no glyph for U+" << std::hex << int(ch.unicode());
    }

    // Ink below the tile, where the label is: text pixels differ from the bar.
    QImage image(item->size(), QImage::Format_ARGB32);
    // Filled with the bar's own colour, so that whatever the item leaves unpainted counts as
    // background and not as ink.
    image.fill(appTheme().colors.surfaceContainerLow);
    item->render(&image);
    const QRgb background = appTheme().colors.surfaceContainerLow.rgb();
    int ink = 0;
    // Only the lowest 24 rows are counted, which keeps the icon's pixels from passing for text.
    for (int y = item->height() - 24; y < item->height(); ++y) {
        for (int x = 0; x < item->width(); ++x) {
            ink += image.pixel(x, y) != background ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 40);
}

// A message over the window stands above the bottom navigation bar, never
// over its destinations; beside a rail it keeps to the window's bottom.
// Neither the page nor the bar moves as it comes and goes.
TEST_F(ShellTest, AMessageStandsAboveTheBottomBar)
{
    // The second width calls start again on the same host, so this loop also goes through the
    // teardown there.
    for (const int width : {700, 1280}) {
        start(width);
        const auto pagePlace = [this] {
            QWidget *page = router->currentPage();
            return QRect(page->mapTo(&host, QPoint(0, 0)), page->size());
        };
        const auto *bar = shell()->findChild<NavigationBar *>();
        // Beside a rail there may be no bar at all; an empty rectangle before and after then
        // compares equal.
        const auto barPlace = [&] { return bar ? QRect(bar->mapTo(&host, QPoint(0, 0)), bar->size()) : QRect(); };
        const QRect page = pagePlace();
        const QRect barBefore = barPlace();
        MessageBar *message = MessageBar::showMessage(&host, QStringLiteral("Saved."), QString(), 0);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(pagePlace(), page) << width;
        EXPECT_EQ(barPlace(), barBefore) << width;

        const QRect messageArea(message->mapTo(&host, QPoint(0, 0)), message->size());
        if (width == 700) {
            ASSERT_TRUE(bar && bar->isVisible());
            EXPECT_LE(messageArea.bottom(), bar->mapTo(&host, QPoint(0, 0)).y()) << width;

            // Shown while a page hid the shell, it moves up once the bar shows again.
            delete message;
            shell()->hide();
            // The pointer now holds the second message, so the dismissal and the checks after it
            // apply to that one.
            message = MessageBar::showMessage(&host, QStringLiteral("Saved."), QString(), 0);
            shell()->show();
            QCoreApplication::sendPostedEvents();
            // Mapping the point at the full height gives the edge just past the last row, so equal
            // values mean the message touches the bar without covering it.
            EXPECT_LE(message->mapTo(&host, QPoint(0, message->height())).y(), bar->mapTo(&host, QPoint(0, 0)).y());
        } else {
            EXPECT_FALSE(bar && bar->isVisible());
            // The host is 800 high, so the message has to reach below row 760, where a bar 82 high
            // would have kept it out.
            EXPECT_GT(messageArea.bottom(), host.height() - 40) << width;
        }
        message->dismiss();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(pagePlace(), page) << width;
        EXPECT_EQ(barPlace(), barBefore) << width;
        delete message;
    }
}
