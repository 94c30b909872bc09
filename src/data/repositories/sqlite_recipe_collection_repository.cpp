/*
 * Keeps recipe collections and their memberships in separate account scopes and queues local
 * changes for synchronization. A local change and its queue entry are written in one transaction,
 * so neither can exist without the other. Removals set deleted_at_utc and leave the row, which
 * keeps its server version for comparison with later remote changes. The sync side reads the queue
 * in sequence order, counts attempts, deletes acknowledged entries and applies remote changes
 * together with the new cursor. Methods take the active scope when they are called; scope switches
 * run one after another, and signing in moves the anonymous data into the account.
 */
#include "data/repositories/sqlite_recipe_collection_repository.h"

#include "core/errors.h"
#include "data/local/collection_tables.h"
#include "data/local/favorite_tables.h"
#include "data/local/pyrello_database.h"
#include "domain/models/auth_session.h"
#include "domain/models/recipe_collection_name.h"

#include <QHash>

#include <algorithm>

using scopedstore::checkedIdentifier;
using scopedstore::SharedIdSource;

namespace {

// Handed to checkedIdentifier for the collection id in watchRecipeIds and for the scope in
// switchScope.
constexpr int collectionIdentifierLimit = 200;
// Names the cursor's row in app_metadata, where each scope has its own. With a changed text the
// stored cursors would no longer be found and getSyncCursor would return nullopt.
const QString collectionsCursorKey = QStringLiteral("recipe_collections_sync_cursor");
// Written to the queue and compared with stored rows in QueuedMemberships::read, so both sides
// must use the same text.
const QString setMembershipKind = recipeCollectionOperationKindName(RecipeCollectionOperationKind::SetMembership);

// Inserts one queue row with a fresh operation id; `operation` carries the
// scope, kind, collection, payload and time.
void enqueue(SqlExecutor &tx, const SharedIdSource &ids, PendingRecipeCollectionOperationsCompanion operation)
{
    // The operation is taken by value, so the id is set on a private copy and not on the caller's
    // object.
    operation.operationId = ids.next();
    tx.insert(operation);
}

// Shared by createCollection and ensureDefaultCollectionIn. The operation id stays unset until
// enqueue fills it in; the recipe and membership fields do not apply to this kind.
PendingRecipeCollectionOperationsCompanion upsertOperation(const QString &scope, const QString &collectionId,
                                                           const QString &name, const QString &iconKey,
                                                           bool isDefault, const QDateTime &at)
{
    return {.accountScope = scope,
            .kind = recipeCollectionOperationKindName(RecipeCollectionOperationKind::UpsertCollection),
            .collectionId = collectionId,
            .name = name,
            .iconKey = iconKey,
            .isDefault = isDefault,
            .occurredAtUtc = at};
}

// The newest queued operations that concern the memberships of one collection:
// per recipe its newest setMembership, and the newest change of the whole
// collection (which a later membership change of the same recipe follows).
class QueuedMemberships
{
public:
    static QueuedMemberships read(SqlExecutor &tx, const QString &scope, const QString &collectionId)
    {
        // Rows arrive in ascending sequence, so later ones overwrite earlier ones. With 5 = add
        // r1, 7 = collection upsert and 9 = remove r1, the result is sequence 9 with isMember
        // false for r1, and 7 as the newest collection change.
        QueuedMemberships queued;
        const SqlRows rows = tx.select("SELECT local_sequence, kind, recipe_id, is_member, attempt_count "
                                       "FROM pending_recipe_collection_operations "
                                       "WHERE account_scope = ? AND collection_id = ? ORDER BY local_sequence",
                                       {scope, collectionId});
        for (const SqlRow &row : rows) {
            const qint64 sequence = row.integer(u"local_sequence");
            if (row.text(u"kind") == setMembershipKind) {
                queued._newest.insert(row.optionalText(u"recipe_id").value_or(QString()),
                                      {sequence, row.optionalBoolean(u"is_member").value_or(false),
                                       row.integer(u"attempt_count") == 0});
            } else {
                // Whatever is not a setMembership counts as a change of the whole collection, be
                // it an upsert or a deletion.
                queued._newestCollectionChange = sequence;
            }
        }
        return queued;
    }

