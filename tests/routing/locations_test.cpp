/*
 * Checks that the location helpers and the router agree on how identifiers are written in a path.
 * Each table row is encoded by a helper, compared with the expected text and then matched by a
 * router that holds the detail patterns, which must return the original identifier. Further tests
 * cover empty and missing parameters, paths of the wrong length, queries and the choice of the
 * initial location.
 */
#include "routing/cook_log_detail_location.h"
#include "routing/grill_event_timeline_location.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct LocationCase
{
    const char *name;
    // The helper under test, called with the identifier alone.
    QString (*location)(const QString &);
    const char *pattern;
    const char *parameter;
    QString id;
    // Holds UTF-8 text that is already percent-encoded; the slash in "a/b c" becomes %2F and the
    // blank %20, so the identifier stays one path segment.
    const char *expected;
};

const LocationCase locationCases[] = {
    {"plain recipe id", recipeDetailLocation, "/recipes/:recipeId", "recipeId", QStringLiteral("abc"), "/recipes/abc"},
    {"slash and blank", recipeDetailLocation, "/recipes/:recipeId", "recipeId", QStringLiteral("a/b c"),
     "/recipes/a%2Fb%20c"},
    {"non-ASCII letter, every UTF-8 byte", grillEventTimelineLocation, "/planner/events/:eventId", "eventId",
     QStringLiteral("grill-é"), "/planner/events/grill-%C3%A9"},
    {"unreserved marks kept", grillEventTimelineLocation, "/planner/events/:eventId", "eventId",
     QStringLiteral("A-z_0.9!~*'()"), "/planner/events/A-z_0.9!~*'()"},
    {"reserved characters encoded upper-case", cookLogDetailLocation, "/planner/logs/:logId", "logId",
     QStringLiteral("%?#&=+:@"), "/planner/logs/%25%3F%23%26%3D%2B%3A%40"},
    {"uuid", cookLogDetailLocation, "/planner/logs/:logId", "logId",
     QStringLiteral("3c136ef0-047a-4eaa-88da-0f4d44f1a6c7"), "/planner/logs/3c136ef0-047a-4eaa-88da-0f4d44f1a6c7"},
    {"emoji outside the BMP", recipeDetailLocation, "/recipes/:recipeId", "recipeId", QStringLiteral("🔥"),
     "/recipes/%F0%9F%94%A5"},
};

} // namespace

TEST(LocationHelpers, EncodeTheIdentifierAndTheRouterGivesItBackUnchanged)
{
    Router router;
    // All the patterns share one router, so a match also proves that the right route was picked.
    for (const char *pattern : {"/planner/events/:eventId", "/planner/logs/:logId", "/recipes/:recipeId"}) {
        router.addRoute(QString::fromLatin1(pattern), PageTransition::none(), [](const RouteMatch &, QWidget *parent) {
            return new QWidget(parent);
        });
    }
    for (const auto &c : locationCases) {
        SCOPED_TRACE(c.name);
        const QString location = c.location(c.id);
        EXPECT_EQ(location, QString::fromUtf8(c.expected));

        const auto match = router.match(location);
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->pattern, QString::fromLatin1(c.pattern));
        // Decoding must happen after the path is split: "a%2Fb%20c" is one segment and gives "a/b
        // c", where decoding first would give two segments and no match.
        EXPECT_EQ(match->parameter(QString::fromLatin1(c.parameter)), c.id);
    }
}

TEST(LocationHelpers, MissingParameterReadsAsEmptyAndOtherPathsDoNotMatch)
{
    Router router;
    // The factories are left empty because match() is the one operation used here and no page is
    // built.
    router.addRoute(QStringLiteral("/recipes/:recipeId"), PageTransition::none(), {});
    router.addRoute(QStringLiteral("/planner/shopping"), PageTransition::none(), {});

    // The trailing slash leaves an empty segment, which still matches with an empty parameter. An
    // unknown name reads as empty too, so the two cannot be told apart by value.
    const auto empty = router.match(QStringLiteral("/recipes/"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->parameter(QStringLiteral("recipeId")), QString());
    EXPECT_EQ(empty->parameter(QStringLiteral("nothing")), QString());

    EXPECT_FALSE(router.match(QStringLiteral("/recipes/a/b")).has_value());
    EXPECT_FALSE(router.match(QStringLiteral("/planner/shopping/list")).has_value());
    // The query takes no part in matching, while an extra segment such as "/list" prevents it.
    EXPECT_TRUE(router.match(QStringLiteral("/planner/shopping?from=event")).has_value());
}

// Both "/" and an empty route fall back to the discover page; any other route in the table is
// returned as it is, with its percent-encoding untouched.
TEST(InitialLocation, DefaultRouteSlashOpensDiscover)
{
    const struct
    {
        const char *defaultRoute;
        const char *expected;
    } cases[] = {
        {"/", "/discover"},
        {"", "/discover"},
        {"/cook", "/cook"},
        {"/recipes/a%2Fb", "/recipes/a%2Fb"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(routes::initialLocation(QString::fromLatin1(c.defaultRoute)), QString::fromLatin1(c.expected))
            << c.defaultRoute;
    }
}
