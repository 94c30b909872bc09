/*
 * Drives the manual, composite and default probe providers through runTask and checks their
 * snapshots, stream events and errors. The composite tests put two fake children under a real
 * composite; both write to one log, so the order of forwarded calls can be compared as a single
 * list. Data goes from a fake's set() into its stream and reaches the composite either by
 * publish() or when the composite reads its children again. Tests that look only at later calls
 * clear the log after initialize, which would otherwise leave two entries in it.
 */
#include "core/clock.h"
#include "data/probes/probe_test_doubles.h"
#include "data/services/temperature_probes/composite_temperature_probe_provider.h"
#include "data/services/temperature_probes/default_temperature_probe_provider.h"
#include "data/services/temperature_probes/manual_temperature_probe_provider.h"
#include "domain/probes/probe_fixtures.h"
#include "support/task_helpers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using namespace probe_doubles;
using namespace probe_fixtures;

namespace {

// Adds the provider name to each key, because two children may offer the same key and the key
// alone can't show whose channel won: "combustion-ble::d2::c2@second" is the shared channel as
// supplied by second.
QStringList channelKeysWithProviders(const TemperatureProbeSnapshot &snapshot)
{
    QStringList keys;
    for (const auto &channel : snapshot.channels()) {
        keys << channel.key() + QLatin1Char('@') + channel.providerName();
    }
    return keys;
}

// A child provider under the test's control; logs what it is asked.
class FakeProvider final : public TemperatureProbeProvider,
                           public ManualTemperatureProbeController,
                           public TemperatureProbeDiscoveryController
{
public:
    // The log is borrowed, not owned, so it has to outlive the provider.
    FakeProvider(QString name, QStringList *log) : _name(std::move(name)), _log(log) {}

    // Replaces the whole channel list without notifying listeners; call publish() afterwards to
    // announce it. Leaving publish() out lets a test tell a refresh by the composite from an event
    // sent by the child.
    void set(const std::vector<std::pair<const char *, const char *>> &channels) // (device, channel)
    {
        std::vector<TemperatureProbeChannelSnapshot> built;
        for (const auto &[device, channelId] : channels) {
            ChannelInput input;
            input.deviceId = s(device);
            input.channelId = s(channelId);
            auto fields = channel(input);
            // The fixture's channel is copied field by field just to put _name in as the provider
            // name. Two fakes given the same device and channel pair therefore produce equal keys
            // and can still be told apart.
            built.push_back(TemperatureProbeChannelSnapshot({
                .providerId = fields.providerId(),
                .providerName = _name,
                .transport = fields.transport(),
                .deviceId = fields.deviceId(),
                .deviceName = fields.deviceName(),
                .channelId = fields.channelId(),
                .channelName = fields.channelName(),
                .kind = fields.kind(),
                .connectionState = fields.connectionState(),
                .latestReading = fields.latestReading(),
            }));
        }
        _stream.setCurrent(TemperatureProbeSnapshot(std::move(built)));
    }
    void publish() { _stream.publish(_stream.current()); }
    // The error goes to the listeners as an event and leaves the current snapshot as it was.
    void publishError(const char *message) { _stream.addError(std::make_exception_ptr(StateError(s(message)))); }

    QCoro::Task<> initialize() override { return step("initialize"); }
    TemperatureProbeSnapshot currentSnapshot() const override { return _stream.current(); }
    Stream<TemperatureProbeSnapshot> watchSnapshots() const override { return _stream.watch(); }
    // Only logs: the stream stays open, so a test can still publish from a disposed child and see
    // whether the composite listens.
    QCoro::Task<> dispose() override { return step("dispose"); }

    QCoro::Task<> recordFoodCoreTemperature(QString, QString, double, QDateTime) override { return step("record"); }
    QCoro::Task<> clearSession(QString) override { return step("clearSession"); }
    TemperatureProbeDiscoverySnapshot currentDiscoverySnapshot() const override { return {}; }
    Stream<TemperatureProbeDiscoverySnapshot> watchDiscoverySnapshots() const override { return _discovery.watch(); }
    QCoro::Task<> requestPermissionAndStartDiscovery() override { return step("start"); }
    QCoro::Task<> stopDiscovery() override { return step("stop"); }
    QCoro::Task<> assignDeviceToCook(QString, QString, QString) override { return step("assign"); }
    QCoro::Task<> unassignDevice(QString) override { return step("unassign"); }
    QCoro::Task<> clearCookAssignments(QString) override { return step("clearAssignments"); }
    QCoro::Task<> openSystemSettings() override { return step("settings"); }

    // Operation names that should throw, spelled exactly as passed to step(), without the provider
    // name: "assign", not "second.assign".
    QStringList failing;

private:
    // Shared body of the asynchronous overrides. The operation is logged before the failure check,
    // so an attempt that throws still appears in the log.
    QCoro::Task<> step(const char *operation)
    {
        *_log << _name + QLatin1Char('.') + s(operation);
        if (failing.contains(s(operation))) {
            throw StateError(_name + QStringLiteral(" failed to ") + s(operation));
        }
        // Makes this a coroutine although it awaits nothing; an exception is then carried by the
        // returned task instead of escaping from the call itself.
        co_return;
    }

    QString _name;
    QStringList *_log;
    ValueStream<TemperatureProbeSnapshot> _stream;
    ValueStream<TemperatureProbeDiscoverySnapshot> _discovery;
};

// Don't copy this fixture: the fakes keep the address of the log in the object that created them,
// so a copy's own log would stay empty.
struct CompositeFixture
{
    // Declared before the fakes so that it is destroyed after them.
    QStringList log;
    std::shared_ptr<FakeProvider> first = std::make_shared<FakeProvider>(s("first"), &log);
    std::shared_ptr<FakeProvider> second = std::make_shared<FakeProvider>(s("second"), &log);