    // The newest queued operation that concerns this membership already asks
    // for `isMember` and was never attempted: queueing it again adds nothing.
    bool repeats(const QString &recipeId, bool isMember) const
    {
        // Compares with the newest entry alone. After add at 5 and remove at 6, another add
        // differs from 6 and is queued. If add is at 5 and a collection change at 7, the add is
        // queued again, because 5 lies before 7. An attempted entry does not count either, since
        // it may already have been sent.
        const auto found = _newest.constFind(recipeId);
        return found != _newest.cend() && found->sequence > _newestCollectionChange && found->isMember == isMember
               && found->neverAttempted;
    }

    // Mirrors a row just queued, so that a later queueMembership in the same transaction sees it
    // without reading the queue again.
    void record(const QString &recipeId, bool isMember, qint64 sequence)
    {
        _newest.insert(recipeId, {sequence, isMember, true});
    }

private:
    // What repeats needs to know about the latest queued setMembership of one recipe.
    struct Newest
    {
        qint64 sequence = 0;
        bool isMember = false;
        bool neverAttempted = false;
    };
    QHash<QString, Newest> _newest;
    // Zero means that no collection change is queued; row ids assigned by SQLite start at 1, so a
    // queued membership then counts as the later one.
    qint64 _newestCollectionChange = 0;
};

// Queues a setMembership unless it would repeat the newest queued one.
void queueMembership(SqlExecutor &tx, const SharedIdSource &ids, QueuedMemberships &queued, const QString &scope,
                     const QString &collectionId, const QString &recipeId, bool isMember, const QDateTime &at)
{
    if (queued.repeats(recipeId, isMember)) {
        return;
    }
    enqueue(tx, ids,
            {.accountScope = scope,
             .kind = setMembershipKind,
             .collectionId = collectionId,
             .recipeId = recipeId,
             .isMember = isMember,
             .occurredAtUtc = at});
    // The row id has to be read directly after the insert in enqueue, as another insert in between
    // would replace it.
    queued.record(recipeId, isMember, tx.lastInsertRowId());
}

// Makes each recipe a live member of a live collection (StateError "Collection
// not found." otherwise) and queues the change. A removed membership comes back
// with its first added time and its server version.
void addMemberships(SqlExecutor &tx, const SharedIdSource &ids, const QString &scope, const QString &collectionId,
                    const QStringList &recipeIds, const QDateTime &at)
{
    // The check comes before the first write and in the same transaction, so the collection cannot
    // be deleted between the check and the new memberships.
    const auto collection = tx.selectFirst<RecipeCollectionsTable>(
        "WHERE account_scope = ? AND collection_id = ? AND deleted_at_utc IS NULL", {scope, collectionId});
    if (!collection) {
        throw StateError(QStringLiteral("Collection not found."));
    }
    // Read once for the whole list; queueMembership then keeps this copy up to date.
    QueuedMemberships queued = QueuedMemberships::read(tx, scope, collectionId);
    for (const QString &recipeId : recipeIds) {
        // The first companion is the row to insert, the second what an existing row receives.
        // Naming deletedAtUtc with nullopt clears the column, while added_at_utc and
        // server_version are left out and therefore survive.
        tx.upsert(RecipeCollectionItemsCompanion{.accountScope = scope,
                                                 .collectionId = collectionId,
                                                 .recipeId = recipeId,
                                                 .addedAtUtc = at,
                                                 .updatedAtUtc = at},
                  RecipeCollectionItemsCompanion{.updatedAtUtc = at, .deletedAtUtc = std::nullopt});
        // This also runs for a recipe that was already a live member. Such an add is queued again
        // unless repeats finds the same unattempted request waiting.
        queueMembership(tx, ids, queued, scope, collectionId, recipeId, true, at);
    }
}

// Lists the default collection first, then the others by creation time, with the row id settling
// equal times. The count skips NULL: three items of which one is removed give 2, and a collection
// without items joins to a NULL recipe_id and gives 0.
QList<RecipeCollection> collectionsIn(SqlExecutor &tx, const QString &scope)
{
    // The live-item filter sits inside the count, so empty collections stay listed.
    const SqlRows rows =
        tx.select("SELECT c.collection_id AS collection_id, c.name AS name, c.icon_key AS icon_key, "
                  "c.is_default AS is_default, "
                  "COUNT(CASE WHEN i.deleted_at_utc IS NULL THEN i.recipe_id END) AS recipe_count "
                  "FROM recipe_collections c LEFT JOIN recipe_collection_items i "
                  "ON i.account_scope = c.account_scope AND i.collection_id = c.collection_id "
                  "WHERE c.account_scope = ? AND c.deleted_at_utc IS NULL "
                  "GROUP BY c.account_scope, c.collection_id "
                  "ORDER BY c.is_default DESC, c.created_at_utc ASC, c.rowid ASC",
                  {scope});
    QList<RecipeCollection> collections;
    collections.reserve(qsizetype(rows.size()));
    for (const SqlRow &row : rows) {
        collections.append({row.text(u"collection_id"), row.text(u"name"),
                            parseRecipeCollectionIcon(row.text(u"icon_key")), row.boolean(u"is_default"),
                            int(row.integer(u"recipe_count"))});
    }
    return collections;
}

// A QSet has no dependable order, so a caller that needs one must sort, as
// removeRecipeFromAllCollections does.
QSet<QString> textSet(const SqlRows &rows, QStringView column)
{
    QSet<QString> values;
    values.reserve(qsizetype(rows.size()));
    for (const SqlRow &row : rows) {
        values.insert(row.text(column));
    }
    return values;
}

QSet<QString> recipeIdsIn(SqlExecutor &tx, const QString &scope, const QString &collectionId)
{
    return textSet(tx.select("SELECT recipe_id FROM recipe_collection_items "
                             "WHERE account_scope = ? AND collection_id = ? AND deleted_at_utc IS NULL",
                             {scope, collectionId}),
                   u"recipe_id");
}

// Looks at the deletion mark of the membership and not at that of the collection; deleteCollection
// sets both in one transaction.
QSet<QString> collectionIdsIn(SqlExecutor &tx, const QString &scope, const QString &recipeId)
{
    return textSet(tx.select("SELECT collection_id FROM recipe_collection_items "
                             "WHERE account_scope = ? AND recipe_id = ? AND deleted_at_utc IS NULL",
                             {scope, recipeId}),
                   u"collection_id");
}

// Writes the server's state without queueing anything, so a received change is not sent back as a
// local one.
void applyCollectionChange(SqlExecutor &tx, const QString &scope, const RemoteRecipeCollectionChange &change)
{
    const auto stored = tx.selectFirst<RecipeCollectionsTable>("WHERE account_scope = ? AND collection_id = ?",
                                                                {scope, change.collectionId});
    // A missing row, or one that never received a server version, counts as 0. With version 5
    // stored, an incoming 4 is dropped, while 5 is written again and 6 replaces it, so a repeated
    // batch does no harm to newer data.
    const qint64 storedVersion = stored ? stored->serverVersion.value_or(0) : 0;
    if (change.version < storedVersion) {
        return;
    }
    const QDateTime at = change.changedAt.toUTC();
    // A change may leave out name and icon, for instance when it deletes. The stored values then
    // stay, and a collection not yet known here takes the default ones, so the row always has
    // both.
    const QString name = change.name ? *change.name : stored ? stored->name : kDefaultRecipeCollectionName;
    const QString iconKey = change.iconKey ? *change.iconKey
                            : stored       ? stored->iconKey
                                           : recipeCollectionIconName(RecipeCollectionIcon::Favorites);
    // A later change that is not deleted brings a deleted collection back.
    const std::optional<QDateTime> deletedAt = change.deleted ? std::optional(at) : std::nullopt;
    // created_at_utc appears in the insert half only. An existing collection thus keeps its
    // creation time and with it its place in the list.
    tx.upsert(RecipeCollectionsCompanion{.accountScope = scope,
                                         .collectionId = change.collectionId,
                                         .name = name,
                                         .iconKey = iconKey,
                                         .isDefault = change.isDefault,
                                         .createdAtUtc = at,
                                         .updatedAtUtc = at,
                                         .serverVersion = change.version,
                                         .deletedAtUtc = deletedAt},
              RecipeCollectionsCompanion{.name = name,
                                         .iconKey = iconKey,
                                         .isDefault = change.isDefault,
                                         .updatedAtUtc = at,
                                         .serverVersion = change.version,
                                         .deletedAtUtc = deletedAt});
}

void applyMembershipChange(SqlExecutor &tx, const QString &scope, const RemoteRecipeCollectionChange &change)
{
    // Tested before the first use of the optional, which is dereferenced below. The error ends the
    // work of applyRemoteChanges before it reaches the cursor.
    if (!change.recipeId) {
        throw ArgumentError(QStringLiteral("change.recipeId"), QStringLiteral("is required for a membership change"));
    }
    const auto stored = tx.selectFirst<RecipeCollectionItemsTable>(
        "WHERE account_scope = ? AND collection_id = ? AND recipe_id = ?",
        {scope, change.collectionId, *change.recipeId});
    // The version rule is the one for collections: lower versions are dropped, equal ones are
    // written again, and a membership without a server version counts as 0.
    const qint64 storedVersion = stored ? stored->serverVersion.value_or(0) : 0;
    if (change.version < storedVersion) {
        return;
    }
    const QDateTime at = change.changedAt.toUTC();
    const std::optional<QDateTime> deletedAt = change.deleted ? std::optional(at) : std::nullopt;
    // An existing membership keeps its first added time.
    tx.upsert(RecipeCollectionItemsCompanion{.accountScope = scope,
                                             .collectionId = change.collectionId,
                                             .recipeId = *change.recipeId,
                                             .addedAtUtc = at,
                                             .updatedAtUtc = at,
                                             .serverVersion = change.version,
                                             .deletedAtUtc = deletedAt},
              RecipeCollectionItemsCompanion{
                  .updatedAtUtc = at, .serverVersion = change.version, .deletedAtUtc = deletedAt});
}

// Sign-in: the anonymous collections, memberships and queue become the
// account's; where both scopes have the same key the account's row stays.
void adoptAnonymousCollections(SqlExecutor &tx, const QString &scope)
{
    const QString anonymous = kAnonymousAccountScope;
    // Deleted rows are copied too, with their deletion times and server versions. Collections come
    // before their memberships, so a membership never arrives ahead of its collection.
    tx.execute("INSERT OR IGNORE INTO recipe_collections (account_scope, collection_id, name, icon_key, is_default, "
               "created_at_utc, updated_at_utc, server_version, deleted_at_utc) "
               "SELECT ?, collection_id, name, icon_key, is_default, created_at_utc, updated_at_utc, "
               "server_version, deleted_at_utc FROM recipe_collections WHERE account_scope = ?",
               {scope, anonymous}, TableId::RecipeCollections, WriteKind::Insert);
    // Conflicts are settled for each recipe, which merges collections that share an id. If the
    // anonymous default collection holds r1 and r2 and the account's holds r2, the account ends up
    // with both, and its own row for r2 stays.
    tx.execute("INSERT OR IGNORE INTO recipe_collection_items (account_scope, collection_id, recipe_id, "
               "added_at_utc, updated_at_utc, server_version, deleted_at_utc) "
               "SELECT ?, collection_id, recipe_id, added_at_utc, updated_at_utc, server_version, deleted_at_utc "
               "FROM recipe_collection_items WHERE account_scope = ?",
               {scope, anonymous}, TableId::RecipeCollectionItems, WriteKind::Insert);
    // The queue keeps its sequence numbers, attempt counts and order.
    tx.execute("UPDATE pending_recipe_collection_operations SET account_scope = ? WHERE account_scope = ?",
               {scope, anonymous}, TableId::PendingRecipeCollectionOperations, WriteKind::Update);
    tx.deleteWhere<PendingRecipeCollectionOperationsTable>("WHERE account_scope = ?", {anonymous});
    // The originals may go only after the copies above. Memberships are deleted before the
    // collections they belong to.
    tx.deleteWhere<RecipeCollectionItemsTable>("WHERE account_scope = ?", {anonymous});
    tx.deleteWhere<RecipeCollectionsTable>("WHERE account_scope = ?", {anonymous});
}

} // namespace

