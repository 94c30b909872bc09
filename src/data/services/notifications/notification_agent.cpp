/*
 * Serves a schedule of notifications over D-Bus and shows them through the desktop's notification
 * server. Calls change the entries in memory, which are then saved to the schedule file, and one
 * timer is armed for the earliest of them. Shown notifications are tracked in two maps, from the
 * caller's id to the server's and back, which must change together. The server's signals use the
 * second map to route a click to the running application or to start it. Entries are loaded in
 * start(), once the service name is held.
 */
#include "data/services/notifications/notification_agent.h"

#include "core/clock.h"
#include "data/services/notifications/local_notification_launch_intent.h"
#include "data/services/notifications/notification_agent_protocol.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>

#include <algorithm>

namespace protocol = notification_agent_protocol;

namespace {

// The servers' "long" display: the notification stays 25 seconds.
constexpr int displayMs = 25'000;
// The server calls that wait for a reply block the agent's thread, so this bounds how long a
// silent server can hold up timers and incoming calls.
constexpr int serverCallTimeoutMs = 5'000;

// What one call may carry, in characters. The application's longest title is
// a timer's label or an event's name with a few words around it, its longest
// body a recipe's title with a probe channel and temperatures, its payloads a
// prefix and a 36-character id (a launch takes ids of up to 128), its channels
// short fixed names: every cap is well past them.
constexpr qsizetype maxTitleLength = 1024;
constexpr qsizetype maxBodyLength = 4096;
constexpr qsizetype maxPayloadLength = 256;
constexpr qsizetype maxChannelLength = 64;
// Far more reminders than anyone keeps; every change rewrites the whole file.
constexpr std::size_t maxScheduledEntries = 256;

} // namespace

NotificationAgent::NotificationAgent(Options options, const Clock &clock, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
    , _clock(clock)
    , _bus(std::move(bus))
    , _file(_options.scheduleFile)
{
    qDBusRegisterMetaType<QList<int>>();
    _wake.setSingleShot(true);
    _wake.setTimerType(Qt::PreciseTimer);
    connect(&_wake, &QTimer::timeout, this, [this] {
        // With the bus gone the entries stay where they are: showDue() would take the due ones out
        // of the schedule before finding that they can't be shown. The timer is not started again
        // on this path.
        if (!_bus.isConnected()) {
            Q_EMIT busLost();
            return;
        }
        showDue();
    });
}

NotificationAgent::~NotificationAgent()
{
    // A start() that failed has already undone its own registration, and the name may belong to
    // another agent.
    if (_started) {
        _bus.unregisterService(protocol::agentService);
        _bus.unregisterObject(protocol::agentPath);
    }
}

bool NotificationAgent::start()
{
    if (!_bus.isConnected()) {
        return false;
    }
    if (!_bus.registerObject(protocol::agentPath, this, QDBusConnection::ExportScriptableSlots)) {
        return false;
    }
    // The service name also acts as the lock on the schedule: an agent that fails to get it
    // returns before touching the file.
    if (!_bus.registerService(protocol::agentService)) {
        _bus.unregisterObject(protocol::agentPath);
        return false; // another agent runs
    }
    // Both signals are connected before the overdue entries are shown, so that a click on one of
    // those, or its closing, is heard too.
    _bus.connect(protocol::serverService, protocol::serverPath, protocol::serverInterface,
                 QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    _bus.connect(protocol::serverService, protocol::serverPath, protocol::serverInterface,
                 QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint, uint)));
    _started = true;
    // The schedule is this agent's now; what a killed save of an earlier one left goes.
    _file.removeLeftoverTemporaries();
    _entries = _file.load();
    // What fell due while no agent ran is shown now, once.
    showDue();
    return true;
}

void NotificationAgent::showDue()
{
    const QDateTime now = _clock.nowUtc();
    std::vector<ScheduledNotification> due;
    // An entry due exactly now counts as due. The due ones are collected first and shown after the
    // erase, so the list is not being changed while the server is called.
    std::erase_if(_entries, [&](const ScheduledNotification &entry) {
        if (entry.dueAtUtc > now) {
            return false;
        }
        due.push_back(entry);
        return true;
    });
    // The file is written before anything is shown: an agent killed during the server calls then
    // doesn't repeat these notifications at its next start.
    if (!due.empty()) {
        save();
    }
    for (const ScheduledNotification &entry : due) {
        notify(entry);
    }
    // Needed even when nothing was due, since the timer is single-shot and the wake may have come
    // from the sleep limit.
    rearm();
}

