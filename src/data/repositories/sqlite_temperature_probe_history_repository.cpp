/*
 * Stores probe temperatures of the running cook, one row per channel and minute, and turns stored
 * rows back into heat curves. Recording first rejects a reading on its own values, then settles
 * everything that depends on stored state inside one transaction, so the session checks, the write
 * and the trimming act on the same state. Switching persistence on stamps the time from which
 * readings count, and switching it off discards the session's samples. Loading a running or
 * finished cook copies its table's rows into one common struct, from which the series are grouped.
 */
#include "data/repositories/sqlite_temperature_probe_history_repository.h"

#include "data/local/active_cook_tables.h"
#include "data/local/cook_log_tables.h"
#include "data/local/pyrello_database.h"
#include "domain/models/text_trim.h"

#include <algorithm>
#include <cmath>
#include <map>

// Each database call becomes a task in its own statement before it is
// awaited: g++ 12 mishandles temporaries inside a co_await expression.

namespace {

// Limits in thousandths of a degree, -50 °C to 350 °C, both ends allowed. They are tested after
// rounding, so 350.0004 °C becomes 350000 and still passes.
constexpr qint64 minimumMilliCelsius = -50'000;
constexpr qint64 maximumMilliCelsius = 350'000;
// Applied to the trimmed id and counted in UTF-16 units, as QString::size() does.
constexpr int maximumProviderIdLength = 64;

// A sample row of either table, as read back.
struct StoredProbePoint
{
    QString channelKeyHash;
    QString providerId;
    QString transport;
    QString kind;
    // Thousandths of a degree Celsius; buildSeries converts them back to degrees.
    qint64 milliCelsius = 0;
    QDateTime measuredAtUtc;
    QDateTime receivedAtUtc;
};

// Works for both sample tables because their row types share these field names. The rows are taken
// by value so that their strings can be moved out instead of copied.
template<typename Row>
std::vector<StoredProbePoint> storedPoints(std::vector<Row> rows)
{
    std::vector<StoredProbePoint> points;
    points.reserve(rows.size());
    for (Row &row : rows) {
        points.push_back({std::move(row.channelKeyHash), std::move(row.providerId), std::move(row.transport),
                          std::move(row.kind), row.temperatureMilliCelsius, row.measuredAtUtc, row.receivedAtUtc});
    }
    return points;
}

// One series per channel key hash, in ascending hash order, points oldest first;
// the newest sample names the provider and kind.
std::vector<TemperatureProbeHistorySeries> buildSeries(std::vector<StoredProbePoint> rows)
{
    std::map<QString, std::vector<StoredProbePoint>> byHash;
    for (StoredProbePoint &row : rows) {
        // The lookup copies the hash into the map before push_back moves the row away, so the key
        // stays intact.
        byHash[row.channelKeyHash].push_back(std::move(row));
    }
    std::vector<TemperatureProbeHistorySeries> series;
    series.reserve(byHash.size());
    for (auto &[hash, group] : byHash) {
        // The queries that feed this function ask for no order, so it is set here. The stable sort
        // keeps samples with equal times in the order they were read.
        std::stable_sort(group.begin(), group.end(), [](const StoredProbePoint &a, const StoredProbePoint &b) {
            return a.measuredAtUtc < b.measuredAtUtc;
        });
        // A group exists only because a row was pushed into it, so back() always has an element.
        const StoredProbePoint &newest = group.back();
        // The transport is checked but not passed on to the series. One unknown name in a
        // channel's newest sample fails the whole load, not just that channel; older samples are
        // not checked.
        if (!probeEnumFromName<TemperatureProbeTransport>(newest.transport)) {
            throw FormatError(QStringLiteral("A persisted probe series has an unknown transport."));
        }
        const auto kind = probeEnumFromName<TemperatureProbeReadingKind>(newest.kind);
        if (!kind) {
            throw FormatError(QStringLiteral("A persisted probe series has an unknown kind."));
        }
        std::vector<TemperatureProbeHistoryPoint> points;
        points.reserve(group.size());
        for (const StoredProbePoint &row : group) {
            points.push_back({double(row.milliCelsius) / 1000.0, row.measuredAtUtc});
        }
        series.emplace_back(hash, newest.providerId, *kind, std::move(points));
    }
    return series;
}

// Takes the first row without a filter, so callers must compare the session id themselves.
std::optional<ActiveCookSessionRow> activeSession(SqlExecutor &executor)
{
    return executor.selectFirst<ActiveCookSessionsTable>();
}

// The start of the reading's minute, in whole seconds.
QDateTime minuteBucket(const QDateTime &measuredAtUtc)
{
    const qint64 seconds = instantToSeconds(measuredAtUtc);
    // Integer division truncates towards zero, so times before 1970 are shifted to round down
    // instead: -1 gives -60 / 60 = -1, the minute starting at -60, while 125 gives minute 2,
    // starting at 120.
    const qint64 minute = seconds >= 0 ? seconds / 60 : (seconds - 59) / 60;
    return secondsToInstant(minute * 60);
}

} // namespace

