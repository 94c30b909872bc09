/*
 * Checks which input the probe value types reject, and how the freshness and target policies judge
 * a channel at a given instant. The validation rows start from valid fields, spoil one or two of
 * them and compare the error thrown with the expected one; a boundary test covers the accepted
 * side of several of the same limits. The freshness rows classify channels made by the shared
 * fixtures. The target tests build on those results, because a reading that is too old or comes
 * over a degraded connection gives no verdict on its target. The policies take the current time as
 * an argument, so ages come out the same on each run.
 */
#include "domain/models/temperature_probe.h"
#include "domain/models/temperature_probe_target.h"
#include "domain/probes/probe_fixtures.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace probe_fixtures;

namespace {

// A set of values that passes validation, with receipt one second after measurement. Rows change
// it through buildWith, so the error they see comes from the change alone. If the constructor
// gains a rule, this base has to satisfy it too, or unrelated rows fail with the wrong message.
TemperatureProbeReading::Fields readingFields()
{
    return {
        .providerId = QStringLiteral("combustion-ble"),
        .deviceId = QStringLiteral("serial-1"),
        .channelId = QStringLiteral("virtual-core"),
        .sessionId = QStringLiteral("session-1"),
        .recipeId = QStringLiteral("recipe-1"),
        .kind = TemperatureProbeReadingKind::FoodCore,
        .celsius = 50.0,
        .measuredAtUtc = at(12, 0),
        .receivedAtUtc = at(12, 0, 1),
    };
}

// The nested reading has the same channel and kind as the fields around it. The snapshot's
// constructor checks that agreement, so changing channelId or kind on one side alone makes the
// whole value invalid.
TemperatureProbeChannelSnapshot::Fields channelFields()
{
    return {
        .providerId = QStringLiteral("combustion-ble"),
        .providerName = QStringLiteral("Combustion"),
        .transport = TemperatureProbeTransport::Bluetooth,
        .deviceId = QStringLiteral("serial-1"),
        .deviceName = QStringLiteral("Probe"),
        .channelId = QStringLiteral("virtual-core"),
        .channelName = QStringLiteral("Virtual core"),
        .kind = TemperatureProbeReadingKind::FoodCore,
        .connectionState = TemperatureProbeConnectionState::Connected,
        .latestReading = TemperatureProbeReading(readingFields()),
    };
}

// Signal strength, last-seen time and assignment are left out, and a candidate is valid without
// them. The row that sets a session but no recipe relies on that absence.
TemperatureProbeDeviceCandidate::Fields candidateFields()
{
    return {
        .providerId = QStringLiteral("combustion-ble"),
        .providerName = QStringLiteral("Combustion"),
        .deviceId = QStringLiteral("serial-1"),
        .deviceName = QStringLiteral("Probe"),
    };
}

// The event count and the time of the last event keep their defaults, so a row can spoil either
// one on its own.
TemperatureProbeDiscoveryDiagnostics::Fields diagnosticsFields()
{
    return {
        .adapterId = QStringLiteral("combustion-ble"),
        .adapterName = QStringLiteral("Combustion"),
        .adapterVersion = QStringLiteral("1.0"),
        .appVersion = QStringLiteral("0.1"),
        .platform = QStringLiteral("linux"),
        .platformVersion = QStringLiteral("12"),
    };
}

// The time spec is Qt::LocalTime even on a machine whose zone matches UTC, so a check of the spec
// refuses this value wherever the tests run.
QDateTime localNoon()
{
    return QDateTime(QDate(2025, 6, 14), QTime(12, 0), Qt::LocalTime);
}

// The construction is deferred in build because rows are made before a test body runs, where an
// error would reach no assertion. In the rows below, the flag that opens expected is true for a
// number outside its range and false for other errors. The two strings after it are the argument's
// name, empty where the error names none, and the message.
struct ValidationCase
{
    const char *label;
    std::function<void()> build;
    ExpectedError expected;
};

class ProbeValidationTest : public ::testing::TestWithParam<ValidationCase>
{
};

TEST_P(ProbeValidationTest, RejectsWithTheExactError)
{
    expectArgumentError(GetParam().build, GetParam().expected);
}

// T has to be named by the caller, while F is deduced from both arguments. That is why the rows
// wrap their lambdas in std::function: a bare lambda does not match std::function<void(F &)>
// during deduction, and the call would not compile. Both arguments are captured by value, so the
// returned function can outlive this call.
template<typename T, typename F>
std::function<void()> buildWith(F (*fields)(), std::function<void(F &)> change)
{
    return [fields, change] {
        // Fresh fields on each run, so one row's change cannot leak into another.
        F f = fields();
        change(f);
        // The constructor is the step under test. Its error leaves through the returned function
        // and is caught by expectArgumentError; a change that leaves the fields valid makes the
        // row fail.
        T value(std::move(f));
    };
}

using Reading = TemperatureProbeReading;
using ReadingFields = TemperatureProbeReading::Fields;
using Channel = TemperatureProbeChannelSnapshot;
using ChannelFields = TemperatureProbeChannelSnapshot::Fields;
using Candidate = TemperatureProbeDeviceCandidate;
using CandidateFields = TemperatureProbeDeviceCandidate::Fields;
using Diagnostics = TemperatureProbeDiscoveryDiagnostics;
using DiagnosticsFields = TemperatureProbeDiscoveryDiagnostics::Fields;

const char *const identifiers = "Probe identifiers must not be empty.";
const char *const celsiusRange = "must be between -50 and 350";

INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeValidationTest,
    ::testing::Values(
        ValidationCase{"reading blank provider",
                       buildWith<Reading>(readingFields, std::function([](ReadingFields &f) { f.providerId = " \t"; })),
                       {false, "", identifiers}},
        ValidationCase{"reading BOM-only recipe before a bad temperature",
                       buildWith<Reading>(readingFields, std::function([](ReadingFields &f) {
                                              // A lone byte order mark counts as blank, although
                                              // the string holds one character.
                                              f.recipeId = QString(QChar(0xFEFF));
                                              // 400 is out of range as well, yet the identifier
                                              // error is expected. This fixes the order of the
                                              // checks: identifiers come before the temperature.
                                              f.celsius = 400;
                                          })),
                       {false, "", identifiers}},
        ValidationCase{"reading above 350",
                       buildWith<Reading>(readingFields, std::function([](ReadingFields &f) { f.celsius = 350.01; })),
                       {true, "celsius", celsiusRange}},
        ValidationCase{"reading below -50",
                       buildWith<Reading>(readingFields, std::function([](ReadingFields &f) { f.celsius = -50.5; })),
                       {true, "celsius", celsiusRange}},
        ValidationCase{"reading not a number", buildWith<Reading>(readingFields, std::function([](ReadingFields &f) {
                                                   // NaN compares false with both limits, so a test
                                                   // such as "below -50 or above 350" would let it
                                                   // through. The range check has to refuse it
                                                   // explicitly or ask whether the value lies inside.
                                                   f.celsius = std::numeric_limits<double>::quiet_NaN();
                                               })),
                       {true, "celsius", celsiusRange}},
        ValidationCase{"reading measured in local time",
                       buildWith<Reading>(readingFields,
                                          std::function([](ReadingFields &f) { f.measuredAtUtc = localNoon(); })),
                       {false, "", "Probe timestamps must use UTC."}},
        ValidationCase{"reading received before measured",
                       buildWith<Reading>(readingFields, std::function([](ReadingFields &f) {
                                              // One millisecond is enough to break the order.
                                              // Equal times are allowed, as the boundary test
                                              // shows.
                                              f.receivedAtUtc = f.measuredAtUtc.addMSecs(-1);
                                          })),
                       {false, "", "receivedAtUtc cannot precede measuredAtUtc."}},
        ValidationCase{"channel blank name",
                       buildWith<Channel>(channelFields, std::function([](ChannelFields &f) { f.channelName = ""; })),
                       {false, "", "Probe channel labels and identifiers are required."}},
        ValidationCase{"channel reading of another channel",
                       buildWith<Channel>(channelFields,
                                          std::function([](ChannelFields &f) { f.channelId = "virtual-ambient"; })),
                       {false, "", "Latest reading does not belong to this channel."}},
        ValidationCase{"channel reading of another kind", buildWith<Channel>(channelFields, std::function([](ChannelFields &f) {
                                                              // The identifiers still match here, so the mismatch
                                                              // of kind alone must make the reading foreign to the
                                                              // channel.
                                                              f.kind = TemperatureProbeReadingKind::Ambient;
                                                          })),
                       {false, "", "Latest reading does not belong to this channel."}},
        ValidationCase{"candidate blank device name",
                       buildWith<Candidate>(candidateFields,
                                            std::function([](CandidateFields &f) { f.deviceName = "  "; })),
                       {false, "", "Probe device labels and identifiers are required."}},
        ValidationCase{"candidate signal -128 dBm",
                       buildWith<Candidate>(candidateFields,
                                            std::function([](CandidateFields &f) { f.signalStrengthDbm = -128; })),
                       {true, "signalStrengthDbm", "must be between -127 and 20"}},
        ValidationCase{"candidate signal 21 dBm",
                       buildWith<Candidate>(candidateFields,
                                            std::function([](CandidateFields &f) { f.signalStrengthDbm = 21; })),
                       {true, "signalStrengthDbm", "must be between -127 and 20"}},
        ValidationCase{"candidate last seen in local time",
                       buildWith<Candidate>(candidateFields,
                                            std::function([](CandidateFields &f) { f.lastSeenAtUtc = localNoon(); })),
                       {false, "lastSeenAtUtc", "must use UTC"}},
        ValidationCase{"candidate session without recipe",
                       buildWith<Candidate>(candidateFields,
                                            std::function([](CandidateFields &f) { f.assignedSessionId = "s"; })),
                       {false, "", "A probe assignment must contain both session and recipe identifiers."}},
        ValidationCase{"candidate blank assignment", buildWith<Candidate>(candidateFields, std::function([](CandidateFields &f) {
                                                         // Both halves are present, so the rule about
                                                         // incomplete pairs is met and the blank session
                                                         // identifier gets its own message.
                                                         f.assignedSessionId = " ";
                                                         f.assignedRecipeId = "r";
                                                     })),
                       {false, "", "Probe assignment identifiers must not be empty."}},
        ValidationCase{"diagnostics blank platform",
                       buildWith<Diagnostics>(diagnosticsFields,
                                              std::function([](DiagnosticsFields &f) { f.platform = " "; })),
                       {false, "", "Probe diagnostic labels are required."}},
        ValidationCase{"diagnostics negative count",
                       buildWith<Diagnostics>(diagnosticsFields,
                                              std::function([](DiagnosticsFields &f) { f.dataEventCount = -1; })),
                       {true, "dataEventCount", "must be >= 0"}},
        ValidationCase{"diagnostics last event in local time",
                       buildWith<Diagnostics>(diagnosticsFields, std::function([](DiagnosticsFields &f) {
                                                  // Unlike the timestamps of a reading, which share
                                                  // one message without an argument name, this error
                                                  // names the field.
                                                  f.lastDataEventAtUtc = localNoon();
                                              })),
                       {false, "lastDataEventAtUtc", "must use UTC"}},
        ValidationCase{"target blank key", [] { TemperatureProbeTarget(QStringLiteral(" "), 60); },
                       {false, "channelKey", "must not be empty"}},
        ValidationCase{"target above 150", [] { TemperatureProbeTarget(QStringLiteral("k"), 150.01); },
                       {true, "targetCelsius", "must be between 0 and 150"}},
        ValidationCase{"target below 0", [] { TemperatureProbeTarget(QStringLiteral("k"), -0.1); },
                       {true, "targetCelsius", "must be between 0 and 150"}}),
    labelName<::testing::TestParamInfo<ValidationCase>>);

