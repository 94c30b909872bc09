/*
 * Runs the one active cook from its start through step and tip changes to its end, where it is
 * either moved into the cook log or dropped. Step and tip changes confirm the session id, write,
 * and read the row back in one transaction, so the caller gets what the database really holds. The
 * code relies on at most one session row, which is why its updates and deletes carry no condition.
 * Small JSON helpers convert the step and tip lists and reject stored text that breaks their
 * rules.
 */
#include "data/repositories/sqlite_cook_session_repository.h"

#include "core/clock.h"
#include "data/local/active_cook_tables.h"
#include "data/local/cook_log_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/localized_text_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

using Json = nlohmann::ordered_json;

namespace {

const QString noActiveSession = QStringLiteral("There is no active cook session.");
constexpr int maxTipIdLength = 128;

// Turns the library's parse error into a FormatError, so that malformed JSON is reported in the
// same type as JSON of the wrong shape.
Json parseJson(const QString &text)
{
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::parse_error &error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
}

// Keeps the order and any repeats of the list. The tip ids use it as well, after sorting.
QString stepsToJson(const QStringList &steps)
{
    Json array = Json::array();
    for (const QString &step : steps) {
        array.push_back(step.toStdString());
    }
    return QString::fromStdString(array.dump());
}

// Accepts only a non-empty array of non-empty strings: [] and ["Chop",""] both throw.
QStringList stepsFromJson(const QString &text)
{
    const Json decoded = parseJson(text);
    const FormatError invalid(QStringLiteral("Stored cook-session steps is invalid."));
    if (!decoded.is_array() || decoded.empty()) {
        throw invalid;
    }
    QStringList steps;
    for (const Json &step : decoded) {
        // The type test has to stand first, because get_ref on a value that is not a string would
        // throw the library's own type error and not the FormatError.
        if (!step.is_string() || step.get_ref<const std::string &>().empty()) {
            throw invalid;
        }
        steps.append(QString::fromStdString(step.get<std::string>()));
    }
    return steps;
}

// Applies the same count and length limits as tipIdsFromJson, so a set accepted here can be read
// back later. An empty set is valid; an id of 128 UTF-16 units passes and one of 129 does not.
// Change both functions together.
bool isValidTipIdSet(const QSet<QString> &ids)
{
    return ids.size() <= ActiveCookSession::maxDismissedCoachTipIds &&
           std::all_of(ids.cbegin(), ids.cend(),
                       [](const QString &id) { return !id.isEmpty() && id.size() <= maxTipIdLength; });
}

QString tipIdsToJson(const QSet<QString> &ids)
{
    // A QSet has no dependable order. Sorting gives equal sets equal text: b and a are stored as
    // ["a","b"].
    QStringList sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    return stepsToJson(sorted);
}

// Unlike the steps, an empty array is fine here. A repeated id is refused, since the writer starts
// from a set and cannot produce one.
QSet<QString> tipIdsFromJson(const QString &text)
{
    const Json decoded = parseJson(text);
    const FormatError invalid(QStringLiteral("Stored cook-session dismissed Coach tip IDs is invalid."));
    if (!decoded.is_array() || decoded.size() > std::size_t(ActiveCookSession::maxDismissedCoachTipIds)) {
        throw invalid;
    }
    QSet<QString> ids;
    for (const Json &id : decoded) {
        if (!id.is_string()) {
            throw invalid;
        }
        const QString value = QString::fromStdString(id.get<std::string>());
        if (value.isEmpty() || value.size() > maxTipIdLength || ids.contains(value)) {
            throw invalid;
        }
        ids.insert(value);
    }
    return ids;
}

// An unsound JSON column throws here and so fails each operation that reads the session, among
// them start, even with replace. Only discard does not read the row and can still remove it.
ActiveCookSession mapRow(const ActiveCookSessionRow &row)
{
    return ActiveCookSession(ActiveCookSession::Fields{
        .sessionId = row.sessionId,
        .recipeId = row.recipeId,
        .title = localizedTextFromJson(row.titleJson, row.titleFallbackLanguageCode,
                                       QStringLiteral("Stored cook-session title is invalid.")),
        .subtitle = localizedTextFromJson(row.subtitleJson, row.subtitleFallbackLanguageCode,
                                          QStringLiteral("Stored cook-session subtitle is invalid.")),
        .steps = stepsFromJson(row.stepsJson),
        .currentStepIndex = int(row.currentStepIndex),
        .startedAt = row.startedAtUtc.toUTC(),
        .sourceLocale = row.sourceLocale,
        .imageAssetName = row.imageAssetName,
        .persistProbeHistory = row.persistProbeHistory,
        .probeHistoryEnabledAt = row.probeHistoryEnabledAtUtc,
        .dismissedCoachTipIds = tipIdsFromJson(row.dismissedCoachTipIdsJson),
    });
}

// Takes the first row without a condition, relying on there being at most one.
std::optional<ActiveCookSession> readActive(SqlExecutor &tx)
{
    const std::optional<ActiveCookSessionRow> row = tx.selectFirst<ActiveCookSessionsTable>();
    if (!row) {
        return std::nullopt;
    }
    return mapRow(*row);
}

// The active cook when it is `sessionId`, else "There is no active cook session.".
ActiveCookSession readActiveOf(SqlExecutor &tx, const QString &sessionId)
{
    // A stale id is treated like no cook at all: a caller still holding session A after B has
    // started gets the exception and leaves B untouched.
    std::optional<ActiveCookSession> session = readActive(tx);
    if (!session || session->sessionId() != sessionId) {
        throw CookSessionUnavailableException(noActiveSession);
    }
    return std::move(*session);
}

// Meant for use right after a write in the same transaction, so no other write can come between.
// It does not compare ids, as its callers have just written or checked the row.
ActiveCookSession readBack(SqlExecutor &tx)
{
    std::optional<ActiveCookSession> session = readActive(tx);
    if (!session) {
        throw CookSessionUnavailableException(noActiveSession);
    }
    return std::move(*session);
}

// The cook's timers, heat-curve samples and the session itself, in that order.
void deleteActive(SqlExecutor &tx)
{
    // The empty conditions clear the whole tables, whatever session the rows name.
    tx.deleteWhere<ActiveCookTimersTable>("");
    tx.deleteWhere<ActiveCookProbeSamplesTable>("");
    tx.deleteWhere<ActiveCookSessionsTable>("");
}

// Copies the session's samples into the log's table under the session id, which finish also uses
// as the log id. It must run before deleteActive, which removes the source rows.
void archiveProbeHistory(SqlExecutor &tx, const QString &sessionId)
{
    const std::vector<ActiveCookProbeSampleRow> samples =
        tx.selectRows<ActiveCookProbeSamplesTable>("WHERE session_id = ?", {sessionId});
    std::vector<CookLogProbeSampleRow> archived;
    archived.reserve(samples.size());
    for (const ActiveCookProbeSampleRow &s : samples) {
        archived.push_back(CookLogProbeSampleRow{
            .logId = sessionId,
            .channelKeyHash = s.channelKeyHash,
            .providerId = s.providerId,
            .transport = s.transport,
            .kind = s.kind,
            .temperatureMilliCelsius = s.temperatureMilliCelsius,
            .sampleBucketUtc = s.sampleBucketUtc,
            .measuredAtUtc = s.measuredAtUtc,
            .receivedAtUtc = s.receivedAtUtc,
        });
    }
    tx.insertAll(archived);
}

} // namespace