SqliteTemperatureProbeHistoryRepository::SqliteTemperatureProbeHistoryRepository(
    std::shared_ptr<PyrelloDatabase> database, std::shared_ptr<const Clock> clock, int maxSamplesPerChannel,
    TemperatureProbeFreshnessPolicy freshness)
    : _database(std::move(database))
    , _clock(std::move(clock))
    , _maxSamplesPerChannel(maxSamplesPerChannel)
    , _freshness(freshness)
{
}

QCoro::Task<bool> SqliteTemperatureProbeHistoryRepository::record(TemperatureProbeChannelSnapshot channel,
                                                                  QDateTime now, QString sessionId)
{
    const QString session = trimEcmaScriptWhitespace(sessionId);
    const TemperatureProbeReading &reading = channel.latestReading();
    // Only the argument is trimmed; the reading's own session id must already equal the trimmed
    // form.
    if (session.isEmpty() || reading.sessionId() != session) {
        co_return false;
    }
    const QString providerId = trimEcmaScriptWhitespace(channel.providerId());
    // The finite check has to precede the rounding below, because llround has no defined result
    // for NaN or infinity.
    if (providerId.isEmpty() || providerId.size() > maximumProviderIdLength || !std::isfinite(reading.celsius())) {
        co_return false;
    }
    if (!_freshness.isUsable(channel, now.toUTC())) {
        co_return false;
    }
    // Rounds to the nearest thousandth: 93.4567 °C is stored as 93457.
    const qint64 milliCelsius = std::llround(reading.celsius() * 1000.0);
    if (milliCelsius < minimumMilliCelsius || milliCelsius > maximumMilliCelsius) {
        co_return false;
    }

    ActiveCookProbeSampleRow sample{
        .sessionId = session,
        .channelKeyHash = temperatureProbeChannelKeyHash(channel.key()),
        .providerId = providerId,
        .transport = probeEnumName(channel.transport()),
        .kind = probeEnumName(channel.kind()),
        .temperatureMilliCelsius = milliCelsius,
        .sampleBucketUtc = minuteBucket(reading.measuredAtUtc()),
        .measuredAtUtc = reading.measuredAtUtc(),
        .receivedAtUtc = reading.receivedAtUtc(),
    };
    const qint64 keep = _maxSamplesPerChannel;
    auto write = _database->transaction([sample = std::move(sample), keep](SqlExecutor &tx) {
        const SqlRows active = tx.select("SELECT session_id, persist_probe_history, probe_history_enabled_at_utc "
                                         "FROM active_cook_sessions LIMIT 1");
        if (active.empty() || active.front().text("session_id") != sample.sessionId
            || !active.front().boolean("persist_probe_history")) {
            return false;
        }
        // A session without a switch-on time takes no samples, and a reading measured before that
        // time is refused even if it arrives later.
        const std::optional<QDateTime> enabledAt = active.front().optionalInstant("probe_history_enabled_at_utc");
        if (!enabledAt || sample.measuredAtUtc < *enabledAt) {
            return false;
        }
        // One row per minute, so the newest minute holds the newest sample.
        const SqlRows newest = tx.select("SELECT sample_bucket_utc, measured_at_utc FROM active_cook_probe_samples "
                                         "WHERE session_id = ? AND channel_key_hash = ? "
                                         "ORDER BY sample_bucket_utc DESC LIMIT 1",
                                         {sample.sessionId, sample.channelKeyHash});
        // Compared in whole seconds, so a second reading from the same second counts as not newer.
        // Refusing older readings also means a sample can never land in a minute before the newest
        // one, which is why comparing with the newest bucket alone is enough below.
        if (!newest.empty()
            && instantToSeconds(sample.measuredAtUtc) <= instantToSeconds(newest.front().instant("measured_at_utc"))) {
            return false;
        }
        const bool replacesNewest =
            !newest.empty() && newest.front().instant("sample_bucket_utc") == sample.sampleBucketUtc;
        tx.upsert(sample);
        if (replacesNewest) {
            return true; // the channel holds as many minutes as before
        }
        // Rows are distinct minutes: while the oldest lies within the newest
        // `keep` minutes, there cannot be more than `keep` rows.
        const SqlRows oldest = tx.select("SELECT sample_bucket_utc FROM active_cook_probe_samples "
                                         "WHERE session_id = ? AND channel_key_hash = ? "
                                         "ORDER BY sample_bucket_utc ASC LIMIT 1",
                                         {sample.sessionId, sample.channelKeyHash});
        // The upsert above guarantees at least one row. With keep = 3 and a new sample at 12:05
        // the limit is 12:02: an oldest row at 12:03 leaves room for three minutes at most, so the
        // delete is skipped.
        if (oldest.front().instant("sample_bucket_utc") > sample.sampleBucketUtc.addSecs(-keep * 60)) {
            return true;
        }
        // The offset skips the newest `keep` rows and lands on the first surplus one, which goes
        // together with everything older. With keep = 3 and rows at 12:00, 12:02, 12:04 and 12:05
        // it finds 12:00. When gaps leave only three rows, the subquery yields NULL, the
        // comparison is not true and nothing is deleted.
        tx.execute("DELETE FROM active_cook_probe_samples WHERE session_id = ?1 AND channel_key_hash = ?2 "
                   "AND sample_bucket_utc <= (SELECT sample_bucket_utc FROM active_cook_probe_samples "
                   "WHERE session_id = ?1 AND channel_key_hash = ?2 "
                   "ORDER BY sample_bucket_utc DESC LIMIT 1 OFFSET ?3)",
                   {sample.sessionId, sample.channelKeyHash, keep}, TableId::ActiveCookProbeSamples, WriteKind::Delete);
        return true;
    });
    co_return co_await std::move(write);
}