// A plain TEST may share the fixture's name because the parameterised suite is registered under
// its prefix, as Cases/ProbeValidationTest.
TEST(ProbeValidationTest, AcceptsTheBoundaries)
{
    ReadingFields sameInstant = readingFields();
    // Zero delay is the smallest one allowed; with the temperature at its upper limit, one reading
    // covers both edges.
    sameInstant.receivedAtUtc = sameInstant.measuredAtUtc;
    sameInstant.celsius = 350.0;
    EXPECT_NO_THROW(Reading{sameInstant});

    CandidateFields strongest = candidateFields();
    strongest.signalStrengthDbm = 20;
    // Session and recipe are set together, since either one alone is refused.
    strongest.assignedSessionId = "s";
    strongest.assignedRecipeId = "r";
    EXPECT_NO_THROW(Candidate{strongest});
    // The constructor above was given a copy, so the same fields can be reused for the other end
    // of the range.
    strongest.signalStrengthDbm = -127;
    EXPECT_NO_THROW(Candidate{strongest});

    EXPECT_NO_THROW(TemperatureProbeTarget(QStringLiteral("k"), 150.0));
    EXPECT_NO_THROW(TemperatureProbeTarget(QStringLiteral("k"), 0.0));
}

TEST(ProbeValuesTest, KeysSessionsAndNames)
{
    const Channel core(channelFields());
    // A channel key joins provider, device and channel with "::". The candidate key further down
    // stops at the device, so the two cannot be used in place of each other.
    EXPECT_EQ(core.key(), QStringLiteral("combustion-ble::serial-1::virtual-core"));

    CandidateFields assigned = candidateFields();
    assigned.assignedSessionId = "session-1";
    assigned.assignedRecipeId = "recipe-1";
    const Candidate candidate(assigned);
    EXPECT_EQ(candidate.key(), QStringLiteral("combustion-ble::serial-1"));
    EXPECT_TRUE(candidate.isAssignedToSession(QStringLiteral("session-1")));
    EXPECT_FALSE(candidate.isAssignedToSession(QStringLiteral("session-2")));
    // An absent assignment must not equal a null session id, or asking with no session would match
    // each unassigned probe.
    EXPECT_FALSE(Candidate(candidateFields()).isAssignedToSession(QString()));

    // The fields of core hold no session of their own: "session-1" comes from its latest reading.
    // The second channel differs in session and device, so the filter has to return it alone.
    ChannelInput other;
    other.sessionId = QStringLiteral("session-2");
    other.deviceId = QStringLiteral("serial-2");
    const TemperatureProbeSnapshot snapshot({core, channel(other)});
    // ASSERT rather than EXPECT, because front() on an empty result would be undefined behaviour.
    ASSERT_EQ(snapshot.forSession(QStringLiteral("session-2")).size(), 1u);
    EXPECT_EQ(snapshot.forSession(QStringLiteral("session-2")).front().deviceId(), QStringLiteral("serial-2"));
    EXPECT_TRUE(TemperatureProbeSnapshot({channel(other)}).forSession(QStringLiteral("session-1")).empty());

    // Enum names are lower camel case and matched exactly, so "foodCore" is a name while
    // "FoodCore" gives nullopt instead of an error.
    EXPECT_EQ(probeEnumName(TemperatureProbeReadingKind::FoodCore), QStringLiteral("foodCore"));
    EXPECT_EQ(probeEnumName(TemperatureProbeConnectionState::NotApplicable), QStringLiteral("notApplicable"));
    EXPECT_EQ(probeEnumFromName<TemperatureProbeDiscoveryPermissionState>(QStringLiteral("permanentlyDenied")),
              TemperatureProbeDiscoveryPermissionState::PermanentlyDenied);
    EXPECT_EQ(probeEnumFromName<TemperatureProbeTransport>(QStringLiteral("simulator")),
              TemperatureProbeTransport::Simulator);
    EXPECT_EQ(probeEnumFromName<TemperatureProbeReadingKind>(QStringLiteral("FoodCore")), std::nullopt);

    // The state before any scan: permission undecided, no devices, and no diagnostics at all
    // rather than an empty set of them.
    const TemperatureProbeDiscoverySnapshot initial;
    EXPECT_EQ(initial.permissionState, TemperatureProbeDiscoveryPermissionState::NotDetermined);
    EXPECT_FALSE(initial.isScanning);
    EXPECT_TRUE(initial.devices.empty());
    EXPECT_FALSE(initial.diagnostics.has_value());
}

