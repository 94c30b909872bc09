#pragma once

#include "data/repositories/cook_session_repository.h"

#include <memory>

class CookTimerNotificationService;
class CookTimerRepository;
class QString;

// The cook session store the application publishes: it forwards to the
// database store and, whenever a cook ends or is replaced, cancels the
// pending notifications of that cook's timers. The timers are read before the
// inner operation and cancelled after it succeeded, one after another; a
// failed cancellation is skipped (its notification opens nothing once the
// timer is gone). A failure of the inner store or of reading the timers
// reaches the caller and cancels nothing. It schedules nothing.
class NotificationAwareCookSessionRepository final : public CookSessionRepository
{
public:
    NotificationAwareCookSessionRepository(std::shared_ptr<CookSessionRepository> inner,
                                           std::shared_ptr<CookTimerRepository> timers,
                                           std::shared_ptr<CookTimerNotificationService> notifications);

    QCoro::Task<std::optional<ActiveCookSession>> loadActiveSession() override;
    QCoro::Task<ActiveCookSession> start(RecipeDetail recipe, bool replace) override;
    QCoro::Task<ActiveCookSession> moveToStep(QString sessionId, int stepIndex) override;
    QCoro::Task<ActiveCookSession> setDismissedCoachTipIds(QString sessionId, QSet<QString> tipIds) override;
    QCoro::Task<> finish(QString sessionId) override;
    QCoro::Task<> discard() override;

private:
    // The timer identifiers of the active cook, when it passes `matches`.
    template<typename Predicate>
    QCoro::Task<QStringList> activeTimerIds(Predicate matches);
    QCoro::Task<> cancelBestEffort(QStringList timerIds);

    std::shared_ptr<CookSessionRepository> _inner;
    std::shared_ptr<CookTimerRepository> _timers;
    std::shared_ptr<CookTimerNotificationService> _notifications;
};
