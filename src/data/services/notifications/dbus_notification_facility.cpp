#include "data/services/notifications/dbus_notification_facility.h"

#include "core/errors.h"
#include "core/owner_only_folders.h"
#include "data/services/notifications/notification_agent_protocol.h"
#include "data/services/notifications/notification_response_receiver.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroSignal>

namespace protocol = notification_agent_protocol;

DbusNotificationFacility::Options DbusNotificationFacility::defaultOptions(std::optional<QString> launchPayload)
{
    Options options;
    options.agentCommand = {QCoreApplication::applicationFilePath(), protocol::agentOption};
    options.scheduleFile = NotificationScheduleFile::defaultPath();
    options.autostartFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                            QStringLiteral("/autostart/pyrello-notification-agent.desktop");
    options.launchPayload = std::move(launchPayload);
    return options;
}

DbusNotificationFacility::DbusNotificationFacility(Options options, std::function<QDBusConnection()> connectBus)
    : _options(std::move(options))
    , _connectBus(std::move(connectBus))
{
    qDBusRegisterMetaType<QList<int>>();
}

DbusNotificationFacility::~DbusNotificationFacility()
{
    if (_receiver) {
        bus().unregisterObject(protocol::appPath);
        bus().unregisterService(protocol::appService);
    }
}

QDBusConnection &DbusNotificationFacility::bus()
{
    if (!_bus) {
        _bus = _connectBus();
    }
    return *_bus;
}

QCoro::Task<> DbusNotificationFacility::initialize(NotificationAppIdentity /*identity*/,
                                                   std::function<void(NotificationResponse)> onResponse)
{
    if (!bus().isConnected()) {
        throw StateError(QStringLiteral("The session bus cannot be reached."));
    }
    if (!_receiver) {
        _receiver = std::make_unique<NotificationResponseReceiver>(std::move(onResponse));
        bus().registerObject(protocol::appPath, _receiver.get(), QDBusConnection::ExportScriptableSlots);
        // A second running copy leaves the name to the first one.
        bus().registerService(protocol::appService);
    }
    if (!_options.autostartFile.isEmpty()) {
        try {
            installNotificationAgentAutostart(_options.autostartFile, _options.agentCommand);
        } catch (...) {
            // Without it the agent starts with the application instead of at login.
        }
    }
    co_await ensureAgent();
}

QCoro::Task<> DbusNotificationFacility::ensureAgent()
{
    if (bus().interface()->isServiceRegistered(protocol::agentService)) {
        _agentReached = true;
        co_return;
    }
    QDBusServiceWatcher watcher(protocol::agentService, bus(), QDBusServiceWatcher::WatchForRegistration);
    if (_options.agentCommand.isEmpty()) {
        throw StateError(QStringLiteral("The notification agent cannot be started."));
    }
    // The agent outlives this run: it keeps none of this run's input and
    // output open (a pipe the run writes to would never end, and a reader
    // that went would end the agent at its first line).
    QProcess agent;
    agent.setProgram(_options.agentCommand.constFirst());
    agent.setArguments(_options.agentCommand.mid(1));
    agent.setStandardInputFile(QProcess::nullDevice());
    agent.setStandardOutputFile(QProcess::nullDevice());
    agent.setStandardErrorFile(QProcess::nullDevice());
    if (!agent.startDetached()) {
        throw StateError(QStringLiteral("The notification agent cannot be started."));
    }
    if (!bus().interface()->isServiceRegistered(protocol::agentService)) {
        const auto registered = co_await qCoro(&watcher, &QDBusServiceWatcher::serviceRegistered,
                                               std::chrono::milliseconds(_options.agentStartTimeoutMs));
        if (!registered) {
            throw StateError(QStringLiteral("The notification agent did not start."));
        }
    }
    _agentReached = true;
}

QCoro::Task<QDBusMessage> DbusNotificationFacility::callAgent(QString method, QList<QVariant> arguments)
{
    auto call = QDBusMessage::createMethodCall(protocol::agentService, protocol::agentPath, protocol::agentInterface,
                                               method);
    call.setArguments(arguments);
    const QDBusMessage reply = co_await bus().asyncCall(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw StateError(QStringLiteral("The notification agent did not answer: ") + reply.errorMessage());
    }
    co_return reply;
}