QCoro::Task<> SqliteTemperatureProbeHistoryRepository::setActivePersistence(bool enabled, QString sessionId)
{
    const QString session = trimEcmaScriptWhitespace(sessionId);
    if (session.isEmpty()) {
        throw TemperatureProbeHistoryUnavailableException(QStringLiteral("An active cook session is required."));
    }
    const QDateTime now = _clock->nowUtc().toUTC();
    auto write = _database->transaction([enabled, session, now](SqlExecutor &tx) {
        const auto active = activeSession(tx);
        if (!active || active->sessionId != session) {
            throw TemperatureProbeHistoryUnavailableException(QStringLiteral("The active cook session changed."));
        }
        // Repeating the current setting must not touch the row: a second switch-on would move the
        // start time forward, and record would then refuse readings measured before it.
        if (active->persistProbeHistory == enabled) {
            return;
        }
        tx.update(ActiveCookSessionsCompanion{.persistProbeHistory = enabled,
                                              .probeHistoryEnabledAtUtc =
                                                  enabled ? std::optional(now) : std::optional<QDateTime>()},
                  "WHERE session_id = ?", {session});
        // Deleting in the same transaction as the flag change means a later switch-on starts with
        // an empty curve.
        if (!enabled) {
            tx.deleteWhere<ActiveCookProbeSamplesTable>("WHERE session_id = ?", {session});
        }
    });
    co_await std::move(write);
}

QCoro::Task<std::vector<TemperatureProbeHistorySeries>> SqliteTemperatureProbeHistoryRepository::loadActive(
    QString sessionId)
{
    const QString session = trimEcmaScriptWhitespace(sessionId);
    if (session.isEmpty()) {
        co_return {};
    }
    auto read = _database->read([session](SqlExecutor &executor) {
        const auto active = activeSession(executor);
        if (!active || active->sessionId != session || !active->persistProbeHistory) {
            return std::vector<TemperatureProbeHistorySeries>();
        }
        return buildSeries(
            storedPoints(executor.selectRows<ActiveCookProbeSamplesTable>("WHERE session_id = ?", {session})));
    });
    co_return co_await std::move(read);
}

QCoro::Task<std::vector<TemperatureProbeHistorySeries>> SqliteTemperatureProbeHistoryRepository::loadArchived(
    QString logId)
{
    const QString log = trimEcmaScriptWhitespace(logId);
    if (log.isEmpty()) {
        co_return {};
    }
    // No session check applies here: a log id without samples simply gives an empty list.
    auto read = _database->read([log](SqlExecutor &executor) {
        return buildSeries(storedPoints(executor.selectRows<CookLogProbeSamplesTable>("WHERE log_id = ?", {log})));
    });
    co_return co_await std::move(read);
}
