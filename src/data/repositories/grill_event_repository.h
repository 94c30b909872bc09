#pragma once

#include "core/errors.h"
#include "core/subscription.h"
#include "data/repositories/account_scoped_store.h"
#include "domain/models/grill_event.h"
#include "domain/models/grill_event_sync.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QObject;

// The one error of the grill event store: "Every event recipe needs a timing
// plan.", "The grill event conflict is unavailable.", "The grill event push
// acknowledgement is invalid." or "A remote upsert has no event snapshot.".
class GrillEventUnavailableException : public PyrelloError
{
public:
    using PyrelloError::PyrelloError;

    // "GrillEventUnavailableException: " followed by the message.
    QString toString() const { return QStringLiteral("GrillEventUnavailableException: ") + message(); }
};

// The user's grill events in the current account scope, as the planner and the
// event screens use them. Every operation takes the scope when it is called and
// keeps it to the end, even when the scope changes meanwhile.
class GrillEventRepository
{
public:
    // What create() is given; the store adds the id, the times and the reminder (off).
    struct NewEvent
    {
        QString name;
        QDateTime servingAtUtc;
        int cookingCapacity = 1;
        std::optional<int> preparationCapacity = std::nullopt;
        GrillEvent::StationNames preparationStationNames = {};
        QStringList recipeIds = {};
        std::vector<GrillEventGrill> grills = {};
        GrillEvent::GrillAssignments recipeGrillAssignments = {};
        GrillEvent::ZoneAssignments recipeGrillZoneAssignments = {};
    };

    virtual ~GrillEventRepository() = default;

    // The live events of the current scope by serving time, each with its
    // recipes in the order they were saved (events with fewer than two
    // recipes left out): delivered at once, after every committed change of
    // the event tables, and for the new scope after each change of scope
    // (nothing of the old scope arrives after it). A failed read goes to
    // `onError` and the watch goes on. Callbacks run only while `context` lives.
    [[nodiscard]] virtual Subscription watchEvents(QObject *context,
                                                   std::function<void(std::vector<GrillEvent>)> onEvents,
                                                   std::function<void(std::exception_ptr)> onError) = 0;

    // The live event, or none; none as well when the scope changed during the
    // read. ArgumentError "eventId" "must contain 1-128 chars" for a blank id or
    // one longer than 128 characters.
    virtual QCoro::Task<std::optional<GrillEvent>> load(QString eventId) = 0;

    // A new event (fresh id, created and updated now, reminder off), saved.
    virtual QCoro::Task<GrillEvent> create(NewEvent event) = 0;

    // Writes the event with its child rows and, when its content changed (or
    // it comes back from a deletion), queues it for the server, in one
    // transaction. GrillEventUnavailableException "Every event recipe needs a
    // timing plan." when a recipe has none, writing nothing.
    virtual QCoro::Task<> save(GrillEvent event) = 0;

    // Removes the event from the planner and queues the deletion when the
    // server knows the event; an unknown or deleted event is no error.
    virtual QCoro::Task<> deleteEvent(QString eventId) = 0;
};

// Switches the grill event store between account scopes.
class AccountScopedGrillEventRepository : public AccountScopedStore
{
public:

    virtual const QString &accountScope() const = 0;

    // None means "anonymous". Switches run one after another in call order.
    // Signing in moves the anonymous events, their checks and queue into the
    // account (the account's own events win) and queues every event the server
    // has never seen; signing out empties the anonymous scope and keeps the
    // account's rows. The new scope is taken and announced only after that
    // has committed; the current scope again does nothing and announces
    // nothing. ArgumentError "accountScope" "must contain 1-128 chars".
    QCoro::Task<> activateAccountScope(std::optional<QString> accountScope) override = 0;
};

// The sync side of the grill event store: the queue of local changes, the
// server's change feed with its cursor, and the conflicts between the two,
// all in the current account scope.
class GrillEventSyncRepository
{
public:
    virtual ~GrillEventSyncRepository() = default;

    // Queued operations not awaiting a resolution, oldest first. RangeError
    // "limit" unless 1 <= limit <= 500.
    virtual QCoro::Task<QList<PendingGrillEventOperation>> getPendingOperations(int limit) = 0;
    // Counts one more push attempt of each listed operation; unknown ids are ignored.
    virtual QCoro::Task<> markOperationsAttempted(QStringList operationIds) = 0;
    // Takes the server's results, in one transaction: each operation leaves
    // the queue and its event takes the server version; a change made while
    // it was on its way is queued anew against that version. One result that
    // does not match its operation fails the whole call with
    // "The grill event push acknowledgement is invalid." and changes nothing.
    virtual QCoro::Task<> acknowledgeOperations(QList<GrillEventPushResult> results) = 0;
    // Keeps the listed operations out of pushes until the user resolves them.
    virtual QCoro::Task<> markOperationsForResolution(QStringList operationIds) = 0;
    // Applies one page of the feed and stores its cursor, all or nothing. A
    // change older than the stored server version is skipped; one that meets a
    // queued operation becomes a conflict. ArgumentError "cursor" "must not be
    // empty" for a blank cursor, before anything is written.
    virtual QCoro::Task<> applyRemoteChanges(QList<RemoteGrillEventChange> changes, QString cursor) = 0;
    virtual QCoro::Task<std::optional<QString>> getSyncCursor() = 0;
    virtual QCoro::Task<> clearSyncCursor() = 0;

    // The conflicts of the current scope, newest change first: delivered at
    // once, after every committed change of the conflicts (not of the events
    // alone), and for the new scope after each change of scope.
    [[nodiscard]] virtual Subscription watchConflicts(QObject *context,
                                                      std::function<void(std::vector<GrillEventConflict>)> onConflicts,
                                                      std::function<void(std::exception_ptr)> onError) = 0;
    // Keeps the local event (or its deletion) and queues it against the remote version.
    virtual QCoro::Task<> resolveConflictWithLocal(QString eventId) = 0;
    // Takes the remote event (or deletion) and drops the local change.
    // Both fail with "The grill event conflict is unavailable." when there is no conflict.
    virtual QCoro::Task<> resolveConflictWithRemote(QString eventId) = 0;
};
