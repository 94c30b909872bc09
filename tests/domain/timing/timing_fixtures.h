/*
 * Supplies the timing tests with short builders for plans and instants, and gtest with case names
 * and readable values. A test passes minutes per phase to plan(), which wraps the fields from
 * planFields(); tests that need to alter or break a field start from planFields() and construct
 * the plan themselves. The printers at the end serve failure messages only.
 */
#pragma once

#include "domain/models/grill_run_schedule.h"
#include "domain/models/timing_plan.h"
#include "domain/models/timing_schedule.h"

#include <QDateTime>
#include <QTimeZone>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <cctype>
#include <string>

namespace timing_fixtures {

inline QString s(const char *text) { return QString::fromUtf8(text); }

// An instant on the test day, in UTC.
inline QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2025, 6, 14), QTime(hour, minute), Qt::UTC);
}

// Minutes of one phase: a single value, or a range when max differs.
struct Phase
{
    int min;
    int max;
    // Left implicit so that a call can mix both forms: in plan(s("r"), 20, 20, {30, 45}, 10, 15)
    // each 20 becomes a phase with equal ends and the braces become a range.
    Phase(int value) : min(value), max(value) {} // NOLINT: a single value reads naturally
    Phase(int minimum, int maximum) : min(minimum), max(maximum) {}
};

// Does no checking of its own, so a test can ask for fields that TimingPlan rejects.
inline TimingPlan::Fields planFields(const QString &recipeId, Phase preparation, Phase heating, Phase cooking,
                                     Phase resting, int buffer, const QDateTime &servingAt = at(18, 0))
{
    // Designated initialisers must follow the declaration order of TimingPlan::Fields. The fixed
    // update time keeps two plans built from the same arguments alike.
    return TimingPlan::Fields{
        .recipeId = recipeId,
        .recipeTitle = LocalizedText({{s("hu"), recipeId}}, s("hu")),
        .servingAtUtc = servingAt,
        .preparationMinutes = preparation.min,
        .preparationMaximumMinutes = preparation.max,
        .grillHeatingMinutes = heating.min,
        .grillHeatingMaximumMinutes = heating.max,
        .cookingMinutes = cooking.min,
        .cookingMaximumMinutes = cooking.max,
        .restingMinutes = resting.min,
        .restingMaximumMinutes = resting.max,
        .bufferMinutes = buffer,
        .reminderEnabled = false,
        .updatedAtUtc = at(9, 0),
    };
}

inline TimingPlan plan(const QString &recipeId, Phase preparation, Phase heating, Phase cooking, Phase resting,
                       int buffer, const QDateTime &servingAt = at(18, 0))
{
    return TimingPlan(planFields(recipeId, preparation, heating, cooking, resting, buffer, servingAt));
}

// Names a parameterised case after its `label`, in the characters gtest allows.
struct LabelName
{
    template<typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param> &info) const
    {
        std::string name = info.param.label;
        for (char &c : name) {
            // The cast matters because isalnum is undefined for negative values, which a plain
            // char can hold. "buffer of 480" becomes "buffer_of_480"; labels that differ only in
            // replaced characters would end up with the same name, which gtest refuses within a
            // suite.
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    }
};

} // namespace timing_fixtures

// Readable failure output for the schedule types.
inline void PrintTo(const GrillRunSegment &g, std::ostream *os)
{
    // Indexed by the numeric value of the phase, so the order here must match the enum, and a new
    // phase needs an entry.
    static const char *const phases[] = {"prepare", "heat", "cook", "rest", "hold"};
    *os << phases[int(g.phase)] << ' ' << g.start.toString(QStringLiteral("HH:mm")).toStdString() << '-'
        << g.end.toString(QStringLiteral("HH:mm")).toStdString();
    if (g.recipeId) {
        *os << " recipe=" << g.recipeId->toStdString();
    }
    if (g.cookingLane) {
        *os << " lane=" << *g.cookingLane;
    }
    if (g.preparationLane) {
        *os << " station=" << *g.preparationLane;
    }
    if (g.grillProfileId) {
        *os << " grill=" << g.grillProfileId->toStdString();
    }
    if (g.zoneTargetTemperatureCelsius) {
        *os << " celsius=" << *g.zoneTargetTemperatureCelsius;
    }
}

// Prints the phase as its number, unlike the printer above. gtest finds PrintTo through the
// argument's namespace, which is why these overloads stand outside timing_fixtures.
inline void PrintTo(const TimingSegment &g, std::ostream *os)
{
    *os << int(g.phase) << ' ' << g.start.toString(QStringLiteral("HH:mm")).toStdString() << '-'
        << g.end.toString(QStringLiteral("HH:mm")).toStdString();
}
