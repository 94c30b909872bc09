/*
 * Feeds fixed inputs to the functions that turn cook values into text and typed text into values,
 * and compares the exact results. Most tests walk a table whose rows lie on and right beside the
 * limits, and many texts are checked in English and Hungarian. No widget is created and the tests
 * share only the two constant localizations, so they can run in any order. Bad input is answered
 * with an empty optional or a flag for the field, not with an exception.
 */
#include "ui/cook/view_models/cook_formatting.h"
#include "ui/core/widgets/probe_history_chart.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const AppLocalizationsEn en;
const AppLocalizationsHu hu;

TEST(CookFormattingTest, RemainingTimesReadAsClockFaces)
{
    // Part seconds are dropped, so 999 ms still reads 0:00, and so does a negative time. The hours
    // appear from 3600 s on: 3725 s is 1 hour, 2 minutes and 5 seconds. Longer times stop at
    // 24:00:00, as the 30 h row shows.
    const struct
    {
        std::chrono::milliseconds duration;
        const char *expected;
    } cases[] = {
        {-5s, "0:00"},   {0s, "0:00"},       {999ms, "0:00"},    {59s, "0:59"},     {65s, "1:05"},
        {600s, "10:00"}, {3600s, "1:00:00"}, {3725s, "1:02:05"}, {24h, "24:00:00"}, {30h, "24:00:00"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatCookDuration(c.duration), QString::fromUtf8(c.expected)) << c.duration.count() << " ms";
    }
}

TEST(CookFormattingTest, TimerIntervalsPickTheLargestWholeUnitInBothLanguages)
{
    // The unit is the largest one that divides the time evenly. 5400 s is one and a half hours and
    // so reads 90 min, while 7200 s reads 2 hours; 61 s stays in seconds. Zero is raised to 1
    // second and 48 h is lowered to 24 hours.
    const struct
    {
        std::chrono::milliseconds duration;
        const char *english;
        const char *hungarian;
    } cases[] = {
        // A no-break space keeps each number with its unit.
        {0s, "1\u00a0second", "1\u00a0másodperc"},     {90s, "90\u00a0seconds", "90\u00a0másodperc"},
        {61s, "61\u00a0seconds", "61\u00a0másodperc"}, {60s, "1\u00a0min", "1\u00a0perc"},
        {300s, "5\u00a0min", "5\u00a0perc"},           {5400s, "90\u00a0min", "90\u00a0perc"},
        {3600s, "1\u00a0hour", "1\u00a0óra"},          {7200s, "2\u00a0hours", "2\u00a0óra"},
        {48h, "24\u00a0hours", "24\u00a0óra"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatCookTimerInterval(c.duration, en), QString::fromUtf8(c.english)) << c.duration.count();
        EXPECT_EQ(formatCookTimerInterval(c.duration, hu), QString::fromUtf8(c.hungarian)) << c.duration.count();
    }
}

TEST(CookFormattingTest, TimerDialogChecksEachFieldOnItsOwn)
{
    // Minutes must be a whole number from 1 to 1440, so a fraction or a number too large for an
    // int is refused and not cut or wrapped. The last label, a no-break space and U+FEFF, must
    // count as blank; QString::trimmed() alone would leave the U+FEFF in place.
    const struct
    {
        const char *label;
        const char *minutes;
        bool labelRefused;
        bool minutesRefused;
    } cases[] = {
        {"Rest", "1", false, false},        {"Rest", "1440", false, false},
        {"Rest", "0", false, true},         {"Rest", "1441", false, true},
        {"Rest", "", false, true},          {"Rest", "-5", false, true},
        {"Rest", "2.5", false, true},       {"Rest", "99999999999", false, true},
        {"   ", "5", true, false},          {"", "0", true, true},
        {"\u00a0\ufeff", "5", true, false},
    };
    for (const auto &c : cases) {
        const TimerDraftCheck check = checkTimerDraft(QString::fromUtf8(c.label), QString::fromUtf8(c.minutes));
        EXPECT_EQ(check.labelRefused, c.labelRefused) << c.label << " / " << c.minutes;
        EXPECT_EQ(check.minutesRefused, c.minutesRefused) << c.label << " / " << c.minutes;
        // One refused field is enough to withhold the draft, so a caller that has a draft needs no
        // further check of the flags.
        EXPECT_EQ(check.draft.has_value(), !c.labelRefused && !c.minutesRefused);
    }
}

TEST(CookFormattingTest, TimerDraftIsTrimmedAndCountsMinutes)
{
    // Only the outer spaces go, and the 90 minutes become a duration equal to 5400 s.
    const TimerDraftCheck check = checkTimerDraft(QStringLiteral("  Rest the brisket "), QStringLiteral("90"));
    ASSERT_TRUE(check.draft);
    EXPECT_EQ(*check.draft, (TimerDraft{QStringLiteral("Rest the brisket"), 5400s}));
    // Values outside 1 to 1440 move to the nearer end, so the dialog never starts with minutes it
    // would refuse.
    EXPECT_EQ(timerDialogInitialMinutes(0), 1);
    EXPECT_EQ(timerDialogInitialMinutes(5000), 1440);
    EXPECT_EQ(timerDialogInitialMinutes(12), 12);
}

