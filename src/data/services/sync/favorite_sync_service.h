#pragma once

#include <QCoro/QCoroTask>

// What one favorites sync run did.
struct FavoriteSyncReport
{
    int pushed = 0;        // operations the server acknowledged
    int pulled = 0;        // remote changes applied
    bool disabled = false; // only in the disabled service's report

    bool operator==(const FavoriteSyncReport &) const = default;
};

// The favorites sync engine: device registration, push of the favorites queue,
// pull of the server's changes, for the favorites store's active scope.
class FavoriteSyncService
{
public:
    virtual ~FavoriteSyncService() = default;

    // False only for the disabled service of a build without accounts.
    virtual bool isConfigured() const = 0;

    // One sync run; a call while a run is going joins that run. Fails with a
    // FavoriteSyncException subclass or any other error.
    virtual QCoro::Task<FavoriteSyncReport> synchronize() = 0;

    virtual QCoro::Task<> dispose() = 0;
};

// The service of a build without accounts.
class DisabledFavoriteSyncService final : public FavoriteSyncService
{
public:
    bool isConfigured() const override { return false; }
    QCoro::Task<FavoriteSyncReport> synchronize() override;
    QCoro::Task<> dispose() override;
};