// Sleeps until the earliest entry, but no longer than the maximum, so the clock is read again and
// the bus checked from time to time even with an empty schedule. With a maximum of 60,000 ms, an
// entry 90 seconds away takes a sleep of 60 seconds and another of 30; one that is 5 seconds
// overdue clamps to 0 and fires on the next turn of the event loop. The maximum must not be
// negative and must fit an int.
void NotificationAgent::rearm()
{
    qint64 sleepMs = _options.maximumSleepMs;
    if (!_entries.empty()) {
        const auto earliest = std::min_element(_entries.begin(), _entries.end(), [](const auto &a, const auto &b) {
            return a.dueAtUtc < b.dueAtUtc;
        });
        sleepMs = std::clamp<qint64>(_clock.nowUtc().msecsTo(earliest->dueAtUtc), 0, sleepMs);
    }
    _wake.start(int(sleepMs));
}

void NotificationAgent::save()
{
    try {
        _file.save(_entries);
    } catch (...) {
        // The entries stay in memory and fire; only a restart would lose them.
    }
}

void NotificationAgent::refuse(const QString &message)
{
    // An error reply needs a D-Bus call to answer; on a direct call the refusal is silent. Callers
    // must return right after this without changing anything.
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::LimitsExceeded, message);
    }
}

// Returns true once the error has been sent, naming the first part that is too long. The caps are
// inclusive: a title of 1024 UTF-16 units passes, one of 1025 is refused.
bool NotificationAgent::refusesParts(const ScheduledNotification &entry)
{
    const struct
    {
        const QString &text;
        qsizetype cap;
        const char *name;
    } parts[] = {{entry.title, maxTitleLength, "title"},
                 {entry.body, maxBodyLength, "body"},
                 {entry.payload, maxPayloadLength, "payload"},
                 {entry.channelId, maxChannelLength, "channel"}};
    for (const auto &part : parts) {
        if (part.text.size() > part.cap) {
            const QString message = QStringLiteral("The notification's %1 is longer than %2 characters.");
            refuse(message.arg(QLatin1String(part.name)).arg(part.cap));
            return true;
        }
    }
    return false;
}

// Stores or replaces the entry with this id. A due time in the past is accepted and fires as soon
// as the event loop runs the timer. A notification already on screen under the id stays until the
// new one replaces it.
void NotificationAgent::Schedule(int id, const QString &title, const QString &body, const QString &payload,
                                 const QString &channelId, qlonglong dueAtMs)
{
    const ScheduledNotification scheduled{id,      title,     body,
                                          payload, channelId, QDateTime::fromMSecsSinceEpoch(dueAtMs, Qt::UTC)};
    if (refusesParts(scheduled)) {
        return;
    }
    const auto same =
        std::find_if(_entries.begin(), _entries.end(), [id](const auto &entry) { return entry.id == id; });
    // The cap applies to new ids: with 256 entries held, an existing id can still be rescheduled,
    // while a 257th is refused.
    if (same == _entries.end() && _entries.size() >= maxScheduledEntries) {
        refuse(QStringLiteral("The schedule already holds %1 notifications.").arg(maxScheduledEntries));
        return;
    }
    if (same != _entries.end() && *same == scheduled) {
        return; // scheduled as it is: the file stays
    }
    std::erase_if(_entries, [id](const auto &entry) { return entry.id == id; });
    _entries.push_back(scheduled);
    save();
    rearm();
}

void NotificationAgent::Show(int id, const QString &title, const QString &body, const QString &payload,
                             const QString &channelId)
{
    const ScheduledNotification shown{id, title, body, payload, channelId, _clock.nowUtc()};
    if (refusesParts(shown)) {
        return;
    }
    // A reminder still scheduled under this id is dropped, or it would appear again at its own
    // time.
    if (std::erase_if(_entries, [id](const auto &entry) { return entry.id == id; }) > 0) {
        save();
        rearm();
    }
    notify(shown);
}

// Covers both states an id can be in, scheduled and on screen; an unknown id changes nothing.
void NotificationAgent::Cancel(int id)
{
    if (std::erase_if(_entries, [id](const auto &entry) { return entry.id == id; }) > 0) {
        save();
        rearm();
    }
    const auto shown = _serverIdById.find(id);
    if (shown != _serverIdById.end()) {
        // The server id is copied before the erase invalidates the iterator. Both maps are cleared
        // here, so the server's later closing signal finds no record and is ignored.
        const uint serverId = shown.value();
        _serverIdById.erase(shown);
        _shownByServerId.remove(serverId);
        auto close = QDBusMessage::createMethodCall(protocol::serverService, protocol::serverPath,
                                                    protocol::serverInterface, QStringLiteral("CloseNotification"));
        close << serverId;
        _bus.send(close);
    }
}

