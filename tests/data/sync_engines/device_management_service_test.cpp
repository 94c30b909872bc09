/*
 * Tests the listing and revoking of sync devices through a LocalDeviceManagementService, a real
 * database and a real HTTP client against the test server. The service finds this installation's
 * identifier in the repository by account scope, and a second client, the registrar, puts devices
 * on the server without going through the service. Tests prepare the server with the registrar or
 * with faults, call the service, and compare the inventory, the revocation flags or the error.
 */
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/services/sync/devices/device_management_service.h"
#include "data/services/sync/http/http_favorite_sync_api.h"
#include "data/services/http/sync_request_discipline.h"

#include "sync_engine_fixture.h"

#include <algorithm>

namespace {

// The device service of one installation over a real database file and the
// real client against the loopback server.
class DeviceManagementServiceTest : public SyncEngineTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the server, clock, ids and gateway used below belong to it.
        SyncEngineTest::SetUp();
        identities = std::make_shared<SqliteFavoriteRepository>(openDatabase(QStringLiteral("local")), clock, ids);
        // The service gets the short time-out, so a response held back for 2000 ms fails as a
        // time-out; the registrar keeps the default. The repository is shared, so a test can read
        // the identifiers the service uses.
        service = std::make_unique<LocalDeviceManagementService>(
            identities, std::make_unique<HttpFavoriteSyncApi>(server.baseUrl(), gateway, transport(), shortTimeout));
        registrar = std::make_unique<HttpFavoriteSyncApi>(server.baseUrl(), gateway, transport());
    }

    void TearDown() override
    {
        // The service is closed while the base's server and gateway still exist.
        service->close();
        SyncEngineTest::TearDown();
    }

    const QString scope = QStringLiteral("alice-scope");
    std::shared_ptr<SqliteFavoriteRepository> identities;
    std::unique_ptr<LocalDeviceManagementService> service;
    std::unique_ptr<HttpFavoriteSyncApi> registrar; // another client registering installations
};

TEST_F(DeviceManagementServiceTest, ListsTheAccountsDevicesWithThisInstallationsIdentifier)
{
    // This creates and stores the identifier, so the service later finds the same one for this
    // scope instead of making another.
    const QString own = runTask(identities->getOrCreateDeviceIdForAccountScope(scope));
    const QString tablet = newUuid();
    runTask(registrar->registerDevice(own, QStringLiteral("linux")));
    runTask(registrar->registerDevice(tablet, QStringLiteral("android")));

    const SyncDeviceInventory inventory = runTask(service->loadDevices(scope));

    EXPECT_EQ(inventory.currentDeviceId, own);
    // Fatal on a mismatch, because the next lines index both entries.
    ASSERT_EQ(inventory.devices.size(), 2);
    // The tablet was registered second and is listed first.
    EXPECT_EQ(inventory.devices[0].deviceId, tablet);
    EXPECT_EQ(inventory.devices[1].deviceId, own);

    // A scope without an identifier yet gets one made and kept.
    const SyncDeviceInventory fresh = runTask(service->loadDevices(QStringLiteral("other-scope")));
    // Asking the repository afterwards returns the identifier the service reported, which shows
    // that it was stored and not made up for one answer.
    EXPECT_EQ(fresh.currentDeviceId, runTask(identities->getOrCreateDeviceIdForAccountScope(QStringLiteral("other-scope"))));
    EXPECT_NE(fresh.currentDeviceId, own);
}

// A second installation opening the list before its first sync has
// registered it: it registers itself, so the list holds "this installation".
TEST_F(DeviceManagementServiceTest, AnInstallationNotYetRegisteredIsListedAsThisInstallation)
{
    const QString first = newUuid();
    runTask(registrar->registerDevice(first, QStringLiteral("android")));

    const SyncDeviceInventory inventory = runTask(service->loadDevices(scope));

    QStringList listed;
    for (const SyncDevice &device : inventory.devices) {
        listed << device.deviceId;
    }
    EXPECT_EQ(inventory.currentDeviceId, runTask(identities->getOrCreateDeviceIdForAccountScope(scope)));
    // One device was registered by hand, so the second entry can come just from the service
    // registering itself during the load.
    EXPECT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.contains(first));
    EXPECT_TRUE(listed.contains(inventory.currentDeviceId));
    // Searched by identifier, so the check does not depend on the order of the two entries.
    const auto own = std::find_if(inventory.devices.begin(), inventory.devices.end(),
                                  [&](const SyncDevice &device) { return device.deviceId == inventory.currentDeviceId; });
    ASSERT_NE(own, inventory.devices.end());
    EXPECT_EQ(own->platform, currentSyncPlatform());

    // Listed again, nothing is registered twice.
    const qsizetype registrations = road().count(QStringLiteral("PUT devices"));
    runTask(service->loadDevices(scope));
    EXPECT_EQ(road().count(QStringLiteral("PUT devices")), registrations);
}