// Three answers about one channel at one instant. They are kept apart because they do not follow
// from each other: a fresh manual reading is usable but not live, and a fresh reading over a
// degraded link is neither.
struct FreshnessCase
{
    const char *label;
    ChannelInput input;
    QDateTime now;
    TemperatureProbeFreshness freshness;
    bool live;
    bool usable;
};

// Everything but the connection state stays at the defaults of ChannelInput, so rows that use this
// differ only in connection and in the time of asking.
ChannelInput bluetooth(TemperatureProbeConnectionState connection)
{
    ChannelInput input;
    input.connection = connection;
    return input;
}

// Receipt moves to 12:01 while the measurement keeps its default time. Asked at 12:01:10, the
// receipt is 10 s old, which would be Fresh, but the measurement is 70 s old, so the row expects
// Aging.
ChannelInput receivedLate()
{
    ChannelInput input;
    input.receivedAt = at(12, 1);
    return input;
}

class FreshnessTest : public ::testing::TestWithParam<FreshnessCase>
{
};

TEST_P(FreshnessTest, ClassifiesLiveAndUsable)
{
    const FreshnessCase &c = GetParam();
    const TemperatureProbeFreshnessPolicy policy;
    const Channel probe = channel(c.input);
    EXPECT_EQ(policy.classify(probe, c.now), c.freshness);
    EXPECT_EQ(policy.mayBePresentedAsLive(probe, c.now), c.live);
    EXPECT_EQ(policy.isUsable(probe, c.now), c.usable);
}