// Takes the starting scope as given and writes nothing. The default collection appears with the
// first activateAccountScope, ensureDefaultCollection or getCollections.
SqliteRecipeCollectionRepository::SqliteRecipeCollectionRepository(std::shared_ptr<PyrelloDatabase> database,
                                                                   std::shared_ptr<Clock> clock,
                                                                   std::shared_ptr<UuidSource> ids,
                                                                   QString accountScope)
    : _database(std::move(database))
    , _clock(std::move(clock))
    , _ids(std::move(ids))
    , _activeScope(std::move(accountScope))
{
}

// The scope is copied into the query when the watch is opened. An open watch therefore stays with
// that scope after a switch, and the caller has to subscribe again to see the new one.
Subscription SqliteRecipeCollectionRepository::watchCollections(
    QObject *context, std::function<void(QList<RecipeCollection>)> onCollections,
    std::function<void(std::exception_ptr)> onError)
{
    // Both tables are watched because the recipe count changes with the memberships while the
    // collection row stays the same.
    const auto query = _database->watch({TableId::RecipeCollections, TableId::RecipeCollectionItems},
                                        [scope = _activeScope](SqlExecutor &tx) { return collectionsIn(tx, scope); });
    return scopedstore::subscriptionOf(query.listen(context, std::move(onCollections), std::move(onError)));
}

