/*
 * Reads, edits and deletes the entries of finished cooks. One converter turns rows into entries
 * and checks their stored JSON, so the watch, the single read and the read after an edit all apply
 * the same rules. Ids are trimmed first, and a blank one ends the call without database work.
 * Edits are validated in full before the write and then answered by loading the entry again. New
 * entries are not made here: they come from finishing a session in SqliteCookSessionRepository.
 */
#include "data/repositories/sqlite_cook_log_repository.h"

#include "core/errors.h"
#include "data/local/cook_log_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/localized_text_json.h"
#include "domain/models/text_trim.h"

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

namespace {

// Builds the error text for one column: "title" gives "Stored cook-log title is invalid."
QString invalidField(const char *field)
{
    return QStringLiteral("Stored cook-log ") + QLatin1String(field) + QStringLiteral(" is invalid.");
}

// Title, subtitle and steps are checked in that order, so the first unsound one decides the error.
// A missing rating stays missing and does not turn into 0.
CookLogEntry fromRow(const CookLogEntryRow &row)
{
    LocalizedText title = localizedTextFromJson(row.titleJson, row.titleFallbackLanguageCode, invalidField("title"));
    // The subtitle is kept with the entry but not shown; it must still be sound.
    localizedTextFromJson(row.subtitleJson, row.subtitleFallbackLanguageCode, invalidField("subtitle"));
    QStringList steps = textListFromJson(row.stepsJson, invalidField("steps"));
    return CookLogEntry(row.logId, row.recipeId, std::move(title), std::move(steps), int(row.completedStepIndex),
                        row.startedAtUtc, row.completedAtUtc, row.imageAssetName, row.notes,
                        row.rating ? std::optional<int>(int(*row.rating)) : std::nullopt);
}

} // namespace

SqliteCookLogRepository::SqliteCookLogRepository(std::shared_ptr<PyrelloDatabase> database)
    : _database(std::move(database))
{
}

Subscription SqliteCookLogRepository::watchRecent(QObject *context,
                                                  std::function<void(std::vector<CookLogEntry>)> onEntries,
                                                  std::function<void(std::exception_ptr)> onError)
{
    // The database applies the order and the limit, so entries older than the newest recentLimit
    // are not converted and cannot make the watch fail.
    auto watch = _database->watch(TableId::CookLogEntries, [](SqlExecutor &executor) {
        const std::vector<CookLogEntryRow> rows = executor.selectRows<CookLogEntriesTable>(
            "ORDER BY completed_at_utc DESC LIMIT ?", {qint64(recentLimit)});
        std::vector<CookLogEntry> entries;
        entries.reserve(rows.size());
        for (const CookLogEntryRow &row : rows) {
            entries.push_back(fromRow(row));
        }
        return entries;
    });
    // The cancel callback shares ownership of the listener, so the listener stays in place for as
    // long as the caller's Subscription needs it.
    auto subscription =
        std::make_shared<WatchSubscription>(watch.listen(context, std::move(onEntries), std::move(onError)));
    return Subscription([subscription] { subscription->cancel(); });
}

QCoro::Task<std::optional<CookLogEntry>> SqliteCookLogRepository::loadById(QString logId)
{
    const QString id = trimEcmaScriptWhitespace(logId);
    if (id.isEmpty()) {
        co_return std::nullopt;
    }
    auto read = _database->selectFirst<CookLogEntriesTable>("WHERE log_id = ?", {id});
    const std::optional<CookLogEntryRow> row = co_await std::move(read);
    if (!row) {
        co_return std::nullopt;
    }
    co_return fromRow(*row);
}

QCoro::Task<std::optional<CookLogEntry>> SqliteCookLogRepository::updateReflection(QString logId, QString notes,
                                                                                   std::optional<int> rating)
{
    const QString id = trimEcmaScriptWhitespace(logId);
    if (id.isEmpty()) {
        co_return std::nullopt;
    }
    // Notes are trimmed before they are measured, so text that is too long only because of outer
    // white space still passes.
    const QString trimmedNotes = trimEcmaScriptWhitespace(notes);
    if (trimmedNotes.size() > CookLogEntry::maximumNotesLength) {
        throw RangeError(QStringLiteral("notes.length"), QStringLiteral("must be between 0 and 2000"));
    }
    // No rating is allowed, but 0 is not a way to say so: it throws, as 6 does.
    if (rating && (*rating < 1 || *rating > CookLogEntry::maximumRating)) {
        throw RangeError(QStringLiteral("rating"), QStringLiteral("must be between 1 and 5"));
    }
    // Notes and rating are handed over together, so a caller that changes one must pass the
    // current value of the other. Blank notes are written as null, not as empty text.
    auto write = _database->update(
        CookLogEntriesCompanion{
            .notes = trimmedNotes.isEmpty() ? std::optional<QString>() : std::optional<QString>(trimmedNotes),
            .rating = rating ? std::optional<qint64>(*rating) : std::nullopt,
        },
        "WHERE log_id = ?", {id});
    // An unknown id makes the update match no row, and the load that follows then gives none. The
    // two are separate database calls, so an entry deleted between them also gives none.
    co_await std::move(write);
    co_return co_await loadById(id);
}

QCoro::Task<> SqliteCookLogRepository::remove(QString logId)
{
    const QString id = trimEcmaScriptWhitespace(logId);
    if (id.isEmpty()) {
        co_return;
    }
    // An id that matches no entry deletes nothing and is not an error.
    auto write = _database->deleteWhere<CookLogEntriesTable>("WHERE log_id = ?", {id});
    co_await std::move(write);
}
