#pragma once

#include <QString>

// The session-bus names between the application and its notification agent.
namespace notification_agent_protocol {

// The agent: Schedule, Show, Cancel, Pending.
inline const QString agentService = QStringLiteral("org.pyrello.Pyrello.NotificationAgent");
inline const QString agentPath = QStringLiteral("/org/pyrello/Pyrello/NotificationAgent");
inline const QString agentInterface = QStringLiteral("org.pyrello.Pyrello.NotificationAgent1");

// The running application: Respond(selected, actionKey, payload).
inline const QString appService = QStringLiteral("org.pyrello.Pyrello");
inline const QString appPath = QStringLiteral("/org/pyrello/Pyrello/Notifications");
inline const QString appInterface = QStringLiteral("org.pyrello.Pyrello.Notifications1");

// The desktop's notification server.
inline const QString serverService = QStringLiteral("org.freedesktop.Notifications");
inline const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");
inline const QString serverInterface = QStringLiteral("org.freedesktop.Notifications");

// The argument the agent starts the application with; the payload follows the "=".
inline const QString payloadOption = QStringLiteral("--notification-payload");
// The argument that runs the executable as the agent.
inline const QString agentOption = QStringLiteral("--notification-agent");

} // namespace notification_agent_protocol
