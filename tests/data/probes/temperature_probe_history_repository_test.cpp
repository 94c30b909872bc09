/*
 * Tests the SQLite probe history store on a real database, from a reading offered to record()
 * through the stored row to the series that loadActive() or loadArchived() returns. Storing
 * depends on an order of calls: there must be an active session, and keeping must be switched on
 * for it, before record() accepts anything. The manual clock shared with the store decides when
 * keeping began, while record() is told the current time by its caller. Some tests write rows
 * straight to the database to reach states that the store's own methods would not leave behind.
 * The last two cover registration and the disabled store.
 */
#include "core/clock.h"
#include "core/registry.h"
#include "data/local/active_cook_tables.h"
#include "data/local/cook_log_tables.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_temperature_probe_history_repository.h"
#include "data/services/temperature_probes/composite_temperature_probe_provider.h"
#include "data/services/temperature_probes/temperature_probe_registration.h"
#include "data/timing/store_fixture.h"
#include "domain/probes/probe_fixtures.h"
#include "support/task_helpers.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

using namespace probe_fixtures;

namespace {

using Series = std::vector<TemperatureProbeHistorySeries>;
using Point = TemperatureProbeHistoryPoint;

// The device name alone sets these channels apart: two probes with different names get different
// keys and therefore separate series, while time and temperature have no part in the key.
ChannelInput probe(const char *device, QDateTime measuredAt, double celsius = 50.0)
{
    ChannelInput input;
    input.deviceId = s(device);
    input.measuredAt = std::move(measuredAt);
    input.celsius = celsius;
    return input;
}

class ProbeHistoryStoreTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        store = std::make_shared<SqliteTemperatureProbeHistoryRepository>(database, clock);
    }

    // The row always has id 1 and is inserted with replace, so starting a second session removes
    // the first instead of adding to it. Keeping stays off until setActivePersistence() is called.
    void startSession(const char *sessionId)
    {
        runTask(database->insert(
            ActiveCookSessionsCompanion{
                .singletonId = 1, // a rowid alias: its column default never applies
                .sessionId = s(sessionId),
                .recipeId = s("recipe-1"),
                .titleJson = s("{\"hu\":\"Tarja\"}"),
                .titleFallbackLanguageCode = s("hu"),
                .subtitleJson = s("{\"hu\":\"\"}"),
                .subtitleFallbackLanguageCode = s("hu"),
                .stepsJson = s("[]"),
                .startedAtUtc = at(11, 0),
                .updatedAtUtc = at(11, 0),
            },
            InsertMode::OrReplace));
    }

    // Starts session-1 and switches keeping on at 12:00.
    void startKeeping()
    {
        startSession("session-1");
        // Set before switching on, because the store takes the start of keeping from the clock and
        // refuses readings measured earlier.
        clock->set(at(12, 0));
        runTask(store->setActivePersistence(true, s("session-1")));
    }

    // The session passed here is the one the caller claims to record for; the reading carries its
    // own session in input. Tests can make the two differ from the active session.
    bool record(const ChannelInput &input, const QDateTime &now, const char *sessionId = "session-1")
    {
        return runTask(store->record(channel(input), now, s(sessionId)));
    }

    // Live readings are recorded one second after their measurement.
    bool recordLive(const ChannelInput &input) { return record(input, input.measuredAt.addSecs(1)); }

    // The query must name its result column n and return at least one row, as front() is taken
    // unchecked. COUNT(*) without grouping meets this even on an empty table.
    qint64 count(SqlText sql)
    {
        return runTask(database->customSelect(sql)).front().integer("n");
    }

    // Dereferences the result directly, so call it only while a session row exists.
    ActiveCookSessionRow session() { return *runTask(database->selectFirst<ActiveCookSessionsTable>()); }

    // Shared with the store, so setting it in a test also moves the time the store sees.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(12, 0));
    std::shared_ptr<SqliteTemperatureProbeHistoryRepository> store;
};

