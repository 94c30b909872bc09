#pragma once

#include "data/services/notifications/local_notification_facility.h"
#include "data/services/notifications/notification_agent_protocol.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QObject>

#include <functional>

// The running application's end of the bus: the notification agent hands it
// every selection of one of its notifications. Only the agent is heard: a
// call from any other peer of the bus is refused and changes nothing.
class NotificationResponseReceiver : public QObject, protected QDBusContext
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
        if (calledFromDBus() && !isFromAgent()) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the notification agent responds."));
            return;
        }
        NotificationResponse response;
        response.kind =
            selected ? NotificationResponseKind::NotificationSelected : NotificationResponseKind::ActionSelected;
        response.actionId = actionKey;
        response.payload = payload;
        if (_onResponse) {
            _onResponse(response);
        }
    }

private:
    // Whether the caller is the connection that holds the agent's name now.
    bool isFromAgent() const
    {
        const QDBusReply<QString> owner =
            connection().interface()->serviceOwner(notification_agent_protocol::agentService);
        return owner.isValid() && !owner.value().isEmpty() && owner.value() == message().service();
    }

    std::function<void(NotificationResponse)> _onResponse;
};
