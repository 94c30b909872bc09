#pragma once

#include "data/services/notifications/notification_agent_protocol.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// The notification agent on the test's private session bus.
namespace notification_agent_on_bus {

inline bool runs()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        notification_agent_protocol::agentService);
}

// Ends the agent process that holds the agent's name (one the test started,
// never the test itself), by its process id, with `signal`; true once no
// agent runs.
inline bool stop(int signal = SIGTERM)
{
    if (!runs()) {
        return true;
    }
    const uint pid = QDBusConnection::sessionBus().interface()->servicePid(notification_agent_protocol::agentService);
    if (pid == 0 || pid_t(pid) == ::getpid()) {
        return false;
    }
    ::kill(pid_t(pid), signal);
    return QTest::qWaitFor([] { return !runs(); }, 10'000);
}

} // namespace notification_agent_on_bus
