/*
 * Turns application state changes and timer ticks into sync passes that never overlap. Both
 * sources end in requestPass, which either starts runPasses or leaves a rerun mark for the pass
 * under way. The flags live in a State shared with that coroutine, so the destructor can clear
 * them and let a running pass finish without touching the host.
 */
#include "data/services/sync/foreground_sync_host.h"

#include "core/async.h"

#include <QGuiApplication>
#include <QTimer>

GuiAppLifecycle::GuiAppLifecycle(QObject *parent) : AppLifecycle(parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { Q_EMIT changed(state == Qt::ApplicationActive); });
}

bool GuiAppLifecycle::isForeground() const
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

namespace {

class SystemPeriodicTimer final : public PeriodicTimer
{
public:
    void start(std::chrono::milliseconds interval, std::function<void()> onTick) override
    {
        // The running timer keeps its interval and callback, so repeated foreground notifications
        // do not push the next tick further away.
        if (_timer.isActive()) {
            return;
        }
        // Drops the callback of an earlier start; otherwise, after three starts, one tick would
        // call three callbacks.
        QObject::disconnect(&_timer, nullptr, nullptr, nullptr);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, std::move(onTick));
        _timer.start(interval);
    }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

} // namespace

std::unique_ptr<PeriodicTimer> makeSystemPeriodicTimer()
{
    return std::make_unique<SystemPeriodicTimer>();
}

// Shared with a running pass, which may outlive the host.
struct ForegroundSyncHost::State
{
    ForegroundSyncHost::Pass pass;
    // True until the destructor clears it.
    bool shown = true;
    bool foreground = false;
    bool running = false;
    // A flag, not a counter: three requests during one pass still give one further pass.
    bool rerun = false;
};

ForegroundSyncHost::ForegroundSyncHost(Pass pass, std::chrono::milliseconds interval, AppLifecycle *lifecycle,
                                       std::unique_ptr<PeriodicTimer> timer, QObject *parent)
    : QObject(parent)
    , _state(std::make_shared<State>(State{std::move(pass)}))
    , _lifecycle(lifecycle)
    , _timer(std::move(timer))
    , _interval(interval)
{
    connect(lifecycle, &AppLifecycle::changed, this, [this](bool foreground) {
        // Must precede requestPass, which ignores requests while the foreground flag is false.
        setForeground(foreground);
        if (foreground) {
            requestPass();
        }
    });
    QTimer::singleShot(0, this, &ForegroundSyncHost::takeCurrentState);
}

ForegroundSyncHost::~ForegroundSyncHost()
{
    // Clearing the flags makes runPasses leave its loop after the current pass; the coroutine's
    // own shared_ptr keeps State alive until then.
    _state->shown = false;
    _state->foreground = false;
    _state->rerun = false;
    _timer->stop();
}

bool ForegroundSyncHost::isForeground() const
{
    return _state->foreground;
}

bool ForegroundSyncHost::isPassRunning() const
{
    return _state->running;
}

void ForegroundSyncHost::takeCurrentState()
{
    // The QPointer is null if the lifecycle object was destroyed before the event loop got here.
    if (_lifecycle) {
        setForeground(_lifecycle->isForeground());
    }
}

void ForegroundSyncHost::setForeground(bool foreground)
{
    _state->foreground = foreground;
    if (foreground) {
        _timer->start(_interval, [this] { requestPass(); });
    } else {
        _timer->stop();
        // Coming back while the same pass still runs sets the mark again through requestPass.
        _state->rerun = false;
    }
}

void ForegroundSyncHost::requestPass()
{
    if (!_state->foreground || !_state->shown) {
        return;
    }
    if (_state->running) {
        _state->rerun = true;
        return;
    }
    // Set before the call because runPasses starts at once and may finish without suspending; set
    // afterwards, the flag would stay true and block later passes.
    _state->running = true;
    detach(runPasses(_state), [](std::exception_ptr) {}); // runPasses never throws
}

QCoro::Task<> ForegroundSyncHost::runPasses(std::shared_ptr<State> state)
{
    do {
        // Cleared before the pass, so that a request arriving during it is still seen by the loop
        // condition.
        state->rerun = false;
        try {
            co_await state->pass();
        } catch (...) {
            // Each area keeps its own status; the next pass comes with the
            // next return to the foreground or the next tick.
        }
    } while (state->rerun && state->foreground && state->shown);
    state->running = false;
}