TEST_F(ProbeHistoryStoreTest, KeepsOneRowPerChannelAndMinuteHoldingTheLaterReading)
{
    startKeeping();

    // The first two readings fall in the minute 12:00, so the second replaces the first. The next
    // two are refused: 12:00:30 is older than 12:00:50, and a second 12:00:50 isn't newer, even
    // though its temperature differs.
    EXPECT_TRUE(recordLive(probe("serial-1", at(12, 0, 10), 41.0)));
    EXPECT_TRUE(recordLive(probe("serial-1", at(12, 0, 50), 42.25)));
    EXPECT_FALSE(record(probe("serial-1", at(12, 0, 30), 43.0), at(12, 0, 51))) << "older than the newest sample";
    EXPECT_FALSE(recordLive(probe("serial-1", at(12, 0, 50), 44.0))) << "not newer";

    const Series series = runTask(store->loadActive(s("session-1")));
    ASSERT_EQ(series.size(), 1u);
    // Written out in full because stored rows are matched to channels by this hash; a change in
    // how it is computed would cut existing rows off from their channels.
    EXPECT_EQ(series[0].channelKeyHash(), s("41f0733d16e284aeb1fb6cab784293f06f554c3ddb1373773c15072b590352af"));
    EXPECT_EQ(series[0].providerId(), s("combustion-ble"));
    EXPECT_EQ(series[0].kind(), TemperatureProbeReadingKind::FoodCore);
    EXPECT_EQ(series[0].points(), (std::vector<Point>{{42.25, at(12, 0, 50)}}));
    // The bucket is the measurement time with its seconds dropped, in Unix seconds, while the
    // point itself keeps the exact 12:00:50.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM active_cook_probe_samples WHERE sample_bucket_utc = 1749902400"), 1)
        << "bucketed at 12:00:00 UTC";
}

