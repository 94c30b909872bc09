/*
 * Takes the place of the desktop notification service on the session bus and keeps what clients
 * ask of it for inspection. Once registerOnBus has succeeded, D-Bus calls arrive at the scriptable
 * slots, and Notify and CloseNotification append to the public lists. In the other direction,
 * invokeAction sends clients a signal for a server id, such as one that Notify returned.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

// A desktop notification server on the test's private bus: records every
// Notify and CloseNotification and sends the signals a user's click causes.
class FakeNotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification
    {
        uint serverId;
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };

    explicit FakeNotificationServer(QStringList capabilities) : _capabilities(std::move(capabilities)) {}

    bool registerOnBus()
    {
        // The object goes up before the name, so a client that sees the name appear can already
        // call it.
        auto bus = QDBusConnection::sessionBus();
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                  QDBusConnection::ExportScriptableSlots) &&
               bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // What the server sends when the user clicks the notification or one of its buttons.
    void invokeAction(uint serverId, const QString &key)
    {
        // Built by hand on the path and interface of the registered object; the id is not checked
        // against earlier notifications.
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                 QStringLiteral("org.freedesktop.Notifications"),
                                                 QStringLiteral("ActionInvoked"));
        signal << serverId << key;
        QDBusConnection::sessionBus().send(signal);
    }

    std::vector<Notification> notified;
    std::vector<uint> closed;

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString &appName, uint replacesId, const QString & /*appIcon*/,
                             const QString &summary, const QString &body, const QStringList &actions,
                             const QVariantMap &hints, int expireTimeout)
    {
        // A replacement keeps the id it names and does not advance the counter: calls with 0, 0,
        // 1, 0 return 1, 2, 1, 3.
        const uint serverId = replacesId != 0 ? replacesId : ++_lastId;
        // Replacements are appended too, so the list is a history of calls, not of what is on
        // screen.
        notified.push_back({serverId, appName, replacesId, summary, body, actions, hints, expireTimeout});
        return serverId;
    }
    Q_SCRIPTABLE void CloseNotification(uint serverId) { closed.push_back(serverId); }
    Q_SCRIPTABLE QStringList GetCapabilities() { return _capabilities; }

private:
    QStringList _capabilities;
    uint _lastId = 0;
};
