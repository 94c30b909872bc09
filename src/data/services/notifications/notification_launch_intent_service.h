#pragma once

#include "core/value_stream.h"
#include "data/services/notifications/local_notification_launch_intent.h"

#include <QCoro/QCoroTask>

// Turns a selected notification into a launch intent. Listen first, then
// initialize: the notification that started the application is published
// while the initialization runs, and nothing is kept for later listeners.
class NotificationLaunchIntentService
{
public:
    virtual ~NotificationLaunchIntentService() = default;

    // Publishes the launching notification's intent, once per process; every
    // later call gets the first call's work. Never fails.
    virtual QCoro::Task<> initializeNotificationLaunchIntents() = 0;
    // Every intent from now on, delivered synchronously while the selection is
    // handled, to listeners in the order they started listening. Never ends.
    virtual Stream<LocalNotificationLaunchIntent> watchNotificationLaunchIntents() = 0;
};