TEST(CookFormattingTest, TemperatureEntriesAcceptCommaOrPointWithinTheirRanges)
{
    const struct
    {
        const char *text;
        std::optional<double> target;
        std::optional<double> manual;
    } cases[] = {
        {"68,5", 68.5, 68.5}, {" 68.5 ", 68.5, 68.5}, {"0", 0.0, 0.0},   {"150", 150.0, 150.0},
        {"150.1", {}, 150.1}, {"150.5", {}, 150.5},   {"6,8.5", {}, {}}, {"1e2", {}, {}},
        {"", {}, {}},         {"-", {}, {}},          {"inf", {}, {}},   {"-50", {}, -50.0},
        {"-50.1", {}, {}},    {"350", {}, 350.0},     {"351", {}, {}},   {".5", 0.5, 0.5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(checkProbeTargetEntry(QString::fromUtf8(c.text)), c.target) << c.text;
        EXPECT_EQ(checkManualReadingEntry(QString::fromUtf8(c.text)), c.manual) << c.text;
    }
}

TEST(CookFormattingTest, TemperaturesShowOneDecimalInTheLanguagesFormButTheTargetFieldStartsWithAPoint)
{
    EXPECT_EQ(formatCelsius(63.5, en), QStringLiteral("63.5"));
    EXPECT_EQ(formatCelsius(63.5, hu), QStringLiteral("63,5"));
    // The minus sign survives rounding to zero, and 1000 below gets no thousands separator.
    EXPECT_EQ(formatCelsius(-0.04, en), QStringLiteral("-0.0"));
    EXPECT_EQ(formatCelsius(1000, hu), QStringLiteral("1000,0"));
    // This function takes no localization, so the field's text has a point whatever the language.
    EXPECT_EQ(probeTargetInitialText(68.0), QStringLiteral("68.0"));
    EXPECT_EQ(probeTargetInitialText(std::nullopt), QString());
}

TEST(CookFormattingTest, SignalLabelsFollowTheStrengthBands)
{
    // Each band includes its weaker end: -60 is still strong and -75 still medium, while one step
    // lower falls into the next band.
    const struct
    {
        std::optional<int> dbm;
        const char *english;
        const char *hungarian;
    } cases[] = {
        {std::nullopt, "Signal unknown", "Ismeretlen jelerősség"},
        {0, "Strong signal", "Erős jel"},
        {-60, "Strong signal", "Erős jel"},
        {-61, "Medium signal", "Közepes jel"},
        {-75, "Medium signal", "Közepes jel"},
        {-76, "Weak signal", "Gyenge jel"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(probeSignalLabel(c.dbm, en), QString::fromUtf8(c.english));
        EXPECT_EQ(probeSignalLabel(c.dbm, hu), QString::fromUtf8(c.hungarian));
    }
    EXPECT_EQ(probeBatteryLabel(TemperatureProbeBatteryState::Low, en), QStringLiteral("Low battery"));
    EXPECT_EQ(probeBatteryLabel(TemperatureProbeBatteryState::Charging, hu), QStringLiteral("Töltés alatt"));
    // A battery in order has no label at all, so callers must handle the empty result.
    EXPECT_EQ(probeBatteryLabel(TemperatureProbeBatteryState::Okay, en), std::nullopt);
    EXPECT_EQ(probeFreshnessLabel(TemperatureProbeFreshness::Aging, en), QStringLiteral("Delayed"));
    EXPECT_EQ(probeFreshnessLabel(TemperatureProbeFreshness::Lost, hu), QStringLiteral("Jel elveszett"));
}

TEST(CookFormattingTest, HeatCurveSummaryCountsSamplesAndWholeMinutes)
{
    const QDateTime start(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // Places one point at each given second after `start`. The temperature stays at 60.0, as the
    // summary texts below give only the count and the time span.
    auto curve = [&](std::vector<qint64> seconds) {
        std::vector<TemperatureProbeHistoryPoint> points;
        for (qint64 s : seconds) {
            points.push_back({60.0, start.addSecs(s)});
        }
        return points;
    };
    // The span runs from the first point to the last, so a single point has none and gets the
    // "less than" wording.
    EXPECT_EQ(heatCurveSummaryText(curve({0}), en), QStringLiteral("1 sample · less than 1\u00a0minute"));
    EXPECT_EQ(heatCurveSummaryText(curve({0}), hu), QStringLiteral("1 minta · kevesebb mint 1\u00a0perc"));
    EXPECT_EQ(heatCurveSummaryText(curve({0, 65 * 60}), en), QStringLiteral("2 samples · 1\u00a0h 5\u00a0min"));
    EXPECT_EQ(heatCurveSummaryText(curve({0, 65 * 60}), hu), QStringLiteral("2 minta · 1\u00a0óra 5\u00a0perc"));
    // Seconds left over are dropped: 119 s gives 1 minute and 3599 s gives 59. From 3600 s the
    // text changes to hours and minutes and keeps a zero for the minutes.
    EXPECT_EQ(heatCurveSummaryText(curve({0, 30, 119}), en), QStringLiteral("3 samples · 1\u00a0minute"));
    EXPECT_EQ(heatCurveSummaryText(curve({0, 3599}), en), QStringLiteral("2 samples · 59\u00a0minutes"));
    EXPECT_EQ(heatCurveSummaryText(curve({0, 3600}), en), QStringLiteral("2 samples · 1\u00a0h 0\u00a0min"));
}

} // namespace