TEST_F(ProbeHistoryStoreTest, RecordsOnlyQualifyingReadings)
{
    startKeeping();
    ChannelInput degraded = probe("degraded", at(12, 1));
    degraded.connection = TemperatureProbeConnectionState::Degraded;
    ChannelInput otherSession = probe("other-session", at(12, 1));
    otherSession.sessionId = s("session-2");
    ChannelInput longProvider = probe("long-provider", at(12, 1));
    longProvider.providerId = QString(65, QLatin1Char('p'));
    ChannelInput manual = manualSpec(63.5, at(12, 1));
    // Each case uses a channel of its own. On a shared one, a reading could be refused merely for
    // not being newer than that of an earlier case, and the case would prove nothing.
    manual.deviceId = s("manual");

    struct Case
    {
        const char *label;
        ChannelInput input;
        QDateTime now;
        const char *sessionId;
        bool stored;
    };
    // The permitted age depends on the transport: 100 seconds is accepted for a manual reading and
    // refused for Bluetooth. The start of keeping is inclusive, so 12:00:00 is stored and 11:59:59
    // is not. Session identifiers are trimmed before comparison, which lets " session-1 " match
    // and leaves " " blank.
    const Case cases[] = {
        {"manual 100 s old", manual, at(12, 2, 40), "session-1", true},
        {"Bluetooth 100 s old", probe("old", at(12, 1)), at(12, 2, 40), "session-1", false},
        {"Bluetooth 10 s old over a degraded link", degraded, at(12, 1, 10), "session-1", false},
        {"reading of another session", otherSession, at(12, 1, 1), "session-2", false},
        {"blank session", probe("blank", at(12, 1)), at(12, 1, 1), " ", false},
        {"provider of 65 characters", longProvider, at(12, 1, 1), "session-1", false},
        {"measured before keeping began", probe("early", at(11, 59, 59)), at(12, 0), "session-1", false},
        {"measured as keeping began", probe("on-time", at(12, 0)), at(12, 0, 1), "session-1", true},
        {"padded session identifier", probe("padded", at(12, 1)), at(12, 1, 1), " session-1 ", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(record(c.input, c.now, c.sessionId), c.stored) << c.label;
    }
    // The three rows are the manual, on-time and padded cases; the refused ones must not leave a
    // row behind.
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM active_cook_probe_samples"), 3);
}

TEST_F(ProbeHistoryStoreTest, RecordsNothingWithoutAKeepingActiveSession)
{
    EXPECT_FALSE(recordLive(probe("serial-1", at(12, 1)))) << "no active session";
    startSession("session-1");
    EXPECT_FALSE(recordLive(probe("serial-1", at(12, 2)))) << "keeping is off";
    runTask(store->setActivePersistence(true, s("session-1")));
    // recordLive() still records for session-1, which has just been replaced, so the earlier
    // switch no longer helps it.
    startSession("session-2"); // another cook replaced it
    EXPECT_FALSE(recordLive(probe("serial-1", at(12, 3))));
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM active_cook_probe_samples"), 0);
}

TEST_F(ProbeHistoryStoreTest, KeepsTheNewest1440MinutesOfEachChannel)
{
    startKeeping();
    // Any measurement time will do here, as the key doesn't depend on it.
    const auto key = [](const char *device) { return channel(probe(device, at(12, 0))).key(); };
    std::vector<ActiveCookProbeSampleRow> rows;
    // Fills two channels with a full day of 1440 minutes each. The 2880 rows go in with one insert
    // instead of as many record() calls, each with its own checks.
    for (int minute = 0; minute < 1440; ++minute) {
        const QDateTime time = at(12, 0).addSecs(minute * 60);
        for (const char *device : {"serial-1", "serial-2"}) {
            // Temperatures are in thousandths of a degree, from 20000 to 21439. The three times
            // are bucket, measured and received; one value serves for them because it lies on a
            // whole minute.
            rows.push_back({s("session-1"), temperatureProbeChannelKeyHash(key(device)), s("combustion-ble"),
                            s("bluetooth"), s("foodCore"), 20000 + minute, time, time, time});
        }
    }
    runTask(database->insertAll(rows));

    // Minute 1440 is 12:00 on the next day and would be the channel's 1441st row, so its oldest,
    // 12:00 on the first day, is dropped and 12:01 becomes the front.
    EXPECT_TRUE(recordLive(probe("serial-1", at(12, 0).addSecs(1440 * 60), 45.0)));

    const Series series = runTask(store->loadActive(s("session-1")));
    ASSERT_EQ(series.size(), 2u);
    // Series come back in hash order, so serial-1 has to be found by its hash. Both branches name
    // elements of series, so the reference binds to the element itself and the address comparison
    // below works.
    const auto &extended = series[0].channelKeyHash() == temperatureProbeChannelKeyHash(key("serial-1")) ? series[0]
                                                                                                         : series[1];
    const auto &untouched = &extended == &series[0] ? series[1] : series[0];
    ASSERT_EQ(extended.points().size(), 1440u);
    EXPECT_EQ(extended.points().front().measuredAtUtc, at(12, 1));
    EXPECT_EQ(extended.points().back(), (Point{45.0, at(12, 0).addSecs(1440 * 60)}));
    // Pruning is limited to the channel just recorded: serial-2 still has its first minute.
    EXPECT_EQ(untouched.points().size(), 1440u);
    EXPECT_EQ(untouched.points().front().measuredAtUtc, at(12, 0));
}

TEST_F(ProbeHistoryStoreTest, PrunesByPositionNotByAge)
{
    startKeeping();
    // A second store on the same database with a limit of three rows per channel. It does the
    // recording and pruning; the fixture's store only reads the result.
    const auto keepThree = std::make_shared<SqliteTemperatureProbeHistoryRepository>(database, clock, 3);
    // Returns the stored measurement times of one device, oldest first, or an empty list if it has
    // no series.
    const auto minutes = [this](const char *device) {
        std::vector<QDateTime> times;
        for (const auto &point : runTask(store->loadActive(s("session-1")))) {
            if (point.channelKeyHash() == temperatureProbeChannelKeyHash(channel(probe(device, at(12, 0))).key())) {
                for (const auto &p : point.points()) {
                    times.push_back(p.measuredAtUtc);
                }
            }
        }
        return times;
    };
    const auto recordWith = [&](const char *device, QDateTime time) {
        const ChannelInput input = probe(device, std::move(time));
        return runTask(keepThree->record(channel(input), input.measuredAt.addSecs(1), s("session-1")));
    };

    // An old minute before a long gap is still among the newest three.
    ASSERT_TRUE(recordWith("gap", at(12, 0)));
    // A limit of three minutes by age would already drop 12:00 here. Counted by position there are
    // just two rows, so it stays until a fourth arrives at 13:02.
    ASSERT_TRUE(recordWith("gap", at(13, 0)));
    ASSERT_TRUE(recordWith("gap", at(13, 1)));
    EXPECT_EQ(minutes("gap"), (std::vector{at(12, 0), at(13, 0), at(13, 1)}));
    ASSERT_TRUE(recordWith("gap", at(13, 2)));
    EXPECT_EQ(minutes("gap"), (std::vector{at(13, 0), at(13, 1), at(13, 2)}));

    // Without gaps the oldest minute goes as each new one comes.
    for (int minute = 0; minute < 5; ++minute) {
        // These times lie before the last "gap" reading at 13:02 and are still accepted, because a
        // reading is compared with the newest of its own channel only.
        ASSERT_TRUE(recordWith("steady", at(12, minute)));
        // Three rows exist from minute 2 onwards; after minute 4, for example, 12:02, 12:03 and
        // 12:04 remain.
        if (minute >= 2) {
            EXPECT_EQ(minutes("steady"), (std::vector{at(12, minute - 2), at(12, minute - 1), at(12, minute)}));
        }
    }
}

TEST_F(ProbeHistoryStoreTest, ReadsTheSameSeriesBackAfterARestartOrderedByHash)
{
    startKeeping();
    // serial-2 starts first, but serial-1's hash sorts first.
    ASSERT_LT(temperatureProbeChannelKeyHash(channel(probe("serial-1", at(12, 0))).key()),
              temperatureProbeChannelKeyHash(channel(probe("serial-2", at(12, 0))).key()));
    // The two probes are written alternately and serial-2 first, so neither insertion order nor
    // starting time would give the order by hash that is expected below.
    for (int minute = 0; minute < 5; ++minute) {
        ASSERT_TRUE(recordLive(probe("serial-2", at(12, minute, 20), 30.0 + minute)));
        ASSERT_TRUE(recordLive(probe("serial-1", at(12, minute + 2, 40), 40.125 + minute)));
    }
    ASSERT_TRUE(record(manualSpec(61.04, at(12, 9)), at(12, 10)));
    const Series before = runTask(store->loadActive(s("session-1")));

    // The database is closed before the file is opened again, and the store is rebuilt because the
    // old one still refers to the closed database. What is loaded afterwards can only come from
    // disk.
    runTask(database->close());
    database = std::make_shared<PyrelloDatabase>(databasePath());
    store = std::make_shared<SqliteTemperatureProbeHistoryRepository>(database, clock);
    const Series after = runTask(store->loadActive(s(" session-1 ")));

    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end(), [](const auto &a, const auto &b) {
        return a.channelKeyHash() < b.channelKeyHash();
    }));
    EXPECT_EQ(after[0].channelKeyHash(), temperatureProbeChannelKeyHash(channel(probe("serial-1", at(12, 0))).key()));
    EXPECT_EQ(after[0].points().front(), (Point{40.125, at(12, 2, 40)}));
    // Looked up by provider, since its position depends on how its hash compares with the other
    // two.
    const auto manual = std::find_if(after.begin(), after.end(), [](const auto &series) {
        return series.providerId() == s("pyrello-manual");
    });
    ASSERT_NE(manual, after.end());
    EXPECT_EQ(manual->channelKeyHash(), s("80c700eda191a70f9420f48fe763a53a297b24e62a72848d83f569dcef6eacb8"));
    // Exact comparison works because 61.04 is stored as 61040 thousandths, and 61040 / 1000 gives
    // the same double as the literal.
    EXPECT_EQ(manual->points().front().celsius, 61.04);
}

