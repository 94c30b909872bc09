/*
 * Brings up a private gnome-keyring-daemon and reports success only when its default keyring can
 * be found over D-Bus. start() refuses to go on if the service name is already taken, points the
 * daemon's folders into the temporary one, then polls loginKeyringReady() against a deadline.
 */
#include "support/keyring_daemon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

const QString kSecretService = QStringLiteral("org.freedesktop.secrets");

// The daemon has made and unlocked the login keyring, the default one.
bool loginKeyringReady()
{
    // Asked first because a method call to a name without an owner can make the bus start a
    // service for it.
    if (!KeyringDaemon::isRunning()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kSecretService, QStringLiteral("/org/freedesktop/secrets"),
                                                       QStringLiteral("org.freedesktop.Secret.Service"),
                                                       QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    // ReadAlias answers with the path "/" when no collection has the alias, so a reply alone does
    // not prove that the keyring exists.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path() != u"/";
}

} // namespace

KeyringDaemon::~KeyringDaemon()
{
    // Asks the daemon to end, forces it after five seconds, and waits so that it is gone before
    // the temporary folder is removed.
    if (_process.state() != QProcess::NotRunning) {
        _process.terminate();
        if (!_process.waitForFinished(5'000)) {
            _process.kill();
            _process.waitForFinished(5'000);
        }
    }
}

bool KeyringDaemon::isRunning()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecretService);
}

QString KeyringDaemon::start()
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        return QStringLiteral("no session bus: run under dbus-run-session");
    }
    // A second start() while the daemon runs ends here as well.
    if (!_folder.isValid() || isRunning()) {
        return QStringLiteral("no folder for the keyring, or a Secret Service runs already");
    }
    const QString runtime = _folder.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The XDG rules want the runtime folder open to its owner only, which is mode 0700.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Never the keyring of the person running the tests.
    environment.insert(QStringLiteral("HOME"), _folder.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), _folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    _process.setProcessEnvironment(environment);
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets"),
                    QStringLiteral("--control-directory=") + _folder.filePath(QStringLiteral("runtime/keyring"))});
    if (!_process.waitForStarted(10'000)) {
        return QStringLiteral("gnome-keyring-daemon did not start");
    }
    _process.write("\n"); // the empty password of the new login keyring
    // With --unlock the daemon reads the password from its standard input, and closing the channel
    // marks the end of it.
    _process.closeWriteChannel();
    const QDeadlineTimer deadline(10'000);
    // A started process may not have claimed its bus name yet, so the keyring is polled for up to
    // ten seconds.
    while (!loginKeyringReady()) {
        if (deadline.hasExpired()) {
            return QStringLiteral("no unlocked keyring on the bus");
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return QString();
}