using F = TemperatureProbeFreshness;
using C = TemperatureProbeConnectionState;

// Both age limits are inclusive: 30.000 s is Fresh and 30.001 s Aging, 120.000 s is Aging and
// 120.001 s Stale. A measurement one second in the future is Stale, not Fresh. The connection can
// override age: Disconnected and Connecting give Lost, even at age zero. Age also weighs
// differently by source, since an Aging manual reading stays usable while an Aging Bluetooth one
// does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreshnessTest,
    ::testing::Values(FreshnessCase{"manual 30 s", manualSpec(50, at(12, 0)), at(12, 0, 30), F::Fresh, false, true},
                      FreshnessCase{"manual 30.001 s", manualSpec(50, at(12, 0)), at(12, 0, 30, 1), F::Aging, false,
                                    true},
                      FreshnessCase{"manual 120 s", manualSpec(50, at(12, 0)), at(12, 2), F::Aging, false, true},
                      FreshnessCase{"manual 120.001 s", manualSpec(50, at(12, 0)), at(12, 2, 0, 1), F::Stale, false,
                                    false},
                      FreshnessCase{"manual measured 1 s ahead", manualSpec(50, at(12, 0, 1)), at(12, 0), F::Stale,
                                    false, false},
                      FreshnessCase{"connected 10 s", bluetooth(C::Connected), at(12, 0, 10), F::Fresh, true, true},
                      FreshnessCase{"connected 100 s", bluetooth(C::Connected), at(12, 1, 40), F::Aging, false, false},
                      FreshnessCase{"degraded 10 s", bluetooth(C::Degraded), at(12, 0, 10), F::Fresh, false, false},
                      FreshnessCase{"disconnected 10 s", bluetooth(C::Disconnected), at(12, 0, 10), F::Lost, false,
                                    false},
                      FreshnessCase{"connecting now", bluetooth(C::Connecting), at(12, 0), F::Lost, false, false},
                      FreshnessCase{"age is the older of measure and receipt", receivedLate(), at(12, 1, 10), F::Aging,
                                    false, false}),
    labelName<::testing::TestParamInfo<FreshnessCase>>);