TEST_F(ProbeHistoryStoreTest, SwitchesKeepingOnlyForTheActiveSession)
{
    // Tries to switch keeping on, expects a refusal and returns its message.
    const auto failure = [this](const char *sessionId) {
        return expectThrows<TemperatureProbeHistoryUnavailableException>(
                   store->setActivePersistence(true, s(sessionId)))
            .message();
    };
    // Having no active session gives the same message as naming the wrong one; a blank identifier
    // has its own.
    EXPECT_EQ(failure("session-1"), s("The active cook session changed.")) << "no active session";
    startSession("session-1");
    EXPECT_EQ(failure(" "), s("An active cook session is required."));
    EXPECT_EQ(failure("session-2"), s("The active cook session changed."));
    EXPECT_FALSE(session().persistProbeHistory);

    clock->set(at(12, 0));
    runTask(store->setActivePersistence(true, s("session-1")));
    // Switching on again at 12:30 must not move the start, or readings measured between 12:00 and
    // 12:30 but recorded later would be refused.
    clock->set(at(12, 30));
    runTask(store->setActivePersistence(true, s("session-1")));
    EXPECT_EQ(session().probeHistoryEnabledAtUtc, at(12, 0)) << "switching on twice keeps the first time";

    ASSERT_TRUE(recordLive(probe("serial-1", at(12, 1))));
    // Switching off deletes the samples as well as clearing the flag and the start time, so
    // nothing is left to reappear when keeping is switched on again.
    runTask(store->setActivePersistence(false, s("session-1")));
    EXPECT_FALSE(session().persistProbeHistory);
    EXPECT_FALSE(session().probeHistoryEnabledAtUtc.has_value());
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM active_cook_probe_samples"), 0);

    // The new start is 12:40 and not the earlier 12:00, which is why a reading from 12:39 is
    // refused.
    clock->set(at(12, 40));
    runTask(store->setActivePersistence(true, s("session-1")));
    EXPECT_TRUE(runTask(store->loadActive(s("session-1"))).empty()) << "no old samples come back";
    EXPECT_FALSE(recordLive(probe("serial-1", at(12, 39)))) << "before the new start";
}

