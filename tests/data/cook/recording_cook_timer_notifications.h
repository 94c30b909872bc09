/*
 * Stands in for the notification service in tests that watch the order of calls: cancelling
 * appends to a log owned by the test, and the other operations throw std::logic_error if used.
 * Other fakes can write to the same log, which puts their calls in one sequence.
 */
#pragma once

#include "data/services/notifications/cook_timer_notification_service.h"
#include "domain/models/cook_timer.h"

#include <QStringList>

#include <stdexcept>

// A notification service that only cancels: each cancel is written to `log`
// as "cancel <timer id>"; cancelling `failingId` throws afterwards.
class RecordingCookTimerNotifications final : public CookTimerNotificationService
{
public:
    explicit RecordingCookTimerNotifications(QStringList &log) : _log(log) {}

    QString failingId;

    QCoro::Task<> cancel(QString timerId) override
    {
        _log.append(QStringLiteral("cancel ") + timerId);
        // The entry above is already written, so a test sees the attempt as well as the failure.
        if (timerId == failingId) {
            throw std::runtime_error("the notification server is gone");
        }
        co_return;
    }
    QCoro::Task<CookTimerNotificationStatus> initialize() override { throw std::logic_error("not used"); }
    QCoro::Task<CookTimerNotificationStatus> requestAuthorization() override { throw std::logic_error("not used"); }
    CookTimerNotificationStatus notificationStatus() const override { throw std::logic_error("not used"); }
    QCoro::Task<> schedule(AppLocale, QString, CookTimer) override { throw std::logic_error("not used"); }
    QCoro::Task<> reconcile(AppLocale, QDateTime, QString, std::vector<CookTimer>) override
    {
        throw std::logic_error("not used");
    }

private:
    // A reference, not a copy: the list must outlive this object.
    QStringList &_log;
};