TEST_F(DeviceManagementServiceTest, RevocationTellsThisInstallationAndAnEarlierRevocationApart)
{
    const QString own = runTask(identities->getOrCreateDeviceIdForAccountScope(scope));
    const QString tablet = newUuid();
    runTask(registrar->registerDevice(own, QStringLiteral("linux")));
    runTask(registrar->registerDevice(tablet, QStringLiteral("android")));
    // Both devices are taken from the listing in its order, tablet first, so the cases revoke
    // entries as the service reported them.
    const SyncDeviceInventory inventory = runTask(service->loadDevices(scope));
    const SyncDevice tabletDevice = inventory.devices[0];
    const SyncDevice ownDevice = inventory.devices[1];

    const struct
    {
        const char *name;
        SyncDevice device;
        bool isCurrent;
        bool wasAlreadyRevoked;
    } cases[] = {
        {"another device", tabletDevice, false, false},
        {"the same device again (410)", tabletDevice, false, true},
        {"this installation", ownDevice, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A repeated revocation is a normal result with a flag, not an exception.
        const SyncDeviceRevocationResult result = runTask(service->revokeDevice(scope, c.device));
        EXPECT_EQ(result.isCurrentInstallation, c.isCurrent);
        EXPECT_EQ(result.wasAlreadyRevoked, c.wasAlreadyRevoked);
    }
    // Both devices are revoked now. The list must be empty, so loading it must not put this
    // installation back.
    EXPECT_TRUE(runTask(service->loadDevices(scope)).devices.isEmpty());
}

TEST_F(DeviceManagementServiceTest, PassesOtherFailuresOnWithTheirStatus)
{
    const QString own = runTask(identities->getOrCreateDeviceIdForAccountScope(scope));
    runTask(registrar->registerDevice(own, QStringLiteral("linux")));
    const SyncDevice ownDevice = runTask(service->loadDevices(scope)).devices[0];
    // The faults below carry %1 where this path belongs. A fault with a status expects that status
    // in the error; a delayed head expects none, because no response arrived before the time-out.
    const QString path = QStringLiteral("/api/v1/sync/devices");

    // Listing: 410 means this installation was revoked; a slow head is a time-out.
    expectFaultFailures(server, path,
                        {{R"({"method":"GET","path":"%1","respond":{"status":410,"json":{}}})",
                          typeid(FavoriteSyncDeviceRevoked), QString(), 410, true},
                         {R"({"method":"GET","path":"%1","headDelayMs":2000})", typeid(FavoriteSyncUnavailable),
                          QString(), std::nullopt, true}},
                        [&] { return service->loadDevices(scope); });
    // Revoking: a device the server does not know (404), the service down, a time-out.
    expectFaultFailures(server, path,
                        {{R"({"method":"DELETE","path":"%1","respond":{"status":404,"json":{}}})",
                          typeid(FavoriteSyncUnavailable), QString(), 404, true},
                         {R"({"method":"DELETE","path":"%1","respond":{"status":503,"json":{}}})",
                          typeid(FavoriteSyncUnavailable), QString(), 503, true},
                         {R"({"method":"DELETE","path":"%1","respond":{"status":401,"json":{}}})",
                          typeid(FavoriteSyncUnauthenticated), QString(), 401, true},
                         {R"({"method":"DELETE","path":"%1","headDelayMs":2000})", typeid(FavoriteSyncUnavailable),
                          QString(), std::nullopt, true}},
                        [&] { return service->revokeDevice(scope, ownDevice); });

    // A device of another account is not found for this one.
    server.addToken(QStringLiteral("bob-token"), QStringLiteral("bob"), allScopes());
    // The scope and the device stay those of the first account and just the token changes, so it
    // is the token that decides whose devices the server looks at.
    gateway.setAccessToken(QStringLiteral("bob-token"));
    const SyncFailure foreign = failureOf(service->revokeDevice(scope, ownDevice));
    EXPECT_EQ(foreign.type, typeid(FavoriteSyncUnavailable));
    // The device is still registered, since the revocations above all failed, yet the answer is
    // the same 404 as for an unknown device.
    EXPECT_EQ(foreign.status, 404);
}

TEST(DisabledDeviceManagementServiceTest, RefusesEveryCall)
{
    DisabledDeviceManagementService service;

    EXPECT_FALSE(service.isConfigured());
    // Both calls return tasks, and the refusal appears when the task is run. The arguments are
    // placeholders.
    expectThrows<DeviceManagementNotConfigured>(service.loadDevices(QStringLiteral("scope")));
    expectThrows<DeviceManagementNotConfigured>(service.revokeDevice(QStringLiteral("scope"), SyncDevice{}));
}

} // namespace