TEST_F(ProbeHistoryStoreTest, LoadsNothingForASessionThatDoesNotKeepItsCurve)
{
    startKeeping();
    ASSERT_TRUE(recordLive(probe("serial-1", at(12, 1))));
    // Changes the session row directly, because setActivePersistence(false) would delete the
    // samples too. This leaves a stored row under a session that doesn't keep its curve, and
    // loading has to check the session, not just look for rows.
    runTask(database->update(ActiveCookSessionsCompanion{.persistProbeHistory = false,
                                                         .probeHistoryEnabledAtUtc = std::optional<QDateTime>()},
                             "WHERE singleton_id = 1"));

    EXPECT_TRUE(runTask(store->loadActive(s("session-1"))).empty()) << "rows left behind stay hidden";
    // Blank and foreign identifiers give an empty result when loading, whereas switching keeping
    // on with them throws.
    EXPECT_TRUE(runTask(store->loadActive(s(" "))).empty());
    EXPECT_TRUE(runTask(store->loadActive(s("session-2"))).empty());
}

TEST_F(ProbeHistoryStoreTest, LoadsTheArchivedCurvesOfACook)
{
    runTask(database->insert(CookLogEntriesCompanion{
        .logId = s("log-1"),
        .recipeId = s("recipe-1"),
        .titleJson = s("{\"hu\":\"Tarja\"}"),
        .titleFallbackLanguageCode = s("hu"),
        .subtitleJson = s("{\"hu\":\"\"}"),
        .subtitleFallbackLanguageCode = s("hu"),
        .stepsJson = s("[]"),
        .completedStepIndex = 0,
        .startedAtUtc = at(11, 0),
        .completedAtUtc = at(13, 0),
    }));
    const QString hash = temperatureProbeChannelKeyHash(s("combustion-ble::serial-1::virtual-ambient"));
    // The later minute is inserted first, so the ascending points below come from the load and not
    // from insertion order. 180500 is read back as 180.5 and 179250 as 179.25 degrees.
    runTask(database->insertAll(std::vector<CookLogProbeSampleRow>{
        {s("log-1"), hash, s("combustion-ble"), s("bluetooth"), s("ambient"), 180500, at(12, 1), at(12, 1, 30),
         at(12, 1, 30)},
        {s("log-1"), hash, s("combustion-ble"), s("bluetooth"), s("ambient"), 179250, at(12, 0), at(12, 0, 30),
         at(12, 0, 30)},
    }));

    // The log identifier is trimmed too, and an unknown one gives an empty result.
    const Series series = runTask(store->loadArchived(s(" log-1 ")));

    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series[0].kind(), TemperatureProbeReadingKind::Ambient);
    EXPECT_EQ(series[0].points(), (std::vector<Point>{{179.25, at(12, 0, 30)}, {180.5, at(12, 1, 30)}}));
    EXPECT_TRUE(runTask(store->loadArchived(s("log-2"))).empty());
    EXPECT_TRUE(runTask(store->loadArchived(s(""))).empty());
}

