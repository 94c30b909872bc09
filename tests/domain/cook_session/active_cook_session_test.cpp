/*
 * Checks which field values the ActiveCookSession constructor accepts. A table of cases feeds one
 * parameterized test, which starts from a valid set of fields, lets the case change them and then
 * builds a session. The test expects either success or an ArgumentError with the exact message.
 * Because the starting set is valid, a refusal comes from what the case changed.
 */
#include "core/errors.h"
#include "domain/models/active_cook_session.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Index 1 is the last valid step for the two steps given, so a case that sets 2 is just past the
// end. The tip ID already present counts toward the total that tooManyTipIds builds up.
ActiveCookSession::Fields validSessionFields()
{
    return ActiveCookSession::Fields{
        QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"),
        QStringLiteral("cec43eda-095b-5254-815b-ac50af160c18"),
        LocalizedText({{QStringLiteral("hu"), QStringLiteral("Cím")}}, QStringLiteral("hu")),
        LocalizedText({{QStringLiteral("hu"), QStringLiteral("Alcím")}}, QStringLiteral("hu")),
        {QStringLiteral("Első"), QStringLiteral("Második")},
        1,
        QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC),
        QStringLiteral("hu"),
        std::nullopt,
        false,
        std::nullopt,
        {QStringLiteral("tip-1")},
    };
}

struct RuleCase
{
    const char *name;
    std::function<void(ActiveCookSession::Fields &)> change;
    const char *message; // empty: the session is valid
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const RuleCase &c, std::ostream *os)
{
    *os << c.name;
}

class ActiveCookSessionRuleTest : public ::testing::TestWithParam<RuleCase>
{
};

TEST_P(ActiveCookSessionRuleTest, ConstructorKeepsTheRules)
{
    ActiveCookSession::Fields fields = validSessionFields();
    GetParam().change(fields);
    const QString expected = QString::fromUtf8(GetParam().message);
    if (expected.isEmpty()) {
        const ActiveCookSession session(fields);
        EXPECT_EQ(session.currentStepIndex(), fields.currentStepIndex);
        // This covers localStartTime too: a start given in local time is accepted and comes back
        // in UTC.
        EXPECT_EQ(session.startedAt().timeSpec(), Qt::UTC);
        return;
    }
    try {
        ActiveCookSession session(fields);
        // Reached only when the constructor did not throw. An exception that is not an
        // ArgumentError passes the handler below and GoogleTest reports it as a failure.
        ADD_FAILURE() << "accepted";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.message(), expected);
    }
}

const char *const stepRule = "A cook session requires a valid current step.";
const char *const probeRule = "Probe-history persistence requires an explicit enable time.";
const char *const tipRule = "Dismissed Coach tip IDs must be non-empty, bounded content IDs.";

INSTANTIATE_TEST_SUITE_P(
    Rules, ActiveCookSessionRuleTest,
    ::testing::Values(
        RuleCase{"valid", [](auto &) {}, ""},
        RuleCase{"localStartTime",
                 [](auto &f) { f.startedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::LocalTime); }, ""},
        RuleCase{"probeHistoryWithTime",
                 [](auto &f) {
                     f.persistProbeHistory = true;
                     f.probeHistoryEnabledAt = f.startedAt;
                 },
                 ""},
        RuleCase{"noSteps", [](auto &f) { f.steps.clear(); f.currentStepIndex = 0; }, stepRule},
        RuleCase{"stepPastTheEnd", [](auto &f) { f.currentStepIndex = 2; }, stepRule},
        RuleCase{"negativeStep", [](auto &f) { f.currentStepIndex = -1; }, stepRule},
        RuleCase{"probeHistoryWithoutTime", [](auto &f) { f.persistProbeHistory = true; }, probeRule},
        RuleCase{"timeWithoutProbeHistory", [](auto &f) { f.probeHistoryEnabledAt = f.startedAt; }, probeRule},
        RuleCase{"emptyTipId", [](auto &f) { f.dismissedCoachTipIds.insert(QString()); }, tipRule},
        RuleCase{"longTipId", [](auto &f) { f.dismissedCoachTipIds.insert(QString(129, u'x')); }, tipRule},
        RuleCase{"tooManyTipIds",
                 [](auto &f) {
                     // Adds tip-2 to tip-257, which with tip-1 from the valid fields makes 257
                     // distinct IDs. Counting from tip-1 would repeat an ID and stop at 256.
                     for (int i = 0; i < 256; ++i) {
                         f.dismissedCoachTipIds.insert(QStringLiteral("tip-%1").arg(i + 2));
                     }
                 },
                 tipRule}),
    [](const ::testing::TestParamInfo<RuleCase> &info) { return std::string(info.param.name); });

} // namespace
