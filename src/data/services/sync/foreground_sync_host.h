#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

// Whether the application is in the foreground, and when that changes.
class AppLifecycle : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isForeground() const = 0;

Q_SIGNALS:
    // Every lifecycle notification: true when the application was resumed,
    // false for every other state.
    void changed(bool foreground);
};

// The toolkit's application state: active is the foreground (on a desktop,
// the window has the focus); inactive, hidden and suspended are not.
class GuiAppLifecycle final : public AppLifecycle
{
    Q_OBJECT
public:
    explicit GuiAppLifecycle(QObject *parent = nullptr);
    bool isForeground() const override;
};

// A repeating timer. Tests tick it by hand.
class PeriodicTimer
{
public:
    virtual ~PeriodicTimer() = default;
    // Starts ticking every `interval`, calling `onTick`; a running timer keeps on.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> onTick) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

std::unique_ptr<PeriodicTimer> makeSystemPeriodicTimer();

// Runs the sync pass while the application is in the foreground: on each
// return to the foreground and at each tick of the interval, never at start.
// A request while a pass runs gives exactly one further pass after it;
// leaving the foreground stops the ticks and drops that further pass (the
// running pass is never interrupted). Failures of a pass are ignored: each
// area keeps its own status.
class ForegroundSyncHost final : public QObject
{
    Q_OBJECT
public:
    using Pass = std::function<QCoro::Task<>()>;

    static constexpr std::chrono::seconds defaultInterval{900};

    // Starts observing `lifecycle` at once; the current state is taken once
    // the event loop runs (after the first frame), without a pass.
    ForegroundSyncHost(Pass pass, std::chrono::milliseconds interval, AppLifecycle *lifecycle,
                       std::unique_ptr<PeriodicTimer> timer, QObject *parent = nullptr);
    // Stops observing and ticking; a running pass finishes on its own.
    ~ForegroundSyncHost() override;

    bool isForeground() const;
    bool isPassRunning() const;

    // Starts a pass, or asks for one more after the running one; ignored
    // outside the foreground.
    void requestPass();

private:
    struct State;

    void takeCurrentState();
    void setForeground(bool foreground);
    static QCoro::Task<> runPasses(std::shared_ptr<State> state);

    std::shared_ptr<State> _state;
    QPointer<AppLifecycle> _lifecycle;
    std::unique_ptr<PeriodicTimer> _timer;
    std::chrono::milliseconds _interval;
};