QList<int> NotificationAgent::Pending()
{
    QList<int> ids;
    for (const auto &entry : _entries) {
        ids.append(entry.id);
    }
    return ids;
}

// A successful answer is kept for the rest of the run. A failed call returns an empty list, so
// that notification goes out with an unescaped body and no actions.
QStringList NotificationAgent::serverCapabilities()
{
    if (!_capabilities) {
        const auto call = QDBusMessage::createMethodCall(protocol::serverService, protocol::serverPath,
                                                         protocol::serverInterface, QStringLiteral("GetCapabilities"));
        const QDBusMessage reply = _bus.call(call, QDBus::Block, serverCallTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {}; // asked again next time
        }
        _capabilities = reply.arguments().constFirst().toStringList();
    }
    return *_capabilities;
}

void NotificationAgent::notify(const ScheduledNotification &entry)
{
    const QStringList capabilities = serverCapabilities();
    // The body carries the user's own texts: a server that reads markup gets them escaped.
    const QString body =
        capabilities.contains(QLatin1String("body-markup")) ? entry.body.toHtmlEscaped() : entry.body;
    QStringList actions;
    if (capabilities.contains(QLatin1String("actions"))) {
        // The list alternates key and label. "default" is the key a server reports when the
        // notification itself is clicked, and onActionInvoked() compares against it.
        actions = {QStringLiteral("default"), QStringLiteral("Open")};
    }
    // The urgency must travel as a byte, so a plain int would have the wrong D-Bus type; 1 is the
    // normal level.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("pyrello")},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    auto call = QDBusMessage::createMethodCall(protocol::serverService, protocol::serverPath,
                                               protocol::serverInterface, QStringLiteral("Notify"));
    // The second argument is the server id to replace, and 0 asks for a new notification. The
    // order and types must match the server's Notify signature.
    call << QStringLiteral("Pyrello") << _serverIdById.value(entry.id, 0u) << QString() << entry.title << body
         << actions << hints << displayMs;
    const QDBusMessage reply = _bus.call(call, QDBus::Block, serverCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return; // no server: the notification is lost, as a missed toast would be
    }
    const uint serverId = reply.arguments().constFirst().toUInt();
    // The old record goes before the new one is inserted, because a replacement usually keeps its
    // server id: if id 7 was shown as 12 and comes back as 12, removing afterwards would delete
    // the new payload.
    if (const auto previous = _serverIdById.find(entry.id); previous != _serverIdById.end()) {
        _shownByServerId.remove(previous.value());
    }
    _serverIdById.insert(entry.id, serverId);
    _shownByServerId.insert(serverId, {entry.id, entry.payload});
}

void NotificationAgent::onActionInvoked(uint serverId, const QString &actionKey)
{
    const auto shown = _shownByServerId.constFind(serverId);
    if (shown == _shownByServerId.constEnd()) {
        return; // another application's notification
    }
    const bool selected = actionKey == QLatin1String("default");
    const QString payload = shown->payload;
    // A running application hears of any action, with a flag telling whether it was the default
    // one.
    if (_bus.interface()->isServiceRegistered(protocol::appService)) {
        auto forward = QDBusMessage::createMethodCall(protocol::appService, protocol::appPath, protocol::appInterface,
                                                      QStringLiteral("Respond"));
        forward << selected << actionKey << payload;
        _bus.send(forward);
        return;
    }
    // Only a selection with a well-formed payload starts the application.
    if (selected && parseLocalNotificationLaunchIntent(payload)) {
        // The payload travels as one argument, joined to its option by "=", and the detached
        // process outlives the agent.
        QProcess::startDetached(_options.launchProgram, {protocol::payloadOption + QLatin1Char('=') + payload});
    }
}

void NotificationAgent::onNotificationClosed(uint serverId, uint /*reason*/)
{
    const auto shown = _shownByServerId.find(serverId);
    if (shown == _shownByServerId.end()) {
        return;
    }
    // The id is read from the record before that is erased. The next notification under it then
    // starts afresh with server id 0.
    _serverIdById.remove(shown->id);
    _shownByServerId.erase(shown);
}
