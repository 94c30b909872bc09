#pragma once

#include "data/services/notifications/local_notification_facility.h"

#include <QObject>

#include <functional>

// The running application's end of the bus: the notification agent hands it
// every selection of one of its notifications.
class NotificationResponseReceiver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.pyrello.Pyrello.Notifications1")

public:
    explicit NotificationResponseReceiver(std::function<void(NotificationResponse)> onResponse)
        : _onResponse(std::move(onResponse))
    {
    }

public Q_SLOTS:
    Q_SCRIPTABLE void Respond(bool selected, const QString &actionKey, const QString &payload)
    {
        NotificationResponse response;
        response.kind =
            selected ? NotificationResponseKind::notificationSelected : NotificationResponseKind::actionSelected;
        response.actionId = actionKey;
        response.payload = payload;
        if (_onResponse) {
            _onResponse(response);
        }
    }

private:
    std::function<void(NotificationResponse)> _onResponse;
};