QCoro::Task<QList<RecipeCollection>> SqliteRecipeCollectionRepository::getCollections()
{
    // Scope and database are copied before the first suspension. A scope switch during the wait
    // then cannot make the read use another scope than the one whose default collection was just
    // ensured.
    const QString scope = _activeScope;
    auto database = _database;
    co_await ensureDefaultCollectionIn(scope);
    auto work = [scope](SqlExecutor &tx) { return collectionsIn(tx, scope); };
    co_return co_await database->read(std::move(work));
}

QCoro::Task<RecipeCollection> SqliteRecipeCollectionRepository::createCollection(QString name,
                                                                                 RecipeCollectionIcon icon)
{
    // The name is checked and normalized before anything is written; the normalized form goes into
    // the row, the queue entry and the returned value alike.
    const QString normalized = RecipeCollectionName::create(name).value();
    const QString scope = _activeScope;
    const QString collectionId = _ids.next();
    const QDateTime now = _clock->nowUtc().toUTC();
    const QString iconKey = recipeCollectionIconName(icon);
    // The id source is copied into the work under its own name, so that the work does not reach
    // back into this object while it runs.
    auto work = [=, ids = _ids](SqlExecutor &tx) {
        tx.insert(RecipeCollectionsCompanion{.accountScope = scope,
                                             .collectionId = collectionId,
                                             .name = normalized,
                                             .iconKey = iconKey,
                                             .createdAtUtc = now,
                                             .updatedAtUtc = now});
        enqueue(tx, ids, upsertOperation(scope, collectionId, normalized, iconKey, false, now));
    };
    co_await _database->transaction(std::move(work));
    // A new collection has no memberships, so the count of 0 needs no query.
    co_return RecipeCollection{collectionId, normalized, icon, false, 0};
}

