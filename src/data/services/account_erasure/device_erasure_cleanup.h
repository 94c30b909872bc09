#pragma once

#include "data/services/account_erasure/device_local_data_disposition.h"
#include "domain/models/auth_session.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AccountErasureCredentialGateway;
class CookLogPhotoErasureGateway;
class CookTimerNotificationService;
class GrillEventNotificationService;
class PyrelloDatabase;
class TimingPlanNotificationService;

// What has notifications to cancel, read before anything is deleted.
struct DeviceLocalErasureInventory
{
    QStringList timerIds;            // active_cook_timers.timer_id, ascending
    QStringList timingPlanRecipeIds; // timing_plans.recipe_id, ascending

    bool operator==(const DeviceLocalErasureInventory &) const = default;
};

// The device-local tables, each group emptied in one transaction that tells
// the watched queries. A table the schema does not hold fails with
// "Missing device-local table: <name>" and rolls the group back.
class SqliteDeviceLocalErasureRepository
{
public:
    explicit SqliteDeviceLocalErasureRepository(std::shared_ptr<PyrelloDatabase> database);

    QCoro::Task<DeviceLocalErasureInventory> loadErasureInventory();
    // The cooking history and the recipe media cache; app_preferences stays.
    QCoro::Task<> erasePersonalDataAndContentCache();
    // The recipe media cache alone.
    QCoro::Task<> clearContentCache();

private:
    std::shared_ptr<PyrelloDatabase> _database;
};

// Cancels the notifications of the inventory (each awaited before the next;
// nothing when the platform has no notifications), then deletes the managed
// photo store.
class DeviceLocalErasureArtifactCleanup
{
public:
    DeviceLocalErasureArtifactCleanup(std::shared_ptr<CookTimerNotificationService> timers,
                                      std::shared_ptr<TimingPlanNotificationService> plans,
                                      std::shared_ptr<CookLogPhotoErasureGateway> photos);

    QCoro::Task<> erase(DeviceLocalErasureInventory inventory);

private:
    std::shared_ptr<CookTimerNotificationService> _timers;
    std::shared_ptr<TimingPlanNotificationService> _plans;
    std::shared_ptr<CookLogPhotoErasureGateway> _photos;
};

// The user's choice for the cooking history; `verifySession` throws when the
// erased session is no longer the signed-in one and runs before each step.
class DeviceLocalErasureCleanupService
{
public:
    DeviceLocalErasureCleanupService(std::shared_ptr<SqliteDeviceLocalErasureRepository> repository,
                                     std::shared_ptr<DeviceLocalErasureArtifactCleanup> artifacts);

    QCoro::Task<> applyExplicitDisposition(DeviceLocalDataDisposition disposition,
                                           std::function<void()> verifySession);

private:
    std::shared_ptr<SqliteDeviceLocalErasureRepository> _repository;
    std::shared_ptr<DeviceLocalErasureArtifactCleanup> _artifacts;
};

// The account-scoped tables: one transaction deleting the scope's rows (the
// scope bound as a parameter) from every table in a fixed order; of
// app_metadata every key but the erasure checkpoint. A table the schema does
// not hold fails with "Missing account-scoped table: <name>".
class SqliteDeviceAccountScopeCleanupRepository
{
public:
    explicit SqliteDeviceAccountScopeCleanupRepository(std::shared_ptr<PyrelloDatabase> database);

    // Every grill event of the scope, deleted (tombstoned) ones included, ascending.
    QCoro::Task<QStringList> loadGrillEventIds(QString accountScope);
    QCoro::Task<> eraseAccountScope(QString accountScope);

private:
    std::shared_ptr<PyrelloDatabase> _database;
};

// Cancels grill event reminders one after another (nothing when the platform
// has no notifications; `status` tells).
class DeviceAccountScopeArtifactCleanup
{
public:
    DeviceAccountScopeArtifactCleanup(std::shared_ptr<GrillEventNotificationService> reminders,
                                      std::shared_ptr<CookTimerNotificationService> status);

    QCoro::Task<> cancelGrillEventReminders(QStringList eventIds);

private:
    std::shared_ptr<GrillEventNotificationService> _reminders;
    std::shared_ptr<CookTimerNotificationService> _status;
};

// The erased account's rows and reminders, then the local credentials.
class DeviceAccountScopeCleanupService
{
public:
    DeviceAccountScopeCleanupService(std::shared_ptr<SqliteDeviceAccountScopeCleanupRepository> repository,
                                     AccountErasureCredentialGateway &credentials,
                                     std::shared_ptr<DeviceAccountScopeArtifactCleanup> artifacts);

    // DeviceAccountScopeCleanupSessionMismatch when `session` is not the
    // signed-in one at the start; DeviceAccountScopeCleanupSessionChanged when
    // another account is signed in once the rows are gone (nobody signed in
    // is accepted), before the credentials are forgotten.
    QCoro::Task<> eraseAfterPrimaryConfirmation(AuthSession session);

private:
    std::shared_ptr<SqliteDeviceAccountScopeCleanupRepository> _repository;
    AccountErasureCredentialGateway &_credentials;
    std::shared_ptr<DeviceAccountScopeArtifactCleanup> _artifacts;
};

// Leaves nothing of what an erasure deleted readable in the database file or
// its journals. While the erasure runs, SQLite overwrites deleted content with
// zeros (whatever this build's default); then the file is rebuilt without its
// free pages and the write-ahead log is copied in and emptied.
class DeviceErasureFileScrub
{
public:
    explicit DeviceErasureFileScrub(std::shared_ptr<PyrelloDatabase> database);

    // Deleted content is overwritten from here on, until end().
    QCoro::Task<> begin();
    // Rebuilds the file (VACUUM) and empties the write-ahead log into it; fails
    // when the log could not be emptied.
    QCoro::Task<> compact();
    // Empties the log once more and leaves the overwriting as it was before begin().
    QCoro::Task<> end();

private:
    std::shared_ptr<PyrelloDatabase> _database;
    std::optional<qint64> _overwriteBefore;
};