SqliteCookSessionRepository::SqliteCookSessionRepository(std::shared_ptr<PyrelloDatabase> database,
                                                         std::shared_ptr<Clock> clock,
                                                         std::shared_ptr<UuidSource> uuids)
    : _database(std::move(database))
    , _clock(std::move(clock))
    , _uuids(std::move(uuids))
{
}

QCoro::Task<std::optional<ActiveCookSession>> SqliteCookSessionRepository::loadActiveSession()
{
    // Without an active cook this completes with none and does not throw.
    auto read = _database->read([](SqlExecutor &executor) { return readActive(executor); });
    co_return co_await std::move(read);
}

QCoro::Task<ActiveCookSession> SqliteCookSessionRepository::start(RecipeDetail recipe, bool replace)
{
    // A session without steps could be written but not read back, because stepsFromJson refuses an
    // empty array.
    if (recipe.steps.isEmpty()) {
        throw CookSessionUnavailableException(QStringLiteral("This recipe has no preserved cooking steps."));
    }
    // One clock reading serves both the start and the update time. The clock and the id source are
    // used here, before the transaction, so the work inside it needs only captured values. The new
    // id is simply dropped if a running cook is returned.
    const QDateTime now = _clock->nowUtc();
    const ActiveCookSessionsCompanion row{
        .singletonId = 1,
        .sessionId = _uuids->next(),
        .recipeId = recipe.id,
        .titleJson = localizedTextToJson(recipe.title),
        .titleFallbackLanguageCode = recipe.title.fallbackLanguageCode(),
        .subtitleJson = localizedTextToJson(recipe.subtitle),
        .subtitleFallbackLanguageCode = recipe.subtitle.fallbackLanguageCode(),
        .stepsJson = stepsToJson(recipe.steps),
        .currentStepIndex = 0,
        .startedAtUtc = now,
        .updatedAtUtc = now,
        .sourceLocale = std::optional<QString>(recipe.sourceLocale),
        .imageAssetName = std::optional<QString>(recipe.image),
    };
    // With recipe A running, starting A returns the running session whether or not replace is set.
    // Starting B throws the conflict without replace; with it, A's rows are deleted first and B
    // begins at step 0. The check and the insert share a transaction so that no other start can
    // slip in between.
    auto write = _database->transaction([row, recipeId = recipe.id, replace](SqlExecutor &tx) {
        if (std::optional<ActiveCookSession> active = readActive(tx)) {
            if (active->recipeId() == recipeId) {
                return std::move(*active); // the running cook goes on as it is
            }
            if (!replace) {
                throw CookSessionConflictException();
            }
            deleteActive(tx); // the replaced cook leaves no cook-log entry
        }
        // The row has the fixed singletonId 1, which keeps the table to a single session.
        tx.insert(row, InsertMode::OrReplace);
        return readBack(tx);
    });
    co_return co_await std::move(write);
}

