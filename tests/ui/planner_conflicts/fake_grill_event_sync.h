/*
 * Provides sample conflicts and two fakes for testing the conflict screens without a store or a
 * network. The repository fake keeps the callbacks of its watch, so a test can push lists and
 * errors by hand, and it records which side was chosen for each conflict. The lifecycle fake
 * answers a sync with a result, with nothing or with an error. Resolutions and syncs are noted
 * first and then wait at a gate, so a test can look at the state in between.
 */
#pragma once

#include "core/errors.h"
#include "data/repositories/grill_event_repository.h"
#include "data/services/sync/grill_event_sync_lifecycle.h"
#include "support/gate.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

inline QDateTime conflictTime(int hour, int minute)
{
    return QDateTime(QDate(2030, 6, 14), QTime(hour, minute), Qt::UTC);
}

// The one capacity serves both the event and its single grill, so the two agree.
inline GrillEvent conflictEvent(const QString &eventId, const QString &name, int capacity = 2)
{
    GrillEvent::Fields fields;
    fields.eventId = eventId;
    fields.name = name;
    fields.servingAtUtc = conflictTime(18, 0);
    fields.cookingCapacity = capacity;
    fields.recipeIds = {QStringLiteral("ribs"), QStringLiteral("wings"), QStringLiteral("corn")};
    fields.grills = {GrillEventGrill(QStringLiteral("g1"), QStringLiteral("Kamado"), capacity)};
    fields.createdAtUtc = conflictTime(9, 0);
    fields.updatedAtUtc = conflictTime(10, 30);
    return GrillEvent(std::move(fields));
}

// The two versions differ in name alone, for example "Sunday" and "Sunday 2", so a test can tell
// by the name which one it sees.
inline GrillEventConflict conflictOf(const QString &eventId, const QString &name)
{
    return GrillEventConflict{eventId, conflictEvent(eventId, name), conflictEvent(eventId, name + QStringLiteral(" 2")),
                              false, 3, conflictTime(11, 0)};
}

// The sync side of the store as the conflicts view model uses it: a watch it
// feeds by hand, and resolutions that are recorded, can fail, and can be
// held at a gate. With `dropsResolved`, a stored choice takes its conflict
// off the list the watch delivers, as the store does.
class FakeGrillEventSyncRepository final : public GrillEventSyncRepository
{
public:
    // The sync operations from here to clearSyncCursor answer at once with nothing and record
    // nothing.
    QCoro::Task<QList<PendingGrillEventOperation>> getPendingOperations(int) override { co_return {}; }
    QCoro::Task<> markOperationsAttempted(QStringList) override { co_return; }
    QCoro::Task<> acknowledgeOperations(QList<GrillEventPushResult>) override { co_return; }
    QCoro::Task<> markOperationsForResolution(QStringList) override { co_return; }
    QCoro::Task<> applyRemoteChanges(QList<RemoteGrillEventChange>, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> getSyncCursor() override { co_return std::nullopt; }
    QCoro::Task<> clearSyncCursor() override { co_return; }

    Subscription watchConflicts(QObject *, std::function<void(std::vector<GrillEventConflict>)> onConflicts,
                                std::function<void(std::exception_ptr)> onError) override
    {
        ++watches;
        // One watcher at a time: a second watch replaces the callbacks of the first.
        deliver = std::move(onConflicts);
        fail = std::move(onError);
        // The first list arrives before the subscription is returned, so the callback must cope
        // with running inside this call.
        if (deliverAtOnce) {
            deliver(conflicts);
        }
        // Ending the subscription empties the callback. The closure holds a bare pointer to this
        // fake, which must therefore still exist at that moment.
        return Subscription([this] { deliver = {}; });
    }
    QCoro::Task<> resolveConflictWithLocal(QString eventId) override
    {
        co_await resolution(QStringLiteral("local:") + eventId);
    }
    QCoro::Task<> resolveConflictWithRemote(QString eventId) override
    {
        co_await resolution(QStringLiteral("remote:") + eventId);
    }

    std::vector<GrillEventConflict> conflicts;
    bool deliverAtOnce = true;
    bool failResolution = false;
    bool dropsResolved = false;
    int watches = 0;
    QStringList resolutions;
    Gate gate;
    std::function<void(std::vector<GrillEventConflict>)> deliver;
    std::function<void(std::exception_ptr)> fail;

private:
    // Takes the text by value, since a reference could dangle while the coroutine is suspended at
    // the gate.
    QCoro::Task<> resolution(QString call)
    {
        resolutions << call;
        co_await gate.passed();
        // Read after the gate, so a test can still choose the outcome while the call is held. The
        // throw comes before the list is touched, so a failed choice keeps its conflict.
        if (failResolution) {
            throw GrillEventUnavailableException(QStringLiteral("The grill event conflict is unavailable."));
        }
        if (dropsResolved) {
            // Takes everything after the first colon: "local:e1" gives "e1", and an id with a
            // colon of its own stays whole.
            const QString eventId = call.section(QLatin1Char(':'), 1);
            std::erase_if(conflicts, [&eventId](const GrillEventConflict &c) { return c.eventId == eventId; });
            // The watch may have ended while the call was held, and calling an empty std::function
            // would throw.
            if (deliver) {
                deliver(conflicts);
            }
        }
    }
};

// A lifecycle whose answers the test sets; its syncs wait at `gate`.
class FakeGrillEventSyncLifecycle final : public GrillEventSyncLifecycle
{
public:
    enum class Sync { Succeeds, RunsNothing, Fails };

    // Independent of syncNow, which runs and counts even when this answers false.
    bool canSync() const override { return syncPossible; }
    QCoro::Task<std::optional<GrillEventSyncResult>> syncNow() override
    {
        // Counted before the wait, so a sync held at the gate already shows. The outcome is chosen
        // only once the gate is passed.
        ++syncs;
        co_await gate.passed();
        if (sync == Sync::Fails) {
            throw StateError(QStringLiteral("offline"));
        }
        if (sync == Sync::RunsNothing) {
            co_return std::nullopt;
        }
        co_return GrillEventSyncResult{GrillEventSyncResultKind::Synchronized, 1, 0};
    }

    bool syncPossible = true;
    Sync sync = Sync::Succeeds;
    int syncs = 0;
    Gate gate;
};
