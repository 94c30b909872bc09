/*
 * Covers the rules of the CookTimer constructor, the timer's expiry arithmetic, and how
 * CookIntervention picks one timer out of several. The constructor rules run as a table: a case
 * alters a valid set of fields, and the test compares the argument name, message and error type
 * that result. The other tests pass the evaluation time in as an argument, so nothing depends on
 * the system clock.
 */
#include "core/errors.h"
#include "domain/models/cook_intervention.h"
#include "domain/models/cook_timer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

QDateTime at(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// The three times agree with one another: created at 1000 s, lasting 60 s, due at 1060 s. The
// expiry test relies on these numbers.
CookTimer::Fields validTimerFields()
{
    return CookTimer::Fields{
        .timerId = QStringLiteral("t1"),
        .sessionId = QStringLiteral("s1"),
        .label = QStringLiteral("Fordítás"),
        .duration = seconds(60),
        .deadline = at(1060),
        .createdAt = at(1000),
        .stepIndex = 0,
    };
}

struct TimerRuleCase
{
    const char *name;
    std::function<void(CookTimer::Fields &)> change;
    const char *field;   // empty: the timer is valid
    const char *message;
    // True when the error must be a RangeError, false when it must be an ArgumentError that is not
    // one.
    bool range = false;
};

void PrintTo(const TimerRuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class CookTimerRuleTest : public ::testing::TestWithParam<TimerRuleCase>
{
};

TEST_P(CookTimerRuleTest, ConstructorKeepsTheRules)
{
    CookTimer::Fields fields = validTimerFields();
    GetParam().change(fields);
    // An empty field name marks a valid case, so a refused case has to name the argument it
    // expects, even where the message alone would identify the rule.
    if (*GetParam().field == '\0') {
        // The braces matter: with parentheses the statement would declare a new variable called
        // fields and not build a timer from the existing ones.
        EXPECT_NO_THROW(CookTimer{fields});
        return;
    }
    try {
        CookTimer timer(fields);
        ADD_FAILURE() << "accepted";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), QString::fromLatin1(GetParam().field));
        EXPECT_EQ(error.message(), QString::fromUtf8(GetParam().message));
        // The handler catches RangeError through its base class, so the cast tells the two apart.
        // It works both ways: a RangeError where a plain ArgumentError is expected fails as well.
        EXPECT_EQ(dynamic_cast<const RangeError *>(&error) != nullptr, GetParam().range);
    }
}

const char *const ids = "A cook timer requires stable identifiers.";
const char *const label = "A cook timer requires a valid label.";
const char *const utc = "Cook timer timestamps must be UTC.";