QCoro::Task<> SqliteRecipeCollectionRepository::deleteCollection(QString collectionId)
{
    // Refused by id before the database is used. The condition is_default = 0 in the update also
    // covers a collection with another id that a remote change has marked as default.
    if (collectionId == kDefaultRecipeCollectionId) {
        throw ArgumentError(QString(), QStringLiteral("The default collection cannot be deleted."));
    }
    const QString scope = _activeScope;
    const QDateTime now = _clock->nowUtc().toUTC();
    auto work = [=, ids = _ids](SqlExecutor &tx) {
        const qint64 changed = tx.update(RecipeCollectionsCompanion{.updatedAtUtc = now, .deletedAtUtc = now},
                                         "WHERE account_scope = ? AND collection_id = ? AND is_default = 0 "
                                         "AND deleted_at_utc IS NULL",
                                         {scope, collectionId});
        // No row changes when the collection is unknown in this scope, already deleted or marked
        // as default; the three cases give the same error.
        if (changed != 1) {
            throw StateError(QStringLiteral("Collection not found."));
        }
        // Memberships removed earlier keep their own deletion time, because the condition selects
        // live ones. No setMembership is queued for them: the single deleteCollection entry stands
        // for the whole change.
        tx.update(RecipeCollectionItemsCompanion{.updatedAtUtc = now, .deletedAtUtc = now},
                  "WHERE account_scope = ? AND collection_id = ? AND deleted_at_utc IS NULL", {scope, collectionId});
        enqueue(tx, ids,
                {.accountScope = scope,
                 .kind = recipeCollectionOperationKindName(RecipeCollectionOperationKind::DeleteCollection),
                 .collectionId = collectionId,
                 .occurredAtUtc = now});
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<> SqliteRecipeCollectionRepository::ensureDefaultCollection()
{
    return ensureDefaultCollectionIn(_activeScope);
}

// The scope is taken by value, since a reference could dangle once the coroutine is suspended.
// Passing it in also lets getCollections stay with the scope it started in.
QCoro::Task<> SqliteRecipeCollectionRepository::ensureDefaultCollectionIn(QString scope)
{
    const QDateTime now = _clock->nowUtc().toUTC();
    auto work = [scope, now, ids = _ids](SqlExecutor &tx) {
        const QString iconKey = recipeCollectionIconName(RecipeCollectionIcon::Favorites);
        // A default collection that exists, live or deleted, stays as it is.
        const qint64 added = tx.insert(RecipeCollectionsCompanion{.accountScope = scope,
                                                                  .collectionId = kDefaultRecipeCollectionId,
                                                                  .name = kDefaultRecipeCollectionName,
                                                                  .iconKey = iconKey,
                                                                  .isDefault = true,
                                                                  .createdAtUtc = now,
                                                                  .updatedAtUtc = now},
                                       InsertMode::OrIgnore);
        // One row was added only if the scope had no default collection yet. Without this test
        // each getCollections call would queue another upsert.
        if (added == 1) {
            enqueue(tx, ids,
                    upsertOperation(scope, kDefaultRecipeCollectionId, kDefaultRecipeCollectionName, iconKey, true,
                                    now));
        }
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<> SqliteRecipeCollectionRepository::setRecipeMembership(QString collectionId, QString recipeId,
                                                                    bool isMember)
{
    return setRecipeMembershipIn(_activeScope, std::move(collectionId), std::move(recipeId), isMember);
}

// Adding needs a live collection and throws without one. Removing does not check the collection
// and does nothing when there is no live membership.
QCoro::Task<> SqliteRecipeCollectionRepository::setRecipeMembershipIn(QString scope, QString collectionId,
                                                                      QString recipeId, bool isMember)
{
    const QDateTime now = _clock->nowUtc().toUTC();
    auto work = [=, ids = _ids](SqlExecutor &tx) {
        if (isMember) {
            addMemberships(tx, ids, scope, collectionId, {recipeId}, now);
            return;
        }
        const qint64 changed =
            tx.update(RecipeCollectionItemsCompanion{.updatedAtUtc = now, .deletedAtUtc = now},
                      "WHERE account_scope = ? AND collection_id = ? AND recipe_id = ? AND deleted_at_utc IS NULL",
                      {scope, collectionId, recipeId});
        // A membership that is already removed or never existed changes no row, so no removal is
        // queued for it. Adding differs here: it can queue a request for an existing member.
        if (changed > 0) {
            QueuedMemberships queued = QueuedMemberships::read(tx, scope, collectionId);
            queueMembership(tx, ids, queued, scope, collectionId, recipeId, false, now);
        }
    };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<> SqliteRecipeCollectionRepository::addRecipesToCollection(QString collectionId, QStringList recipeIds)
{
    // Each recipe is handled once. An empty list returns before the collection is looked up, so an
    // unknown collection gives no error in that case.
    recipeIds.removeDuplicates();
    if (recipeIds.isEmpty()) {
        co_return;
    }
    const QString scope = _activeScope;
    const QDateTime now = _clock->nowUtc().toUTC();
    // The whole list shares one transaction and one time, so the memberships added here carry the
    // same added_at_utc.
    auto work = [=, ids = _ids](SqlExecutor &tx) { addMemberships(tx, ids, scope, collectionId, recipeIds, now); };
    co_await _database->transaction(std::move(work));
}

QCoro::Task<QSet<QString>> SqliteRecipeCollectionRepository::getCollectionIdsForRecipe(QString recipeId)
{
    auto work = [scope = _activeScope, recipeId](SqlExecutor &tx) { return collectionIdsIn(tx, scope, recipeId); };
    co_return co_await _database->read(std::move(work));
}

QCoro::Task<> SqliteRecipeCollectionRepository::removeRecipeFromAllCollections(QString recipeId)
{
    const QString scope = _activeScope;
    auto work = [scope, recipeId](SqlExecutor &tx) { return collectionIdsIn(tx, scope, recipeId); };
    // The ids are read before the removals start. A membership added after this read is left
    // alone, and one that disappears meanwhile is passed over by setRecipeMembershipIn.
    const QSet<QString> collectionIds = co_await _database->read(std::move(work));
    QStringList ordered(collectionIds.cbegin(), collectionIds.cend());
    // Sorting gives the removals, and so their queue entries, a repeatable order that the set
    // itself does not offer.
    std::sort(ordered.begin(), ordered.end());
    // One transaction each: a failure leaves the earlier removals done.
    for (const QString &collectionId : ordered) {
        // The scope read at the start is passed on each time, so a switch between two removals
        // does not redirect the rest to another account.
        co_await setRecipeMembershipIn(scope, collectionId, recipeId, false);
    }
}

// An unknown collection and one without live recipes both give an empty set.
QCoro::Task<QSet<QString>> SqliteRecipeCollectionRepository::getRecipeIds(QString collectionId)
{
    auto work = [scope = _activeScope, collectionId](SqlExecutor &tx) { return recipeIdsIn(tx, scope, collectionId); };
    co_return co_await _database->read(std::move(work));
}

Subscription SqliteRecipeCollectionRepository::watchRecipeIds(QString collectionId, QObject *context,
                                                              std::function<void(QSet<QString>)> onIds,
                                                              std::function<void(std::exception_ptr)> onError)
{
    // Runs before the query is created, so an id refused here opens no watch and the error does
    // not go through onError.
    checkedIdentifier(collectionId, QStringLiteral("collectionId"), collectionIdentifierLimit);
    const auto query = _database->watch(TableId::RecipeCollectionItems,
                                        [scope = _activeScope, collectionId](SqlExecutor &tx) {
                                            return recipeIdsIn(tx, scope, collectionId);
                                        });
    return scopedstore::subscriptionOf(query.listen(context, std::move(onIds), std::move(onError)));
}

// Guards the calls that write sync results: marking, acknowledging and applying remote changes.
// getPendingOperations and getSyncCursor read the active scope directly and also answer in the
// anonymous one.
QString SqliteRecipeCollectionRepository::syncedScope() const
{
    // Only an account is synchronized. A sync call that meets the anonymous
    // scope belongs to an account that was signed out meanwhile.
    if (_activeScope == kAnonymousAccountScope) {
        throw StateError(QStringLiteral("Recipe collections are synchronized only for a signed-in account."));
    }
    return _activeScope;
}

QCoro::Task<> SqliteRecipeCollectionRepository::activateAccountScope(std::optional<QString> accountScope)
{
    // The step runs in the chain, after the switches requested earlier. It owns a copy of the
    // requested scope and hands it to switchScope by value, so the coroutine does not depend on
    // the lambda's captures.
    std::function<QCoro::Task<>()> step = [this, accountScope] { return switchScope(accountScope); };
    co_await _scopeSwitches.enqueue<void>(std::move(step));
}

QCoro::Task<> SqliteRecipeCollectionRepository::switchScope(std::optional<QString> accountScope)
{
    // No account means the anonymous scope. The comparison below happens when the step runs, so it
    // sees the result of the switches before it.
    const QString target = checkedIdentifier(accountScope.value_or(kAnonymousAccountScope),
                                             QStringLiteral("accountScope"), collectionIdentifierLimit);
    if (target != _activeScope) {
        // A sign-out copies and deletes nothing: the account's collections stay
        // under its scope, and the anonymous scope, emptied by the last
        // sign-in, only gets its default collection below. The favorites store
        // clears the anonymous scope instead; here nothing is left to clear
        // that the user could not see, and the default collection must exist
        // in every scope.
        if (target != kAnonymousAccountScope) {
            auto work = [target](SqlExecutor &tx) { adoptAnonymousCollections(tx, target); };
            co_await _database->transaction(std::move(work));
        }
        // Set only once the adoption has committed. If that fails, the previous scope stays active
        // and the anonymous data remains where it was.
        _activeScope = target;
    }
    // Also runs when the scope did not change. Should it fail after a switch, the new scope is
    // already active, and activating the same scope again repeats just this step.
    co_await ensureDefaultCollectionIn(_activeScope);
}

QCoro::Task<QList<PendingRecipeCollectionOperation>> SqliteRecipeCollectionRepository::getPendingOperations(int limit)
{
    auto work = [scope = _activeScope, limit](SqlExecutor &tx) {
        QList<PendingRecipeCollectionOperation> operations;
        // SQLite reads a negative LIMIT as no limit, so zero and negative values are answered here
        // with an empty list.
        if (limit <= 0) {
            return operations;
        }
        // Oldest first, which keeps a collection's upsert ahead of the memberships queued after
        // it. Entries that were already attempted are returned again until they are acknowledged.
        const auto rows = tx.selectRows<PendingRecipeCollectionOperationsTable>(
            "WHERE account_scope = ? ORDER BY local_sequence LIMIT ?", {scope, limit});
        for (const PendingRecipeCollectionOperationRow &row : rows) {
            const auto kind = recipeCollectionOperationKindFromName(row.kind);
            if (!kind) {
                // An unknown kind fails the whole call. Skipping it would hand out later
                // operations ahead of it.
                throw FormatError(QStringLiteral("Unknown recipe collection operation kind: %1").arg(row.kind));
            }
            operations.append({row.operationId, *kind, row.collectionId, row.recipeId, row.name, row.iconKey,
                               row.isDefault, row.isMember});
        }
        return operations;
    };
    co_return co_await _database->read(std::move(work));
}

QCoro::Task<> SqliteRecipeCollectionRepository::markOperationsAttempted(QStringList operationIds)
{
    if (operationIds.isEmpty()) {
        co_return;
    }
    // The ids travel as one JSON array in a single bound parameter, so the statement is the same
    // for a list of any length. A raised count stops QueuedMemberships::repeats from treating the
    // entry as one that can still stand for a new request.
    auto write = scopedstore::writeListedOperations(
        _database, syncedScope(), std::move(operationIds),
        "UPDATE pending_recipe_collection_operations SET attempt_count = attempt_count + 1 "
        "WHERE account_scope = ? AND operation_id IN (SELECT value FROM json_each(?))",
        TableId::PendingRecipeCollectionOperations, WriteKind::Update);
    co_await std::move(write);
}

QCoro::Task<> SqliteRecipeCollectionRepository::acknowledgeOperations(QStringList operationIds)
{
    if (operationIds.isEmpty()) {
        co_return;
    }
    // Entries are matched by operation id and scope, so changes queued during a push have other
    // ids and stay. An id that is no longer in the queue simply matches nothing.
    auto write = scopedstore::writeListedOperations(
        _database, syncedScope(), std::move(operationIds),
        "DELETE FROM pending_recipe_collection_operations "
        "WHERE account_scope = ? AND operation_id IN (SELECT value FROM json_each(?))",
        TableId::PendingRecipeCollectionOperations, WriteKind::Delete);
    co_await std::move(write);
}

QCoro::Task<> SqliteRecipeCollectionRepository::applyRemoteChanges(QList<RemoteRecipeCollectionChange> changes,
                                                                   QString cursor)
{
    // The scope is checked and fixed while the work is being built, so in the anonymous scope the
    // call fails before a transaction starts.
    auto work = [scope = syncedScope(), changes = std::move(changes), cursor](SqlExecutor &tx) {
        // Changes are applied in the order received; for two changes of the same item with equal
        // versions the later one wins.
        for (const RemoteRecipeCollectionChange &change : changes) {
            if (change.kind == RecipeCollectionChangeKind::Collection) {
                applyCollectionChange(tx, scope, change);
            } else {
                applyMembershipChange(tx, scope, change);
            }
        }
        // The cursor is stored in the same transaction, after the changes. If one of them throws,
        // the cursor does not move past changes that were not stored, and the batch can be applied
        // again.
        tx.upsert(AppMetadataCompanion{.accountScope = scope, .key = collectionsCursorKey, .value = cursor});
    };
    co_await _database->transaction(std::move(work));
}

// Returns nullopt until applyRemoteChanges has stored a cursor for the active scope; each account
// therefore starts and continues on its own.
QCoro::Task<std::optional<QString>> SqliteRecipeCollectionRepository::getSyncCursor()
{
    auto work = [scope = _activeScope](SqlExecutor &tx) -> std::optional<QString> {
        const auto row =
            tx.selectFirst<AppMetadataTable>("WHERE account_scope = ? AND key = ?", {scope, collectionsCursorKey});
        return row ? std::optional(row->value) : std::nullopt;
    };
    co_return co_await _database->read(std::move(work));
}
