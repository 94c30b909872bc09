/*
 * Drives a ForegroundSyncHost by a hand-set lifecycle and a hand-ticked timer, and counts the
 * passes that start and finish. The host calls back into the fixture's pass(), which waits at a
 * gate. A test can thus hold a pass open while it sends ticks, requests or lifecycle changes, then
 * open the gate and spin the event loop so that the rest can run.
 */
#include "data/services/sync/foreground_sync_host.h"

#include "support/gate.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class FakeLifecycle final : public AppLifecycle
{
public:
    explicit FakeLifecycle(bool foreground) : _foreground(foreground) {}
    bool isForeground() const override { return _foreground; }
    void set(bool foreground)
    {
        // Stored before the signal goes out, so a slot that asks isForeground() sees the new
        // state.
        _foreground = foreground;
        Q_EMIT changed(foreground);
    }

private:
    bool _foreground;
};

class ManualTimer final : public PeriodicTimer
{
public:
    void start(std::chrono::milliseconds interval, std::function<void()> onTick) override
    {
        // A start while running is ignored and keeps the first interval and callback; after stop()
        // the next start replaces both.
        if (!_active) {
            _interval = interval;
            _onTick = std::move(onTick);
            _active = true;
        }
    }
    void stop() override { _active = false; }
    bool isActive() const override { return _active; }
    std::chrono::milliseconds interval() const { return _interval; }
    void tick()
    {
        // A tick after stop() does nothing, so a test can tick at will without running a stopped
        // callback.
        if (_active) {
            _onTick();
        }
    }

private:
    bool _active = false;
    std::chrono::milliseconds _interval{0};
    std::function<void()> _onTick;
};

// A host over a fake lifecycle and a hand-ticked timer; each pass waits at
// the gate and may be told to fail.
struct HostFixture
{
    explicit HostFixture(bool foregroundAtStart) : lifecycle(foregroundAtStart)
    {
        auto ownedTimer = std::make_unique<ManualTimer>();
        // Taken before ownership moves to the host. The pointer is valid just as long as the host
        // keeps the timer.
        timer = ownedTimer.get();
        host = std::make_unique<ForegroundSyncHost>([this] { return pass(); }, ForegroundSyncHost::defaultInterval,
                                                    &lifecycle, std::move(ownedTimer));
        spinEventLoop();
    }

    QCoro::Task<> pass()
    {
        ++started;
        co_await gate.passed();
        // Counted before the throw, so a failing pass still counts as finished.
        ++finished;
        if (failing) {
            throw std::runtime_error("offline");
        }
    }

    FakeLifecycle lifecycle;
    ManualTimer *timer = nullptr;
    Gate gate;
    int started = 0;
    int finished = 0;
    bool failing = false;
    // Declared last and so destroyed first, while the lifecycle, the gate and the counters it
    // works with still exist.
    std::unique_ptr<ForegroundSyncHost> host;
};

} // namespace

TEST(ForegroundSyncHost, StartingInTheForegroundRunsNoPassUntilTheFirstTick)
{
    HostFixture fixture(true);

    EXPECT_TRUE(fixture.host->isForeground());
    EXPECT_TRUE(fixture.timer->isActive());
    EXPECT_EQ(fixture.timer->interval(), std::chrono::seconds(900));
    EXPECT_EQ(fixture.started, 0);

    fixture.timer->tick();
    spinEventLoop();
    EXPECT_EQ(fixture.finished, 1);
}

TEST(ForegroundSyncHost, ReturningToTheForegroundRunsAPassAndLeavingStopsTheTicks)
{
    HostFixture fixture(false);
    EXPECT_FALSE(fixture.timer->isActive());
    fixture.host->requestPass();
    // The request made in the background is dropped, not saved up: after the return below just one
    // pass has started.
    EXPECT_EQ(fixture.started, 0);

    fixture.lifecycle.set(true);
    spinEventLoop();
    EXPECT_EQ(fixture.finished, 1);

    fixture.lifecycle.set(false);
    EXPECT_FALSE(fixture.timer->isActive());
    fixture.host->requestPass();
    spinEventLoop();
    EXPECT_EQ(fixture.started, 1);
}

TEST(ForegroundSyncHost, RequestsDuringAPassGiveOneRerun)
{
    HostFixture fixture(false);
    fixture.gate.close();
    fixture.lifecycle.set(true);
    // No event loop has run yet, so the pass must have started within set(true) and now waits at
    // the closed gate.
    ASSERT_TRUE(fixture.host->isPassRunning());

    // Five returns and one tick arrive during the pass. These six requests collapse into one
    // rerun, giving two starts in total.
    for (int i = 0; i < 5; ++i) {
        fixture.lifecycle.set(false);
        fixture.lifecycle.set(true);
    }
    fixture.timer->tick();
    fixture.gate.open();
    spinEventLoop();

    EXPECT_EQ(fixture.started, 2);
    EXPECT_EQ(fixture.finished, 2);
    EXPECT_FALSE(fixture.host->isPassRunning());
}

TEST(ForegroundSyncHost, LeavingDropsThePendingRerunButTheRunningPassCompletes)
{
    HostFixture fixture(true);
    fixture.gate.close();
    fixture.timer->tick();
    fixture.timer->tick(); // asks for a rerun
    fixture.lifecycle.set(false);
    fixture.gate.open();
    spinEventLoop();

    EXPECT_EQ(fixture.started, 1);
    EXPECT_EQ(fixture.finished, 1);
    EXPECT_FALSE(fixture.host->isPassRunning());
}

TEST(ForegroundSyncHost, AFailingPassDoesNotStopTheHost)
{
    HostFixture fixture(true);
    fixture.failing = true;
    fixture.timer->tick();
    spinEventLoop();
    fixture.timer->tick();
    spinEventLoop();

    // The second tick still gets a pass, so the first exception neither escaped nor left the host
    // marked as running.
    EXPECT_EQ(fixture.finished, 2);
    EXPECT_FALSE(fixture.host->isPassRunning());
}

TEST(ForegroundSyncHost, ARemovedHostLetsItsRunningPassFinishWithoutARerun)
{
    HostFixture fixture(true);
    fixture.gate.close();
    fixture.timer->tick();
    fixture.timer->tick();
    // This destroys the timer too, so fixture.timer must not be used from here on. The waiting
    // pass lives on and uses the fixture's gate and counters.
    fixture.host.reset();
    fixture.gate.open();
    spinEventLoop();

    EXPECT_EQ(fixture.started, 1);
    EXPECT_EQ(fixture.finished, 1);
}
