#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The recipe-collection sync engine: one run for an account scope (the
// collections store's active scope). Fails with the FavoriteSyncException family.
class RecipeCollectionSyncService
{
public:
    virtual ~RecipeCollectionSyncService() = default;

    // False only for the disabled service of a build without accounts.
    virtual bool isConfigured() const = 0;

    // One sync run; a call while a run is going joins that run.
    virtual QCoro::Task<> synchronize(QString accountScopeKey) = 0;

    virtual QCoro::Task<> dispose() = 0;
};

// The service of a build without accounts; its callers check isConfigured first.
class DisabledRecipeCollectionSyncService final : public RecipeCollectionSyncService
{
public:
    bool isConfigured() const override { return false; }
    QCoro::Task<> synchronize(QString accountScopeKey) override;
    QCoro::Task<> dispose() override;
};
