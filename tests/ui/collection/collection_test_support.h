#pragma once

#include "core/registry.h"
#include "data/local/pyrello_database.h"
#include "data/stores/favorite_store_registration.h"
#include "data/services/account_scope/account_scope_registration.h"
#include "data/stores/local_recipe_repository.h"
#include "data/repositories/recipe_collection_repository.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"
#include "data/services/account_scope/account_scope_coordinator.h"
#include "data/services/auth/auth_gateway.h"
#include "data/services/auth/auth_configuration.h"
#include "data/services/sync/sync_service_registration.h"
#include "ui/collection/view_models/recipe_collection_models.h"
#include "ui/collection/view_models/collection_view_model_registration.h"
#include "ui/collection/view_models/favorites_view_model.h"
#include "ui/collection/view_models/recipe_collections_view_model.h"

#include "data/favorites/scoped_store_test_support.h"
#include "support/fake_favorite_sync_service.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include <functional>
#include <memory>

// The app's own wiring of favorites and folders over a real database file
// (disabled sign-in and sync), and a shown window with a screen in it to open
// sheets and messages over.
class CollectionUiTest : public ScopedStoreTest
{
protected:
    void SetUp() override
    {
        prepareUiForTest();
        registry.value<Clock>(std::make_shared<SystemClock>());
        registry.value<UuidSource>(std::make_shared<RandomUuidSource>());
        registry.value<PyrelloDatabase>(database());
        registry.value<AuthGateway>(authGateway());
        registry.value<RecipeRepository>(recipeRepository());
        registerFavoriteStores(registry);
        registerAccountScope(registry);
        registerSyncServices();
        registerCollectionViewModels(registry);
        registry.buildFirstDisplay();
        favorites = registry.get<FavoritesViewModel>();
        collections = registry.get<RecipeCollectionsViewModel>();
        ASSERT_TRUE(settleUntil([&] { return storesLoaded(); }));

        window = std::make_unique<QWidget>();
        window->resize(1000, 800);
        screen = new QWidget(window.get());
        screen->setGeometry(window->rect());
        window->show();
    }

    // The folders have loaded: the default one, on a new file.
    virtual bool storesLoaded() const { return !collections->isLoading() && collections->collections().size() == 1; }

    // The real catalog over the built-in content.
    virtual std::shared_ptr<RecipeRepository> recipeRepository() { return LocalRecipeRepository::bundled(); }

    // Nobody signs in, as in a build without accounts.
    virtual std::shared_ptr<AuthGateway> authGateway() { return std::make_shared<DisabledAuthGateway>(); }

    // The disabled twins, as in a build without accounts.
    virtual void registerSyncServices() { ::registerSyncServices(registry, AuthConfiguration::fromSettings({}, {}, {})); }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runTask(registry.dispose());
        ScopedStoreTest::TearDown();
    }

    // Lets database work and what it delivers run until `condition` holds (a
    // bounded number of round trips through the database worker, no sleeping).
    bool settleUntil(const std::function<bool()> &condition)
    {
        // The catalog loads on a pooled thread, the stores on the database's.
        const QDeadlineTimer deadline(10000);
        while (!condition() && !deadline.hasExpired()) {
            try {
                runTask(database()->read([](SqlExecutor &) { return 0; }));
            } catch (const PyrelloError &) {
                // A file the database refuses: its failures are what the test looks at.
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return condition();
    }

    RecipeCollection makeFolder(const QString &name, RecipeCollectionIcon icon = RecipeCollectionIcon::Summer)
    {
        RecipeCollection made = *runTask(collections->createCollection(name, icon));
        settleUntil([&] {
            for (const RecipeCollection &c : collections->collections()) {
                if (c.id == made.id) {
                    return true;
                }
            }
            return false;
        });
        return made;
    }

    // The app-wide favorites and folders, as the screens and dialogs take them.
    RecipeCollectionModels models() const { return RecipeCollectionModels{favorites, collections}; }

    // The collections that hold the recipe, as the store says.
    QSet<QString> storedFolders(const QString &recipeId)
    {
        return runTask(collections->collectionIdsForRecipe(recipeId)).value();
    }

    template<typename T>
    T *find(const QString &key) const
    {
        return window->findChild<T *>(key);
    }

    Registry registry;
    std::shared_ptr<FavoritesViewModel> favorites;
    std::shared_ptr<RecipeCollectionsViewModel> collections;
    std::unique_ptr<QWidget> window;
    QWidget *screen = nullptr;
};

inline const QString grilledRecipe = QStringLiteral("5b1f0f37-6a1e-5e4b-9a7f-0d3c2b1a0001");