TEST_F(ProbeHistoryStoreTest, FailsTheWholeLoadOnUnsafeStoredRows)
{
    startKeeping();
    // The hashed text is arbitrary, as only the form of the hash is checked; cutting it to 63
    // characters makes it one too short.
    const QString good = temperatureProbeChannelKeyHash(s("a"));
    struct Case
    {
        const char *label;
        QString hash;
        const char *provider;
        const char *newestTransport;
        const char *newestKind;
        const char *message; // null: loads
    };
    // Stored names are matched with case, so "FoodCore" is unknown while "foodCore" loads.
    const Case cases[] = {
        {"unknown transport", good, "p", "carrier-pigeon", "foodCore",
         "A persisted probe series has an unknown transport."},
        {"unknown kind", good, "p", "manual", "FoodCore", "A persisted probe series has an unknown kind."},
        {"short hash", good.left(63), "p", "manual", "foodCore", "A persisted probe series requires safe metadata."},
        {"blank provider", good, "  ", "manual", "foodCore", "A persisted probe series requires safe metadata."},
        {"only an older row unknown", good, "p", "manual", "foodCore", nullptr},
    };
    for (const Case &c : cases) {
        // Clears the table for each case; a bad row from the case before would make the next load
        // fail as well.
        runTask(database->customStatement("DELETE FROM active_cook_probe_samples", {},
                                          TableId::ActiveCookProbeSamples, WriteKind::Delete));
        const auto insert = [&](const QDateTime &time, const char *transport, const char *kind) {
            // Plain SQL can store names such as "carrier-pigeon" that the store itself has no
            // value for.
            runTask(database->customStatement(
                "INSERT INTO active_cook_probe_samples (session_id, channel_key_hash, provider_id, transport, kind, "
                "temperature_milli_celsius, sample_bucket_utc, measured_at_utc, received_at_utc) "
                "VALUES ('session-1', ?, ?, ?, ?, 50000, ?, ?, ?)",
                {c.hash, s(c.provider), s(transport), s(kind), time, time, time}, TableId::ActiveCookProbeSamples,
                WriteKind::Insert));
        };
        // Each case has this older row with an unknown transport and kind. The last case loads in
        // spite of it, so a series takes both from its newest row, and an unknown name there fails
        // the load.
        insert(at(12, 1), "teleport", "soup");
        insert(at(12, 2), c.newestTransport, c.newestKind);

        if (c.message) {
            // Caught by the common base class, so the message is checked but not the exact
            // exception type.
            try {
                runTask(store->loadActive(s("session-1")));
                ADD_FAILURE() << c.label << ": loaded";
            } catch (const PyrelloError &error) {
                EXPECT_EQ(error.message(), s(c.message)) << c.label;
            }
        } else {
            EXPECT_EQ(runTask(store->loadActive(s("session-1"))).size(), 1u) << c.label;
        }
    }
}

