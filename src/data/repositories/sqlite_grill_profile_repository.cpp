/*
 * Stores grill profiles as table rows and turns them back into domain objects, sorted for display.
 * Input is checked before the database is reached, so a refused id, name or zone count writes
 * nothing. Saving and choosing a primary both read the table first, then clear the old primary
 * flag, then write the new one. That order has to stay, because the index on the flag admits a
 * single primary row.
 */
#include "data/repositories/sqlite_grill_profile_repository.h"

#include "core/errors.h"
#include "data/local/grill_profile_table.h"
#include "data/local/pyrello_database.h"
#include "domain/models/text_limit.h"
#include "domain/models/text_trim.h"

#include <algorithm>

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

namespace {

// Surrounding whitespace is refused, not trimmed away: " a" fails where "a" passes. The length is
// counted in UTF-16 units.
bool isValidGrillId(const QString &grillId)
{
    return grillId == trimEcmaScriptWhitespace(grillId) && !grillId.isEmpty() && grillId.size() <= 64;
}

bool isValidGrillName(const QString &name)
{
    // Counted in code points; the column's own check then counts UTF-16 units.
    return name == trimEcmaScriptWhitespace(name) && !name.isEmpty() && codePointCount(name) <= 60;
}

// Stops at the first failing field and names it in the error. Both ends of the zone range are
// allowed: 1 and 4 pass, 0 and 5 throw.
void validateForSave(const GrillProfile &profile)
{
    if (!isValidGrillId(profile.grillId())) {
        throw ArgumentError(QStringLiteral("id"), QStringLiteral("Invalid grill ID."));
    }
    if (!isValidGrillName(profile.name())) {
        throw ArgumentError(QStringLiteral("name"), QStringLiteral("Invalid grill name."));
    }
    if (profile.cookingZones() < 1 || profile.cookingZones() > 4) {
        throw ArgumentError(QStringLiteral("cookingZones"), QStringLiteral("Cooking zones must be between 1 and 4."));
    }
}

// Throws on a grill type name that grillTypeFromName does not know, so one such row makes loadAll
// fail as a whole instead of returning a shortened list.
GrillProfile fromRow(const StoredGrillProfile &row)
{
    const std::optional<GrillType> type = grillTypeFromName(row.grillType);
    if (!type) {
        throw StateError(QStringLiteral("Unsupported stored grill type: ") + row.grillType);
    }
    return GrillProfile(row.grillId, row.name, *type, int(row.cookingZones), row.isPrimary, row.updatedAtUtc);
}

// The primary first, then names compared lower-cased, then ids (code units).
bool listedBefore(const GrillProfile &a, const GrillProfile &b)
{
    if (a.isPrimary() != b.isPrimary()) {
        return a.isPrimary();
    }
    const QString nameA = a.name().toLower();
    const QString nameB = b.name().toLower();
    if (nameA != nameB) {
        return nameA < nameB;
    }
    return a.grillId() < b.grillId();
}

// Changes just the flag; updated_at_utc of the former primary stays as it was. Run it inside the
// transaction that sets the new primary, or a reader could find none.
void clearPrimaryFlags(SqlExecutor &executor)
{
    executor.update(GrillProfilesCompanion{.isPrimary = false}, "WHERE is_primary = 1");
}

} // namespace

SqliteGrillProfileRepository::SqliteGrillProfileRepository(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

QCoro::Task<std::vector<GrillProfile>> SqliteGrillProfileRepository::loadAll()
{
    auto read = _database->select<GrillProfilesTable>();
    const std::vector<StoredGrillProfile> rows = co_await std::move(read);
    std::vector<GrillProfile> profiles;
    profiles.reserve(rows.size());
    for (const StoredGrillProfile &row : rows) {
        profiles.push_back(fromRow(row));
    }
    std::sort(profiles.begin(), profiles.end(), listedBefore);
    co_return profiles;
}

QCoro::Task<> SqliteGrillProfileRepository::save(GrillProfile profile)
{
    validateForSave(profile);
    // The profile is captured by copy, so the work does not depend on the coroutine's own
    // variables.
    auto write = _database->transaction([profile](SqlExecutor &executor) {
        const std::vector<StoredGrillProfile> rows = executor.selectRows<GrillProfilesTable>();
        const auto existing = std::find_if(rows.begin(), rows.end(), [&profile](const StoredGrillProfile &row) {
            return row.grillId == profile.grillId();
        });
        const bool isNew = existing == rows.end();
        // The limit applies to new ids; a full table still accepts changes to the profiles it
        // holds.
        if (isNew && rows.size() >= std::size_t(maximumProfiles)) {
            throw StateError(QStringLiteral("At most 12 grill profiles are allowed."));
        }
        // A requested false never demotes a primary; the first profile is primary.
        const bool primary = profile.isPrimary() || (!isNew && existing->isPrimary) || (isNew && rows.empty());
        // The old flag must go before the upsert, which would otherwise briefly make a second
        // primary and hit the unique index. A primary saved again loses its flag here and gets it
        // back from the upsert.
        if (primary) {
            clearPrimaryFlags(executor);
        }
        executor.upsert(GrillProfilesCompanion{
            .grillId = profile.grillId(),
            .name = profile.name(),
            .grillType = grillTypeName(profile.type()),
            .cookingZones = qint64(profile.cookingZones()),
            .isPrimary = primary,
            .updatedAtUtc = profile.updatedAt().toUTC(),
        });
    });
    co_await std::move(write);
}

QCoro::Task<> SqliteGrillProfileRepository::setPrimary(QString grillId, QDateTime updatedAt)
{
    if (!isValidGrillId(grillId)) {
        throw ArgumentError(QStringLiteral("grillId"), QStringLiteral("Invalid grill ID."));
    }
    const QDateTime at = updatedAt.toUTC();
    auto write = _database->transaction([grillId, at](SqlExecutor &executor) {
        // Checked before the flags are cleared, so an unknown id leaves the present primary in
        // place.
        if (!executor.selectFirst<GrillProfilesTable>("WHERE grill_id = ?", {grillId})) {
            throw StateError(QStringLiteral("Grill profile not found."));
        }
        clearPrimaryFlags(executor);
        executor.update(GrillProfilesCompanion{.isPrimary = true, .updatedAtUtc = at}, "WHERE grill_id = ?",
                        {grillId});
    });
    co_await std::move(write);
}

// An id without a row deletes nothing and raises no error here. The remaining profiles keep their
// flags; none is promoted.
QCoro::Task<> SqliteGrillProfileRepository::remove(QString grillId)
{
    auto write = _database->deleteWhere<GrillProfilesTable>("WHERE grill_id = ?", {grillId});
    co_await std::move(write);
}
