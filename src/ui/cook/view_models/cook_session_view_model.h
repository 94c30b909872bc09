#pragma once

#include "core/async.h"
#include "core/failure.h"
#include "core/load_state.h"
#include "data/services/notifications/notification_status.h"
#include "domain/models/active_cook_session.h"
#include "domain/models/app_locale.h"
#include "domain/models/cook_intervention.h"
#include "domain/models/cook_timer.h"
#include "domain/models/recipe_detail.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class CookSessionRepository;
class CookTimerNotificationService;
class CookTimerRepository;
class ProbeMonitor;
class QTimer;
class RecipeRepository;

// The state of the cook screen but for its probes: the one active cook with
// its recipe, coach tips, manual timers and their notifications. Emits
// changed() after every change of what it shows. Once loaded it is Ready
// with the active cook, or with none. Its operations never throw: a cooking
// action's failure is its action failure.
//
// It tells its ProbeMonitor which cook to follow and moves its clock: one
// one-second ticker runs only while a timer counts down or a probe channel of
// the cook is fresh or aging, and each second reaches both.
class CookSessionViewModel : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultSnoozeDelay{300'000};

    struct Dependencies
    {
        std::shared_ptr<CookSessionRepository> sessions;
        std::shared_ptr<RecipeRepository> recipes;
        std::shared_ptr<CookTimerRepository> timers;
        std::shared_ptr<CookTimerNotificationService> timerNotifications;
        std::shared_ptr<const Clock> clock;
    };

    // `probes` outlives the view model.
    CookSessionViewModel(Dependencies dependencies, ProbeMonitor &probes, AppLocale locale, QObject *parent = nullptr);
    ~CookSessionViewModel() override;

    LoadState loadState() const { return _loadState; }
    // Why the cook could not be read, while Failed.
    std::optional<Failure> failure() const { return _failure; }
    const std::optional<ActiveCookSession> &session() const { return _session; }
    const std::optional<RecipeDetail> &recipe() const { return _recipe; }
    const QList<CookTimer> &timers() const { return _timers; }
    const QDateTime &now() const { return _now; }
    const AppLocale &locale() const { return _locale; }
    bool isBusy() const { return _busy; }
    // Why the last cooking action failed; cleared when the next one starts.
    std::optional<Failure> actionFailure() const { return _actionFailure; }
    bool lastCookCompleted() const { return _lastCookCompleted; }

    // The current step's tips: safety tips always, the others unless hidden.
    QList<RecipeCoachTip> currentCoachTips() const;
    // The current step's hidden tips (never a safety tip).
    int dismissedCurrentCoachTipCount() const;
    std::optional<CookIntervention> nextIntervention() const;
    bool isExpired(const CookTimer &timer) const { return timer.isExpiredAt(_now); }
    std::chrono::milliseconds remaining(const CookTimer &timer) const { return timer.remainingAt(_now); }
    CookTimerNotificationStatus notificationStatus() const;
    bool isTickerRunning() const;

    // (Re)reads the cook, its recipe and timers, and schedules the running
    // timers' notifications again.
    QCoro::Task<> load();
    QCoro::Task<> next();
    QCoro::Task<> previous();
    QCoro::Task<> dismissCoachTip(QString tipId);
    QCoro::Task<> restoreCurrentCoachTips();
    QCoro::Task<> addTimer(std::chrono::milliseconds duration, QString label);
    QCoro::Task<> removeTimer(QString timerId);
    // Re-arms the first timer in intervention order while it is due; any other does nothing.
    QCoro::Task<> snoozeDueTimer(QString timerId, std::chrono::milliseconds delay = defaultSnoozeDelay);
    QCoro::Task<> finish();
    QCoro::Task<> discard();
    // Stops the ticker; nothing is told afterwards.
    void dispose();

    // One second of the ticker: the time moves on for the timers and the
    // probes, whose targets are assessed and may alert. Public so a benchmark
    // can run it without waiting.
    void tick();

Q_SIGNALS:
    void changed();

private:
    void notify();
    bool beginAction();
    void endAction();
    // Runs a cooking action's steps under the busy flag; a failure of the
    // steps becomes the action failure.
    QCoro::Task<> runAction(std::function<QCoro::Task<>()> steps);
    QCoro::Task<> replaceSession(QCoro::Task<ActiveCookSession> change);
    QCoro::Task<> moveTo(int stepIndex);
    QCoro::Task<> storeDismissedCoachTips(QSet<QString> tipIds);
    QCoro::Task<> addTimerSteps(std::chrono::milliseconds duration, QString label);
    QCoro::Task<> removeTimerSteps(QString timerId);
    QCoro::Task<> snoozeSteps(QString timerId, std::chrono::milliseconds delay);
    QCoro::Task<> endCookSteps(bool completed);
    // Reads the cook's timers again; the time moves on and the ticker follows.
    QCoro::Task<> reloadTimers(QString sessionId);
    QString sessionTitle() const;

    bool isTickerNeeded() const;
    void refreshTicker();

    void onReadings(const QDateTime &at);
    void onCookReread(const ActiveCookSession &cook);

    Dependencies _deps;
    ProbeMonitor &_probes;
    AppLocale _locale;

    LoadState _loadState = LoadState::Loading;
    std::optional<Failure> _failure;
    std::optional<ActiveCookSession> _session;
    std::optional<RecipeDetail> _recipe;
    QList<CookTimer> _timers;
    QDateTime _now;
    bool _busy = false;
    std::optional<Failure> _actionFailure;
    bool _lastCookCompleted = false;
    quint64 _loadGeneration = 0;
    QTimer *_ticker = nullptr;
    bool _disposed = false;
};
