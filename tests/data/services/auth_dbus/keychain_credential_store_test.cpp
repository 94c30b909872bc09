// Runs on a private session bus (dbus-run-session): each test starts a keyring
// daemon of its own, with its files in a temporary folder and an empty
// password, and stops it at the end.
#include "data/services/auth/keychain_credential_store.h"

#include "support/task_helpers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

const QString kSecretService = s("org.freedesktop.secrets");

bool secretServiceRuns()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecretService);
}

// The daemon has made and unlocked the login keyring, the default one.
bool loginKeyringReady()
{
    if (!secretServiceRuns()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kSecretService, s("/org/freedesktop/secrets"),
                                                       s("org.freedesktop.Secret.Service"), s("ReadAlias"));
    call << s("default");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path() != u"/";
}

class KeychainCredentialStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(secretServiceRuns());
        const QString runtime = dir.filePath(s("runtime"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Never the keyring of the person running the tests.
        environment.insert(s("HOME"), dir.path());
        environment.insert(s("XDG_DATA_HOME"), dir.filePath(s("data")));
        environment.insert(s("XDG_CONFIG_HOME"), dir.filePath(s("config")));
        environment.insert(s("XDG_RUNTIME_DIR"), runtime);
        daemon.setProcessEnvironment(environment);
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(s("gnome-keyring-daemon"),
                     {s("--foreground"), s("--unlock"), s("--components=secrets"),
                      s("--control-directory=") + dir.filePath(s("runtime/keyring"))});
        ASSERT_TRUE(daemon.waitForStarted(10'000)) << "gnome-keyring-daemon did not start";
        daemon.write("\n"); // the empty password of the new login keyring
        daemon.closeWriteChannel();
        ASSERT_TRUE(QTest::qWaitFor(loginKeyringReady, 10'000)) << "no unlocked keyring on the bus";
    }

    void TearDown() override
    {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            if (!daemon.waitForFinished(5'000)) {
                daemon.kill();
                daemon.waitForFinished(5'000);
            }
        }
    }

    QTemporaryDir dir;
    QProcess daemon;
};

TEST_F(KeychainCredentialStoreTest, StoresReadsAndRemovesOneSecretPerNamespace)
{
    KeychainCredentialStore regular(s("pyrello"));
    KeychainCredentialStore exportStore(s("pyrello-account-export"));
    // Any bytes: text, a NUL and a byte that is no UTF-8.
    QByteArray secret("{\"refresh_token\":\"r\xc3\xa9\"}");
    secret.append('\0').append(char(0xff));

    EXPECT_EQ(runTask(regular.read()), std::nullopt);
    runTask(regular.write(secret));
    runTask(exportStore.write(QByteArray("other")));

    EXPECT_EQ(runTask(regular.read()), secret);
    EXPECT_EQ(runTask(exportStore.read()), QByteArray("other"));
    // A second store over the same namespace (the next start) finds it.
    EXPECT_EQ(runTask(KeychainCredentialStore(s("pyrello")).read()), secret);

    runTask(regular.remove());
    runTask(regular.remove()); // nothing left to remove

    EXPECT_EQ(runTask(regular.read()), std::nullopt);
    EXPECT_EQ(runTask(exportStore.read()), QByteArray("other"));
}

} // namespace