QCoro::Task<> DbusNotificationFacility::show(NotificationContent content)
{
    // Named arguments: g++ 12 mishandles a braced list inside an awaited call.
    const QList<QVariant> arguments{content.id, content.title, content.body, content.payload, content.channelId};
    co_await callAgent(QStringLiteral("Show"), arguments);
}

QCoro::Task<> DbusNotificationFacility::scheduleAt(NotificationContent content, QDateTime dueAtUtc)
{
    const QList<QVariant> arguments{content.id,      content.title,
                                    content.body,    content.payload,
                                    content.channelId, qlonglong(dueAtUtc.toMSecsSinceEpoch())};
    co_await callAgent(QStringLiteral("Schedule"), arguments);
}

QCoro::Task<> DbusNotificationFacility::cancel(int id)
{
    if (_agentReached) {
        try {
            const QList<QVariant> arguments{id};
            co_await callAgent(QStringLiteral("Cancel"), arguments);
            co_return;
        } catch (const StateError &) {
            // The agent went away: clear the schedule it would have loaded.
        }
    }
    NotificationScheduleFile(_options.scheduleFile).remove(id);
}

QCoro::Task<QList<PendingNotification>> DbusNotificationFacility::pending()
{
    const QDBusMessage reply = co_await callAgent(QStringLiteral("Pending"), QList<QVariant>());
    QList<PendingNotification> pending;
    const auto ids = qdbus_cast<QList<int>>(reply.arguments().value(0));
    for (const int id : ids) {
        pending.append({id, std::nullopt}); // ids only: the reconciles then cancel what they know
    }
    co_return pending;
}

QCoro::Task<std::optional<NotificationLaunchDetails>> DbusNotificationFacility::launchDetails()
{
    if (!_options.launchPayload) {
        co_return std::nullopt;
    }
    NotificationResponse response;
    response.kind = NotificationResponseKind::NotificationSelected;
    response.actionId = QStringLiteral("default");
    response.payload = _options.launchPayload;
    co_return NotificationLaunchDetails{true, response};
}

QString notificationAgentAutostartEntry(const QStringList &command)
{
    // Desktop-entry Exec quoting: every argument in double quotes, with ", `, $ and \ escaped, and a
    // literal % doubled so it is not read as a field code.
    QStringList quoted;
    for (QString argument : command) {
        argument.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""))
            .replace(QLatin1Char('`'), QLatin1String("\\`"))
            .replace(QLatin1Char('$'), QLatin1String("\\$"))
            .replace(QLatin1Char('%'), QLatin1String("%%"));
        // The entry's own escape level doubles each backslash once more and
        // writes line breaks as escapes, so an argument stays on the Exec line.
        argument.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"));
        quoted.append(QLatin1Char('"') + argument + QLatin1Char('"'));
    }
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Pyrello notifications\n"
                          "Comment=Shows Pyrello's cook timers and reminders while Pyrello is closed\n"
                          "Exec=%1\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoted.join(QLatin1Char(' ')));
}

void installNotificationAgentAutostart(const QString &path, const QStringList &command)
{
    constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QByteArray entry = notificationAgentAutostartEntry(command).toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == entry
        && (existing.permissions() & ~(ownerOnlyFile | QFileDevice::ReadUser | QFileDevice::WriteUser)) == 0) {
        return;
    }
    existing.close();
    // The folders this makes are the owner's alone; one that is there stays as it is.
    if (!makeOwnerOnlyFolders(QFileInfo(path).absolutePath())) {
        throw StateError(QStringLiteral("The autostart folder cannot be made."));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw StateError(QStringLiteral("The autostart entry cannot be written."));
    }
    // Owner only before any content goes in: another user must not change the command.
    file.setPermissions(ownerOnlyFile);
    file.write(entry);
    if (!file.commit()) {
        throw StateError(QStringLiteral("The autostart entry cannot be written."));
    }
}

