/*
 * Stands in for the notification server by keeping its state in plain public members. Tests set
 * the fail flags, launch details and pending ids beforehand, run the service, then read what was
 * recorded. The scheduled list is a log that keeps its entries after a cancel or a replacement,
 * while pendingById is the current state with one entry per id.
 */
#pragma once

#include "core/errors.h"
#include "data/services/notifications/local_notification_facility.h"

#include <QMap>

#include <vector>

// A notification facility in memory: records every call, keeps the scheduled
// notifications and lists them by id only, as the desktop one does. Each
// operation can be told to fail.
class FakeNotificationFacility final : public LocalNotificationFacility
{
public:
    struct Scheduled
    {
        NotificationContent content;
        QDateTime dueAt;
    };

    QCoro::Task<> initialize(NotificationAppIdentity identity,
                             std::function<void(NotificationResponse)> onResponse) override
    {
        // The count and the identity are recorded before the failure check, so a failed start is
        // still visible to a test, but onResponse stays empty then.
        ++initializeCalls;
        this->identity = identity;
        if (failInitialize) {
            throw StateError(QStringLiteral("no notification server"));
        }
        this->onResponse = std::move(onResponse);
        co_return;
    }

    QCoro::Task<> show(NotificationContent content) override
    {
        failIfAsked(failShow);
        shown.push_back(content);
        co_return;
    }

    QCoro::Task<> scheduleAt(NotificationContent content, QDateTime dueAtUtc) override
    {
        // The check comes first so that a refused request leaves no trace in either container.
        // Scheduling id 7 twice gives two scheduled entries but one pending entry, holding the
        // later content.
        failIfAsked(failSchedule);
        scheduled.push_back({content, dueAtUtc});
        pendingById.insert(content.id, {content, dueAtUtc});
        co_return;
    }

    QCoro::Task<> cancel(int id) override
    {
        failIfAsked(failCancel);
        cancelled.push_back(id);
        // Removing an id that is not pending does nothing, yet the request has been recorded in
        // cancelled.
        pendingById.remove(id);
        co_return;
    }

    QCoro::Task<QList<PendingNotification>> pending() override
    {
        QList<PendingNotification> ids;
        for (const int id : pendingById.keys()) {
            ids.append({id, std::nullopt});
        }
        co_return ids;
    }

    QCoro::Task<std::optional<NotificationLaunchDetails>> launchDetails() override
    {
        ++launchDetailsCalls;
        co_return launch;
    }

    // Puts a notification in the schedule as if an earlier run had made it.
    void addPending(int id)
    {
        NotificationContent content;
        content.id = id;
        // Bypasses the scheduled log, so that list holds just what was asked for through
        // scheduleAt. The due time stays an invalid QDateTime.
        pendingById.insert(id, {content, {}});
    }

    bool failInitialize = false;
    bool failShow = false;
    bool failSchedule = false;
    bool failCancel = false;

    int initializeCalls = 0;
    int launchDetailsCalls = 0;
    NotificationAppIdentity identity;
    std::function<void(NotificationResponse)> onResponse;
    std::optional<NotificationLaunchDetails> launch;
    std::vector<NotificationContent> shown;
    std::vector<Scheduled> scheduled;
    std::vector<int> cancelled;
    QMap<int, Scheduled> pendingById;

private:
    static void failIfAsked(bool fail)
    {
        if (fail) {
            throw StateError(QStringLiteral("the notification server went away"));
        }
    }
};