// The limits are tried on both sides: labels of 48 and 49 characters, durations of 1 s and 999 ms,
// 86,400 s and 86,401 s. Some rules cover two fields but report one name, so a missing session ID
// is reported as timerId and a local creation time as deadline. The local-time cases keep the same
// instant and change only the time specification, which is what the rule looks at.
INSTANTIATE_TEST_SUITE_P(
    Rules, CookTimerRuleTest,
    ::testing::Values(
        TimerRuleCase{"valid", [](auto &) {}, "", ""},
        TimerRuleCase{"labelOf48", [](auto &f) { f.label = QString(48, u'x'); }, "", ""},
        TimerRuleCase{"oneSecond", [](auto &f) { f.duration = seconds(1); }, "", ""},
        TimerRuleCase{"fullDay", [](auto &f) { f.duration = seconds(86'400); }, "", ""},
        TimerRuleCase{"noTimerId", [](auto &f) { f.timerId.clear(); }, "timerId", ids},
        TimerRuleCase{"noSessionId", [](auto &f) { f.sessionId.clear(); }, "timerId", ids},
        TimerRuleCase{"blankLabel", [](auto &f) { f.label = QStringLiteral(" \t"); }, "label", label},
        TimerRuleCase{"labelOf49", [](auto &f) { f.label = QString(49, u'x'); }, "label", label},
        TimerRuleCase{"underASecond", [](auto &f) { f.duration = milliseconds(999); }, "durationSeconds",
                 "must be between 1 and 86400", true},
        TimerRuleCase{"overADay", [](auto &f) { f.duration = seconds(86'401); }, "durationSeconds",
                 "must be between 1 and 86400", true},
        TimerRuleCase{"negativeStep", [](auto &f) { f.stepIndex = -1; }, "stepIndex", "Value not in range", true},
        TimerRuleCase{"localDeadline", [](auto &f) { f.deadline = f.deadline.toLocalTime(); }, "deadline", utc},
        TimerRuleCase{"localCreation", [](auto &f) { f.createdAt = f.createdAt.toLocalTime(); }, "deadline", utc},
        // The checks run in order: identifiers before the label.
        TimerRuleCase{"firstRuleWins", [](auto &f) { f.timerId.clear(); f.label.clear(); }, "timerId", ids}),
    [](const ::testing::TestParamInfo<TimerRuleCase> &info) { return std::string(info.param.name); });

TEST(CookTimerTest, ExpiresExactlyAtItsDeadlineAndNeverHasLessThanNothingLeft)
{
    const CookTimer timer(validTimerFields());

    EXPECT_FALSE(timer.isExpiredAt(at(1059)));
    // The deadline itself already counts as expired; one second earlier there is still 1 s left.
    EXPECT_TRUE(timer.isExpiredAt(at(1060)));
    EXPECT_EQ(timer.remainingAt(at(1059)), seconds(1));
    // Forty seconds past the deadline the result is held at zero, not -40 s.
    EXPECT_EQ(timer.remainingAt(at(1100)), milliseconds(0));
}

// Derives the duration from the two times so that the fields stay consistent: created at 10 and
// due at 100 gives 90 s. Session, label and step are the same for the timers made here, which
// leaves the times and the ID to decide the order.
CookTimer timer(const char *id, qint64 created, qint64 deadline)
{
    CookTimer::Fields f = validTimerFields();
    f.timerId = QString::fromLatin1(id);
    f.createdAt = at(created);
    f.deadline = at(deadline);
    f.duration = seconds(deadline - created);
    return CookTimer(f);
}

TEST(CookInterventionTest, PicksTheEarliestDeadlineThenCreationThenIdentifier)
{
    // Without timers there is no intervention, so the result tests as false.
    EXPECT_FALSE(CookIntervention::fromTimers(at(0), {}));

    // Both are due at 100, so creation decides: b (10) beats a (20), although a comes first in the
    // list and in the alphabet.
    const auto byCreation = CookIntervention::fromTimers(at(0), {timer("a", 20, 100), timer("b", 10, 100)});
    EXPECT_EQ(byCreation->timer().timerId(), QStringLiteral("b"));
    // Deadline and creation are equal here, so the smaller ID wins, again against the list order.
    const auto byId = CookIntervention::fromTimers(at(0), {timer("d", 10, 100), timer("c", 10, 100)});
    EXPECT_EQ(byId->timer().timerId(), QStringLiteral("c"));
    EXPECT_EQ(byId->state(), CookInterventionState::Upcoming);
    EXPECT_EQ(byId->remaining(), seconds(100));
    EXPECT_EQ(byId->dueCount(), 0);

    // At 200 s, y (150) and z (100) are due and x (300) is not, hence a due count of 2. The
    // earliest deadline is z's, and its remaining time is zero, not -100 s.
    const auto due = CookIntervention::fromTimers(at(200), {timer("x", 0, 300), timer("y", 0, 150), timer("z", 0, 100)});
    EXPECT_EQ(due->timer().timerId(), QStringLiteral("z"));
    EXPECT_EQ(due->state(), CookInterventionState::Due);
    EXPECT_EQ(due->dueCount(), 2);
    EXPECT_EQ(due->remaining(), milliseconds(0));
    EXPECT_EQ(due->evaluatedAt(), at(200));
}

} // namespace
