// Runs on a private session bus (dbus-run-session): each test starts a keyring
// daemon of its own, with its files in a temporary folder and an empty
// password, and stops it at the end.
#include "data/services/auth/keychain_credential_store.h"
#include "support/utf8.h"

#include "support/keyring_daemon.h"
#include "support/task_helpers.h"

#include <gtest/gtest.h>

namespace {

class KeychainCredentialStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(daemon.start(), QString()); }

    KeyringDaemon daemon;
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
