/*
 * Splits the calls that can end a cook (start, finish and discard) into three stages.
 * activeTimerIds first collects the timer ids of the cook that is about to go, then the inner
 * store does the real work, and cancelBestEffort takes the ids last. The remaining calls hand back
 * the inner store's task directly. The collected ids travel between the stages as a plain list,
 * and an empty list makes the last stage do nothing.
 */
#include "data/stores/notification_aware_cook_session_repository.h"

#include "data/repositories/cook_timer_repository.h"
#include "data/services/notifications/cook_timer_notification_service.h"

// A call given a braced or closure temporary becomes a task in its own
// statement before it is awaited: g++ 12 destroys such a temporary twice
// inside a co_await expression.

NotificationAwareCookSessionRepository::NotificationAwareCookSessionRepository(
    std::shared_ptr<CookSessionRepository> inner, std::shared_ptr<CookTimerRepository> timers,
    std::shared_ptr<CookTimerNotificationService> notifications)
    : _inner(std::move(inner))
    , _timers(std::move(timers))
    , _notifications(std::move(notifications))
{
}

// The predicate is taken by value because it runs after a suspension, when a reference to the
// caller's closure could dangle.
template<typename Predicate>
QCoro::Task<QStringList> NotificationAwareCookSessionRepository::activeTimerIds(Predicate matches)
{
    // Local copies keep both stores alive across the suspensions below.
    const std::shared_ptr<CookSessionRepository> inner = _inner;
    const std::shared_ptr<CookTimerRepository> timers = _timers;
    const std::optional<ActiveCookSession> active = co_await inner->loadActiveSession();
    QStringList ids;
    // With no active cook, or one the predicate refuses, the timer store is not asked and the list
    // stays empty.
    if (active && matches(*active)) {
        auto read = timers->loadForSession(active->sessionId());
        for (const CookTimer &timer : co_await std::move(read)) {
            ids.append(timer.timerId());
        }
    }
    co_return ids;
}

QCoro::Task<> NotificationAwareCookSessionRepository::cancelBestEffort(QStringList timerIds)
{
    const std::shared_ptr<CookTimerNotificationService> notifications = _notifications;
    for (const QString &timerId : std::as_const(timerIds)) {
        // The try sits inside the loop, so one failed cancellation does not stop the ones after
        // it.
        try {
            co_await notifications->cancel(timerId);
        } catch (...) {
            // That notification stays scheduled; it opens nothing once its timer is gone.
        }
    }
}

QCoro::Task<std::optional<ActiveCookSession>> NotificationAwareCookSessionRepository::loadActiveSession()
{
    return _inner->loadActiveSession();
}

QCoro::Task<ActiveCookSession> NotificationAwareCookSessionRepository::start(RecipeDetail recipe, bool replace)
{
    const std::shared_ptr<CookSessionRepository> inner = _inner;
    // Only a replaced cook of another recipe loses its timers.
    auto collect = activeTimerIds(
        [replace, recipeId = recipe.id](const ActiveCookSession &active) { return replace && active.recipeId() != recipeId; });
    // With recipe A active, starting B with replace set yields A's timer ids; starting A again, or
    // B without replace, yields none. This must come before the inner start, after which A is no
    // longer the active cook.
    const QStringList replaced = co_await std::move(collect);
    ActiveCookSession session = co_await inner->start(std::move(recipe), replace);
    co_await cancelBestEffort(replaced);
    co_return session;
}

QCoro::Task<ActiveCookSession> NotificationAwareCookSessionRepository::moveToStep(QString sessionId, int stepIndex)
{
    return _inner->moveToStep(std::move(sessionId), stepIndex);
}

QCoro::Task<ActiveCookSession> NotificationAwareCookSessionRepository::setDismissedCoachTipIds(QString sessionId,
                                                                                               QSet<QString> tipIds)
{
    return _inner->setDismissedCoachTipIds(std::move(sessionId), std::move(tipIds));
}

QCoro::Task<> NotificationAwareCookSessionRepository::finish(QString sessionId)
{
    const std::shared_ptr<CookSessionRepository> inner = _inner;
    // A stale caller finishes nothing, so it cancels nothing of the cook that runs.
    auto collect = activeTimerIds([sessionId](const ActiveCookSession &active) { return active.sessionId() == sessionId; });
    const QStringList ended = co_await std::move(collect);
    // The id is passed on even when it matched no active cook, so the inner store decides how a
    // stale id is answered.
    co_await inner->finish(sessionId);
    co_await cancelBestEffort(ended);
}

QCoro::Task<> NotificationAwareCookSessionRepository::discard()
{
    const std::shared_ptr<CookSessionRepository> inner = _inner;
    // Discarding names no session, so whichever cook is active matches.
    auto collect = activeTimerIds([](const ActiveCookSession &) { return true; });
    const QStringList ended = co_await std::move(collect);
    co_await inner->discard();
    co_await cancelBestEffort(ended);
}