QCoro::Task<ActiveCookSession> SqliteCookSessionRepository::moveToStep(QString sessionId, int stepIndex)
{
    const QDateTime now = _clock->nowUtc();
    auto write = _database->transaction([sessionId, stepIndex, now](SqlExecutor &tx) {
        const ActiveCookSession session = readActiveOf(tx, sessionId);
        // Step indexes start at 0: a session of 4 steps accepts 0 to 3, and 4 throws with "must be
        // between 0 and 3". The check needs the stored steps, so it sits inside the transaction.
        if (stepIndex < 0 || stepIndex >= session.steps().size()) {
            throw RangeError(QStringLiteral("stepIndex"),
                             QStringLiteral("must be between 0 and %1").arg(session.steps().size() - 1));
        }
        // The empty condition is enough because readActiveOf has just confirmed that the one row
        // is the caller's session.
        tx.update(ActiveCookSessionsCompanion{.currentStepIndex = qint64(stepIndex), .updatedAtUtc = now}, "");
        return readBack(tx);
    });
    co_return co_await std::move(write);
}

QCoro::Task<ActiveCookSession> SqliteCookSessionRepository::setDismissedCoachTipIds(QString sessionId,
                                                                                    QSet<QString> tipIds)
{
    // Bad input is refused before a transaction is opened, so the stored set stays as it was.
    if (!isValidTipIdSet(tipIds)) {
        throw ArgumentError(QStringLiteral("tipIds"), QStringLiteral("Invalid Coach tip IDs."));
    }
    const QDateTime now = _clock->nowUtc();
    // The given set replaces the stored one and is not merged with it: passing b after a leaves
    // only b.
    auto write = _database->transaction([sessionId, json = tipIdsToJson(tipIds), now](SqlExecutor &tx) {
        // Called for its exception alone; the session it returns is not needed.
        readActiveOf(tx, sessionId);
        tx.update(ActiveCookSessionsCompanion{.updatedAtUtc = now, .dismissedCoachTipIdsJson = json}, "");
        return readBack(tx);
    });
    co_return co_await std::move(write);
}

QCoro::Task<> SqliteCookSessionRepository::finish(QString sessionId)
{
    const QDateTime now = _clock->nowUtc();
    auto write = _database->transaction([sessionId, now](SqlExecutor &tx) {
        // Uses readActive and not readActiveOf, because a mismatch has to end quietly here. A
        // second finish of the same session therefore adds no second log entry.
        const std::optional<ActiveCookSession> session = readActive(tx);
        if (!session || session->sessionId() != sessionId) {
            return; // already ended, or another cook: nothing of the caller's to finish
        }
        // A clock that went back never puts the completion before the start.
        const QDateTime completedAt = std::max(now, session->startedAt());
        // The session id becomes the log id, which ties the archived samples to this entry. The
        // completed step is the one the cook stood at: finishing at index 2 of 5 steps stores 2,
        // not 4. If the cook started at 18:00 and the clock now says 17:50, the completion is
        // stored as 18:00.
        tx.insert(CookLogEntriesCompanion{
            .logId = session->sessionId(),
            .recipeId = session->recipeId(),
            .titleJson = localizedTextToJson(session->title()),
            .titleFallbackLanguageCode = session->title().fallbackLanguageCode(),
            .subtitleJson = localizedTextToJson(session->subtitle()),
            .subtitleFallbackLanguageCode = session->subtitle().fallbackLanguageCode(),
            .stepsJson = stepsToJson(session->steps()),
            .completedStepIndex = qint64(session->currentStepIndex()),
            .startedAtUtc = session->startedAt(),
            .completedAtUtc = completedAt,
            .sourceLocale = session->sourceLocale(),
            .imageAssetName = session->imageAssetName(),
        });
        // The samples are copied before their source rows go. As the log entry, the copy and the
        // delete share one transaction, a failure in one of them leaves the cook active and the
        // log unchanged.
        archiveProbeHistory(tx, session->sessionId());
        deleteActive(tx);
    });
    co_await std::move(write);
}

QCoro::Task<> SqliteCookSessionRepository::discard()
{
    // Takes no session id, so it ends whatever cook is running and writes no log entry. With none
    // running it deletes nothing and still succeeds.
    auto write = _database->transaction([](SqlExecutor &tx) { deleteActive(tx); });
    co_await std::move(write);
}
