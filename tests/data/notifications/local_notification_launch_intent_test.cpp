/*
 * Runs the payload parser over a table of texts and compares the intent it returns, or the lack of
 * one, with the expected result.
 */
#include "data/services/notifications/local_notification_launch_intent.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace {

struct PayloadCase
{
    const char *label;
    std::optional<QString> payload;
    std::optional<LocalNotificationLaunchIntent> intent;
};

// One letter plus 127 gives 128 characters, the longest id accepted; the prefix and colon do not
// count. It must stay above the table, since globals in one file are initialized in order of
// definition.
const QString id128 = QString(u'a') + QString(127, u'Z');

// An id starts with an ASCII letter or digit; dots, underscores and hyphens may follow. The row
// with a trailing newline matters because a regular expression ending in $ can match just before a
// final newline.
const PayloadCase payloadCases[] = {
    {"none", std::nullopt, std::nullopt},
    {"cook timer", s("cook-timer:t-1.a_b"), CookTimerNotificationLaunchIntent{s("t-1.a_b")}},
    {"probe target", s("probe-target:9f"), ProbeTargetNotificationLaunchIntent{s("9f")}},
    {"timing plan", s("timing-plan:R1"), TimingPlanNotificationLaunchIntent{s("R1")}},
    {"grill event", s("grill-event:3f2a"), GrillEventNotificationLaunchIntent{s("3f2a")}},
    {"upper-case id", s("cook-timer:ABC-DEF"), CookTimerNotificationLaunchIntent{s("ABC-DEF")}},
    {"128 characters", s("cook-timer:") + id128, CookTimerNotificationLaunchIntent{id128}},
    {"129 characters", s("cook-timer:") + id128 + s("x"), std::nullopt},
    {"empty id", s("cook-timer:"), std::nullopt},
    {"leading dot", s("cook-timer:.a"), std::nullopt},
    {"leading underscore", s("timing-plan:_a"), std::nullopt},
    {"leading hyphen", s("grill-event:-a"), std::nullopt},
    {"blank inside", s("cook-timer:a b"), std::nullopt},
    {"slash", s("cook-timer:a/b"), std::nullopt},
    {"non-ASCII letter", s("cook-timer:á"), std::nullopt},
    {"trailing newline", s("cook-timer:abc\n"), std::nullopt},
    {"prefix in other case", s("Cook-timer:abc"), std::nullopt},
    {"leading blank", s(" cook-timer:abc"), std::nullopt},
    {"unknown prefix", s("cook-log:abc"), std::nullopt},
    {"prefix alone without colon", s("cook-timer"), std::nullopt},
};

TEST(LocalNotificationLaunchIntentTest, ParsesOnlyExactPrefixesWithSafeIdentifiers)
{
    for (const PayloadCase &c : payloadCases) {
        // EXPECT lets the loop go on after a mismatch, and the label names the row that failed.
        EXPECT_EQ(parseLocalNotificationLaunchIntent(c.payload), c.intent) << c.label;
    }
}

} // namespace
