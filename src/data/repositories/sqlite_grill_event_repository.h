#pragma once

#include "core/async.h"
#include "core/clock.h"
#include "data/repositories/grill_event_repository.h"
#include "data/repositories/scoped_store_support.h"

#include <QObject>
#include <QString>

#include <memory>

class PyrelloDatabase;

// The grill event store over grill_events and its child tables, the queue
// pending_grill_event_operations, grill_event_conflicts and the scope's
// "grill_events_sync_cursor" in app_metadata. One object serves as
// GrillEventRepository, AccountScopedGrillEventRepository and
// GrillEventSyncRepository.
//
// Every write is one transaction on the database worker, in the scope taken
// when it was called. An event has at most one queued operation: until its
// first push attempt it takes later edits and deletions in place; once
// attempted or flagged for resolution it is left alone, and the
// acknowledgement or the resolution queues what changed meanwhile. Deleting a
// row removes its children, queue entry and conflict by cascade.
//
// The store starts in the scope "anonymous"; each new scope is announced on
// accountScopeChanged (delivered directly) after its data step has committed,
// and every open watch rebinds its query to it before activateAccountScope ends.
class SqliteGrillEventRepository final : public QObject,
                                         public GrillEventRepository,
                                         public AccountScopedGrillEventRepository,
                                         public GrillEventSyncRepository
{
    Q_OBJECT
public:
    static constexpr int maximumPendingLimit = 500;

    SqliteGrillEventRepository(std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<Clock> clock,
                               std::shared_ptr<UuidSource> ids);
    ~SqliteGrillEventRepository() override;

    [[nodiscard]] Subscription watchEvents(QObject *context, std::function<void(std::vector<GrillEvent>)> onEvents,
                                           std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<std::optional<GrillEvent>> load(QString eventId) override;
    QCoro::Task<GrillEvent> create(NewEvent event) override;
    QCoro::Task<> save(GrillEvent event) override;
    QCoro::Task<> deleteEvent(QString eventId) override;

    const QString &accountScope() const override { return _scope; }
    QCoro::Task<> activateAccountScope(std::optional<QString> accountScope) override;

    QCoro::Task<QList<PendingGrillEventOperation>> getPendingOperations(int limit) override;
    QCoro::Task<> markOperationsAttempted(QStringList operationIds) override;
    QCoro::Task<> acknowledgeOperations(QList<GrillEventPushResult> results) override;
    QCoro::Task<> markOperationsForResolution(QStringList operationIds) override;
    QCoro::Task<> applyRemoteChanges(QList<RemoteGrillEventChange> changes, QString cursor) override;
    QCoro::Task<std::optional<QString>> getSyncCursor() override;
    QCoro::Task<> clearSyncCursor() override;
    [[nodiscard]] Subscription watchConflicts(QObject *context,
                                              std::function<void(std::vector<GrillEventConflict>)> onConflicts,
                                              std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<> resolveConflictWithLocal(QString eventId) override;
    QCoro::Task<> resolveConflictWithRemote(QString eventId) override;

Q_SIGNALS:
    void accountScopeChanged(const QString &accountScope);

private:
    QCoro::Task<> switchScope(QString target);

    std::shared_ptr<PyrelloDatabase> _database;
    std::shared_ptr<Clock> _clock;
    scopedstore::SharedIdSource _ids;
    QString _scope;
    SerialChain _scopeSwitches;
};
