/*
 * Checks that the account configuration alone decides whether the sync and device services are
 * configured. Each case fills a new registry with a database, clock, id source, fake gateway and
 * stores, registers the services with its configuration, and asks each of them for isConfigured().
 */
#include "core/clock.h"
#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/devices/device_management_registration.h"
#include "data/services/sync/devices/device_management_service.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"
#include "data/services/sync/sync_service_registration.h"
#include "data/stores/favorite_store_registration.h"
#include "data/stores/grill_event_store_registration.h"

#include "support/fake_auth_gateway.h"
#include "support/task_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SyncServiceRegistrationTest, EnginesOnlyWithACompleteAccountConfiguration)
{
    struct Case
    {
        AuthConfiguration configuration;
        bool engines;
    };
    // The second case leaves out just the first URL, to show that one missing part is enough to
    // switch the engines off.
    const Case cases[] = {
        {AuthConfiguration(QUrl(QStringLiteral("https://id.example/")), QStringLiteral("pyrello"),
                           QUrl(QStringLiteral("https://api.example/"))),
         true},
        {AuthConfiguration(std::nullopt, QStringLiteral("pyrello"), QUrl(QStringLiteral("https://api.example/"))),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engines);
        // Declared before the registry and so destroyed after it: the folder outlasts whatever
        // holds the database file.
        QTemporaryDir folder;
        Registry registry;
        registry.value<PyrelloDatabase>(std::make_shared<PyrelloDatabase>(folder.filePath(QStringLiteral("local.sqlite"))),
                                        [](PyrelloDatabase &opened) { return opened.close(); });
        registry.value<Clock>(std::make_shared<SystemClock>());
        registry.value<UuidSource>(std::make_shared<RandomUuidSource>());
        registry.value<AuthGateway>(std::make_shared<FakeAuthGateway>());
        registerFavoriteStores(registry);
        registerGrillEventStore(registry);

        registerSyncServices(registry, c.configuration);
        registerDeviceManagement(registry, c.configuration);

        // The services must be there in both cases. Without a complete configuration get() still
        // returns one, which then reports that it is not configured.
        EXPECT_EQ(registry.get<FavoriteSyncService>()->isConfigured(), c.engines);
        EXPECT_EQ(registry.get<RecipeCollectionSyncService>()->isConfigured(), c.engines);
        EXPECT_EQ(registry.get<GrillEventSyncService>()->isConfigured(), c.engines);
        EXPECT_EQ(registry.get<DeviceManagementService>()->isConfigured(), c.engines);
        // Waits for the disposal to finish while the folder still exists.
        runTask(registry.dispose());
    }
}

} // namespace