    CompositeTemperatureProbeProvider make()
    {
        // Both fakes are children, but first alone is the manual controller and second alone the
        // discovery controller. That is why record and clearSession show up in the log under
        // first, and start, stop, assign and the rest under second.
        return CompositeTemperatureProbeProvider({first, second}, first, second);
    }
};

TEST(ManualProbeProviderTest, KeepsOneChannelWhateverTheSession)
{
    ManualClock clock(at(12, 0));
    // The clock lives on the stack, so the shared pointer gets a deleter that does nothing; a
    // normal one would try to free it. The clock is declared first and thus outlives the provider.
    ManualTemperatureProbeProvider manual(std::shared_ptr<const Clock>(&clock, [](const Clock *) {}));
    // Listening begins before the first reading, so the initial empty snapshot counts as one of
    // the recorded values.
    Recorder<TemperatureProbeSnapshot> snapshots(manual.watchSnapshots());

    // The received time is the later of clock and measurement. With the clock at 12:00, a reading
    // from 11:59 is received at 12:00, while one from 12:00:30 is received at 12:00:30, so receipt
    // never precedes measurement.
    runTask(manual.recordFoodCoreTemperature(s("A"), s("recipe"), 20.5, at(11, 59)));
    runTask(manual.recordFoodCoreTemperature(s("B"), s("recipe"), 30.0, at(12, 0, 30)));
    // Session B has already replaced A's reading in the single channel, so clearing A finds
    // nothing of its own and must leave B's reading alone.
    runTask(manual.clearSession(s("A")));

    ASSERT_EQ(manual.currentSnapshot().channels().size(), 1u);
    // Kept in a local because channel below refers into it; a reference into the temporary
    // returned by currentSnapshot() would dangle.
    const TemperatureProbeSnapshot snapshot = manual.currentSnapshot();
    const auto &channel = snapshot.channels().front();
    EXPECT_EQ(channel.key(), s("pyrello-manual::manual-observation::food-core"));
    EXPECT_EQ(channel.key(), ManualTemperatureProbeProvider::channelKey());
    EXPECT_EQ(channel.providerName(), s("Pyrello manual"));
    EXPECT_EQ(channel.deviceName(), s("Manual observation"));
    EXPECT_EQ(channel.channelName(), s("Food core"));
    EXPECT_EQ(channel.transport(), TemperatureProbeTransport::Manual);
    EXPECT_EQ(channel.connectionState(), TemperatureProbeConnectionState::NotApplicable);
    EXPECT_EQ(channel.latestReading().sessionId(), s("B"));
    EXPECT_EQ(channel.latestReading().receivedAtUtc(), at(12, 0, 30)) << "a measurement ahead of the clock";
    EXPECT_EQ(snapshots.values.size(), 3u) << "initial, A, B; clearing A publishes nothing";
    EXPECT_EQ(snapshots.values[1].channels().front().latestReading().receivedAtUtc(), at(12, 0));

    runTask(manual.clearSession(s("B")));
    EXPECT_TRUE(manual.currentSnapshot().isEmpty());
    EXPECT_EQ(snapshots.values.size(), 4u);
}

TEST(ManualProbeProviderTest, RejectsBadValuesAndWorkAfterDispose)
{
    ManualTemperatureProbeProvider manual(std::make_shared<ManualClock>(at(12, 0)));
    runTask(manual.recordFoodCoreTemperature(s("A"), s("recipe"), 20.5, at(12, 0)));
    const auto before = manual.currentSnapshot();

    // Both rejected calls, 351.0 degrees and an identifier made of one blank, must leave the
    // earlier reading of 20.5 in place.
    EXPECT_THROW(runTask(manual.recordFoodCoreTemperature(s("A"), s("recipe"), 351.0, at(12, 0))), RangeError);
    EXPECT_EQ(expectThrows<ArgumentError>(manual.recordFoodCoreTemperature(s(" "), s("recipe"), 50.0, at(12, 0)))
                  .message(),
              s("Probe identifiers must not be empty."));
    EXPECT_EQ(manual.currentSnapshot(), before);

    Recorder<TemperatureProbeSnapshot> snapshots(manual.watchSnapshots());
    // Disposing twice is allowed and ends the stream once. Afterwards clearSession completes
    // without effect, even for the session that owns the reading, whereas record and initialize
    // throw.
    runTask(manual.dispose());
    runTask(manual.dispose());
    runTask(manual.clearSession(s("A")));
    EXPECT_EQ(snapshots.done, 1);
    EXPECT_EQ(manual.currentSnapshot(), before);
    EXPECT_EQ(expectThrows<StateError>(manual.recordFoodCoreTemperature(s("A"), s("r"), 50.0, at(12, 0))).message(),
              s("Temperature probe provider is disposed."));
    EXPECT_EQ(expectThrows<StateError>(manual.initialize()).message(), s("Temperature probe provider is disposed."));
}

TEST(CompositeProbeProviderTest, MergesByKeyKeepingTheFirstPosition)
{
    CompositeFixture f;
    // d2 comes from both children. The later child's version replaces the earlier one but takes
    // over its place, so the order is d1, d2, d3 and not d1, d3, d2.
    f.first->set({{"d1", "c1"}, {"d2", "c2"}});
    f.second->set({{"d3", "c3"}, {"d2", "c2"}});
    auto composite = f.make();

    runTask(composite.initialize());

    EXPECT_EQ(channelKeysWithProviders(composite.currentSnapshot()),
              (QStringList{"combustion-ble::d1::c1@first", "combustion-ble::d2::c2@second",
                           "combustion-ble::d3::c3@second"}));
}

TEST(CompositeProbeProviderTest, InitializesOnceAndReportsAFailingChildAsAnErrorEvent)
{
    CompositeFixture f;
    // Set before initialize() so that the first child fails while the second is still to come; the
    // log below shows that the second is initialized all the same.
    f.first->failing << s("initialize");
    f.first->set({{"d1", "c1"}});
    f.second->set({{"d2", "c2"}});
    auto composite = f.make();
    Recorder<TemperatureProbeSnapshot> merged(composite.watchSnapshots());

    // Completes normally despite the failing child, whose exception arrives on the merged stream.
    // Its channel d1 stays out of the snapshot.
    runTask(composite.initialize());
    // Later counts are compared with this one, so the test doesn't fix how many snapshots a first
    // initialize publishes.
    const auto afterFirst = merged.values.size();
    runTask(composite.initialize());

    EXPECT_EQ(f.log, (QStringList{"first.initialize", "second.initialize"}));
    EXPECT_EQ(merged.values.size(), afterFirst) << "a second initialize publishes nothing";
    ASSERT_EQ(merged.errors.size(), 1u);
    EXPECT_EQ(merged.errorMessage(0), s("first failed to initialize"));
    EXPECT_EQ(channelKeysWithProviders(composite.currentSnapshot()), QStringList{"combustion-ble::d2::c2@second"});

    f.first->publish(); // no subscription to a child that failed
    EXPECT_EQ(composite.currentSnapshot().channels().size(), 1u);
    // Goes to first, which fails only on initialize, so the call succeeds and makes the composite
    // read its children again. d2 was recorded earlier and keeps its place; d1 is appended.
    runTask(composite.clearSession(s("s")));
    EXPECT_EQ(channelKeysWithProviders(composite.currentSnapshot()),
              (QStringList{"combustion-ble::d2::c2@second", "combustion-ble::d1::c1@first"}))
        << "a refresh takes every child, the failed one after those recorded first";

    // An error from a child is passed on without ending the subscription: the empty snapshot
    // published next still arrives and removes d2. Its index is 1 because the initialize failure
    // took index 0.
    f.second->publishError("stream broke");
    f.second->set({});
    f.second->publish();
    EXPECT_EQ(merged.errorMessage(1), s("stream broke"));
    EXPECT_EQ(channelKeysWithProviders(merged.values.back()), QStringList{"combustion-ble::d1::c1@first"});
}

TEST(CompositeProbeProviderTest, ForwardsCapabilitiesAndRefreshesOnlyAfterSuccess)
{
    CompositeFixture f;
    auto composite = f.make();
    runTask(composite.initialize());
    Recorder<TemperatureProbeSnapshot> merged(composite.watchSnapshots());
    f.log.clear();

    f.first->set({{"d1", "c1"}}); // changed without telling anyone: only a refresh shows it
    runTask(composite.recordFoodCoreTemperature(s("s"), s("r"), 50.0, at(12, 0)));
    EXPECT_EQ(merged.values.back().channels().size(), 1u);

    // The second child fails and also holds an unannounced channel. If the composite refreshed
    // after a failed call, d2 would be published and the count below would rise.
    f.second->failing << s("assign");
    f.second->set({{"d2", "c2"}});
    const auto published = merged.values.size();
    EXPECT_THROW(runTask(composite.assignDeviceToCook(s("d"), s("r"), s("s"))), StateError);
    EXPECT_EQ(merged.values.size(), published);

    // These calls succeed, so by the end of them a refresh has brought in d2 beside d1.
    runTask(composite.requestPermissionAndStartDiscovery());
    runTask(composite.stopDiscovery());
    runTask(composite.unassignDevice(s("d")));
    runTask(composite.clearCookAssignments(s("s")));
    runTask(composite.openSystemSettings());
    EXPECT_EQ(merged.values.back().channels().size(), 2u);
    // second.assign is listed although it threw, as the fake logs first.
    EXPECT_EQ(f.log, (QStringList{"first.record", "second.assign", "second.start", "second.stop", "second.unassign",
                                  "second.clearAssignments", "second.settings"}));
}

TEST(CompositeProbeProviderTest, DisposesChildrenInReverseOrderOnce)
{
    CompositeFixture f;
    auto composite = f.make();
    runTask(composite.initialize());
    Recorder<TemperatureProbeSnapshot> merged(composite.watchSnapshots());
    f.log.clear();

    runTask(composite.dispose());
    runTask(composite.dispose());
    // The child can still publish after disposal, so the empty snapshot checked below shows that
    // the composite no longer takes its events.
    f.first->set({{"d1", "c1"}});
    f.first->publish();

    EXPECT_EQ(f.log, (QStringList{"second.dispose", "first.dispose"}));
    EXPECT_EQ(merged.done, 1);
    EXPECT_TRUE(composite.currentSnapshot().isEmpty());
    EXPECT_EQ(expectThrows<StateError>(composite.initialize()).message(), s("Temperature probe provider is disposed."));
    // An empty child list is refused at construction, even when both controllers are supplied.
    EXPECT_THROW(CompositeTemperatureProbeProvider({}, f.first, f.second), ArgumentError);
}

TEST(DefaultProbeProviderTest, ManualChannelOnlyAndDiscoveryUnsupported)
{
    auto provider = createDefaultTemperatureProbeProvider(std::make_shared<ManualClock>(at(12, 0)));
    std::shared_ptr<TemperatureProbeProvider> published = provider;

    runTask(provider->initialize());
    // The capabilities are found by casting the plain provider pointer, so the object returned by
    // the factory has to implement both controller interfaces itself.
    const auto discovery = std::dynamic_pointer_cast<TemperatureProbeDiscoveryController>(published);
    const auto manual = std::dynamic_pointer_cast<ManualTemperatureProbeController>(published);
    ASSERT_TRUE(discovery && manual);
    EXPECT_TRUE(published->currentSnapshot().isEmpty());
    EXPECT_EQ(discovery->currentDiscoverySnapshot(),
              TemperatureProbeDiscoverySnapshot{.permissionState = TemperatureProbeDiscoveryPermissionState::Unsupported});
    // Without discovery support, starting still completes without an exception; assigning a device
    // further down does fail, because no device was ever discovered.
    runTask(discovery->requestPermissionAndStartDiscovery());

    runTask(manual->recordFoodCoreTemperature(s("session"), s("recipe"), 63.5, at(12, 0)));
    EXPECT_EQ(channelKeysWithProviders(published->currentSnapshot()),
              QStringList{"pyrello-manual::manual-observation::food-core@Pyrello manual"});
    EXPECT_EQ(expectThrows<ArgumentError>(discovery->assignDeviceToCook(s("10005A2B"), s("r"), s("session"))).message(),
              s("is not discovered"));

    runTask(published->dispose());
    EXPECT_EQ(expectThrows<StateError>(manual->recordFoodCoreTemperature(s("s"), s("r"), 1.0, at(12, 0))).message(),
              s("Temperature probe provider is disposed."));
}

} // namespace