TEST_F(ProbeHistoryStoreTest, ConcurrentRecordsNeverOverwriteALaterSample)
{
    startKeeping();
    // Both calls are started before either is awaited, and both readings belong to the minute
    // 12:01. If the comparison with the newest sample and the write could be separated by the
    // other call, the reading from 12:01:10 might overwrite the one from 12:01:50.
    auto later = store->record(channel(probe("serial-1", at(12, 1, 50), 42.0)), at(12, 1, 51), s("session-1"));
    auto earlier = store->record(channel(probe("serial-1", at(12, 1, 10), 41.0)), at(12, 1, 51), s("session-1"));

    EXPECT_TRUE(runTask(std::move(later)));
    EXPECT_FALSE(runTask(std::move(earlier)));
    EXPECT_EQ(runTask(store->loadActive(s("session-1")))[0].points(), (std::vector<Point>{{42.0, at(12, 1, 50)}}));
}

TEST_F(ProbeHistoryStoreTest, RegistersTheStoreAndTheProviderDisposedWithTheRegistry)
{
    Registry registry;
    // The registry gets the database and the clock of the fixture, which the history store is
    // built from.
    registry.value<PyrelloDatabase>(database);
    registry.value<Clock>(clock);
    registerTemperatureProbeHistory(registry);
    registerTemperatureProbeProvider(registry);

    EXPECT_TRUE(std::dynamic_pointer_cast<SqliteTemperatureProbeHistoryRepository>(
        registry.get<TemperatureProbeHistoryRepository>()));
    const auto provider = registry.get<TemperatureProbeProvider>();
    // The interface and the concrete type must lead to one object; two composites would each hold
    // their own channels and need disposing separately.
    EXPECT_EQ(provider, std::static_pointer_cast<TemperatureProbeProvider>(
                            registry.get<CompositeTemperatureProbeProvider>()));
    // Initialized first on purpose: a repeated initialize on a live composite does nothing, so the
    // exception below can only come from the disposal. The local pointer keeps the provider alive
    // after the registry lets go of it.
    runTask(provider->initialize());
    runTask(registry.dispose());

    EXPECT_EQ(expectThrows<StateError>(provider->initialize()).message(),
              s("Temperature probe provider is disposed."));
}

TEST(DisabledProbeHistoryTest, RecordsAndLoadsNothingAndRefusesToSwitch)
{
    const auto disabled = DisabledTemperatureProbeHistoryRepository::instance();
    // One shared instance is enough, as this store keeps no readings.
    EXPECT_EQ(disabled, DisabledTemperatureProbeHistoryRepository::instance());
    // Recording and loading answer quietly with false or an empty result, so callers need no
    // special case for disabled history. Only the request to switch keeping on throws, since it
    // can't be met.
    EXPECT_FALSE(runTask(disabled->record(channel({}), at(12, 0), s("session-1"))));
    EXPECT_TRUE(runTask(disabled->loadActive(s("session-1"))).empty());
    EXPECT_TRUE(runTask(disabled->loadArchived(s("log-1"))).empty());
    EXPECT_EQ(expectThrows<TemperatureProbeHistoryUnavailableException>(
                  disabled->setActivePersistence(true, s("session-1")))
                  .message(),
              s("Probe-history persistence is unavailable."));
}

} // namespace
