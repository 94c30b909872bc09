/*
 * Lets a test play the notification service: publish() hands an intent straight to the callbacks
 * subscribed at that moment. Subscriptions point back to this object, so it has to outlive them.
 */
#pragma once

#include "core/errors.h"
#include "data/services/notifications/notification_launch_intent_service.h"

#include <algorithm>
#include <functional>
#include <vector>

// Selected notifications the test publishes itself. Knows who listens, tells
// when a listener stops, and can fail the request for the launching one.
class FakeLaunchIntents final : public NotificationLaunchIntentService
{
public:
    QCoro::Task<> initializeNotificationLaunchIntents() override
    {
        // Counted before the failure, so a request that throws is counted too.
        ++initializations;
        if (failInitialization) {
            throw StateError(QStringLiteral("the notification agent cannot be reached"));
        }
        co_return;
    }

    Stream<LocalNotificationLaunchIntent> watchNotificationLaunchIntents() override
    {
        return Stream<LocalNotificationLaunchIntent>([this](StreamHandlers<LocalNotificationLaunchIntent> handlers) {
            // Keys only count up, so ending one subscription cannot remove a later listener.
            const int key = _nextKey++;
            _listeners.push_back({key, std::move(handlers.onValue)});
            return Subscription([this, key] {
                std::erase_if(_listeners, [key](const Listener &listener) { return listener.key == key; });
                // Runs after the removal, so listeners() already leaves out the one that stopped.
                if (onStopListening) {
                    onStopListening();
                }
            });
        });
    }

    void publish(const LocalNotificationLaunchIntent &intent)
    {
        // Iterates over a copy, because a callback may subscribe or unsubscribe and change the
        // list. A listener removed midway still receives this intent.
        const auto current = _listeners;
        for (const Listener &listener : current) {
            listener.onValue(intent);
        }
    }

    qsizetype listeners() const { return qsizetype(_listeners.size()); }

    bool failInitialization = false;
    int initializations = 0;
    std::function<void()> onStopListening;

private:
    struct Listener
    {
        int key;
        std::function<void(const LocalNotificationLaunchIntent &)> onValue;
    };
    std::vector<Listener> _listeners;
    int _nextKey = 0;
};