// A local time is refused rather than converted, so callers must pass UTC themselves.
TEST(FreshnessTest, RejectsALocalNow)
{
    const TemperatureProbeFreshnessPolicy policy;
    expectArgumentError([&] { policy.classify(channel({}), localNoon()); }, {false, "nowUtc", "must use UTC"});
}

struct AssessmentCase
{
    ChannelInput input;
    QDateTime now;
    double target;
    TemperatureProbeTargetState state;
};

// With a target of 60, 57.0 is approaching and 56.9 is still below, so the margin is 3 degrees and
// includes its edge. Usability is settled before temperature: 75.0 counts as Reached at an age of
// exactly 120 s, but one millisecond later it is Unavailable, although it is far above the target.
TEST(TargetPolicyTest, AssessesAgainstTheMargin)
{
    using S = TemperatureProbeTargetState;
    const AssessmentCase cases[] = {
        {manualSpec(57.0, at(12, 0)), at(12, 0, 10), 60.0, S::ApproachingTarget},
        {manualSpec(56.9, at(12, 0)), at(12, 0, 10), 60.0, S::BelowTarget},
        {manualSpec(60.0, at(12, 0)), at(12, 0, 10), 60.0, S::Reached},
        {manualSpec(75.0, at(12, 0)), at(12, 2), 60.0, S::Reached},
        {manualSpec(75.0, at(12, 0)), at(12, 2, 0, 1), 60.0, S::Unavailable},
        {bluetooth(C::Degraded), at(12, 0, 5), 60.0, S::Unavailable},
    };
    const TemperatureProbeTargetPolicy policy;
    for (const auto &c : cases) {
        const Channel probe = channel(c.input);
        // The target takes the probe's own key, because assess throws for a target that belongs to
        // another channel.
        const auto assessment = policy.assess(probe, c.now, TemperatureProbeTarget(probe.key(), c.target));
        EXPECT_EQ(assessment.state, c.state) << c.input.celsius << " at " << c.now.toString().toStdString();
        // The temperature is reported even when the state is Unavailable, so a caller has to look
        // at the state before relying on the number.
        EXPECT_EQ(assessment.currentCelsius, c.input.celsius);
    }
}

TEST(TargetPolicyTest, RejectsAForeignTargetAndANonCoreChannel)
{
    const TemperatureProbeTargetPolicy policy;
    const Channel core = channel({});
    // The key has the right three-part shape but names another channel, so it is the comparison of
    // keys that fails.
    expectArgumentError([&] { policy.assess(core, at(12, 0), TemperatureProbeTarget(QStringLiteral("x::y::z"), 60)); },
                        {false, "", "Probe target does not belong to this channel."});

    // The target below uses the ambient channel's own key, so the ownership check passes and the
    // refusal can come only from the kind.
    ChannelInput ambientSpec;
    ambientSpec.kind = TemperatureProbeReadingKind::Ambient;
    ambientSpec.channelId = QStringLiteral("virtual-ambient");
    const Channel ambient = channel(ambientSpec);
    expectArgumentError([&] { policy.assess(ambient, at(12, 0), TemperatureProbeTarget(ambient.key(), 60)); },
                        {false, "", "Only a food-core channel can own a core target."});
}

} // namespace
