// `pyrello --background-sync` as a process, with an account configuration
// against the loopback sync server and a session kept in a keyring daemon of
// this test's own (on the private session bus of dbus-run-session), so the
// headless run restores it as it would after a sign-in in the app.
#include "core/clock.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/sqlite_favorite_repository.h"
#include "data/repositories/sqlite_user_profile_repository.h"
#include "data/services/auth/keychain_credential_store.h"
#include "domain/models/auth_session.h"
#include "support/utf8.h"

#include "support/keyring_daemon.h"
#include "support/node_test_server.h"
#include "support/sync_test_server.h"
#include "support/task_helpers.h"
#include "support/temporary_home.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

constexpr int exitDone = 0;
constexpr int exitFailed = 1;
constexpr int exitRetry = 75;
const QString kIssuer = s("http://127.0.0.1:9/");

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(10'000);
    }
}

class SignedInBackgroundSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_EQ(keyring.start(), QString());

        addAliceToken();
        // The session as the sign-in leaves it in the keyring: the server's
        // token, valid for an hour, and the ID token's claims.
        const QJsonObject stored{
            {s("version"), 1},
            {s("accessToken"), s("alice-token")},
            {s("refreshToken"), QString()},
            {s("idToken"), s("id-token")},
            {s("claims"), QJsonObject{{s("iss"), kIssuer}, {s("sub"), s("alice")}}},
            {s("scopes"), QJsonArray{s("openid")}},
            {s("accessTokenExpiresAt"), double(QDateTime::currentSecsSinceEpoch() + 3600)},
        };
        runTask(KeychainCredentialStore(s("pyrello")).write(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    }

    void addAliceToken()
    {
        server.addToken(s("alice-token"), s("alice"),
                        {s("favorites:sync"), s("collections:sync"), s("events:sync"), s("profile:read"),
                         s("profile:write")});
    }

    QProcessEnvironment appEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(s("HOME"), home.filePath(QString()));
        environment.insert(s("XDG_CONFIG_HOME"), home.filePath(s(".config")));
        environment.insert(s("XDG_DATA_HOME"), home.filePath(s(".local/share")));
        environment.insert(s("PYRELLO_OIDC_ISSUER"), kIssuer);
        environment.insert(s("PYRELLO_OIDC_CLIENT_ID"), s("pyrello"));
        environment.insert(s("PYRELLO_API_BASE_URL"), server.baseUrl().toString());
        return environment;
    }

    // Runs `pyrello --background-sync <task>` headless; the exit code, or -1
    // when it did not end in time. With `errorOutput` its standard error goes
    // there instead of to the test's; `requestSeconds` shortens the time the
    // run's requests have.
    int runBackgroundSync(const QString &task, QByteArray *errorOutput = nullptr,
                          std::optional<int> requestSeconds = std::nullopt)
    {
        QProcess process;
        QProcessEnvironment environment = appEnvironment();
        if (requestSeconds) {
            environment.insert(s("PYRELLO_BACKGROUND_SYNC_SECONDS"), QString::number(*requestSeconds));
        }
        environment.remove(s("DISPLAY"));
        environment.remove(s("WAYLAND_DISPLAY"));
        environment.remove(s("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(errorOutput ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        process.start(s(PYRELLO_BINARY), {s("--background-sync"), task});
        if (!process.waitForFinished(120'000)) {
            stop(process);
            return -1;
        }
        if (errorOutput) {
            *errorOutput = process.readAllStandardError();
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString databaseFile() const { return home.filePath(s("Documents/pyrello_local_state.sqlite")); }

    QStringList filesInHome() const
    {
        QStringList files;
        QDirIterator it(home.filePath(QString()), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
        return files;
    }

    // "PUT devices", "GET favorites/changes", …: the road of the API requests.
    QStringList road()
    {
        QStringList steps;
        for (const LoggedSyncRequest &request : server.requests()) {
            if (request.listener == u"main") {
                steps << request.method + QLatin1Char(' ') + request.path.section(QLatin1Char('/'), -2);
            }
        }
        return steps;
    }

    TemporaryHome home;
    KeyringDaemon keyring;
    SyncTestServer server;
};

// The first column of the first row `sql` reads from `file`, or an empty
// string when it cannot be read.
QString firstValueOf(const QString &file, const char *sql)
{
    sqlite3 *connection = nullptr;
    QString answer;
    if (sqlite3_open_v2(file.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return answer;
}

QString integrityOf(const QString &file)
{
    return firstValueOf(file, "PRAGMA integrity_check");
}

TEST_F(SignedInBackgroundSyncTest, ExitsByHowTheServerAnsweredAndAnOtherTaskTouchesNothing)
{
    struct Case
    {
        const char *task;
        const char *fault; // none: the server answers everything
        int exitCode;
        bool reachesServer;
    };
    const Case cases[] = {
        {"some.other-task", nullptr, exitDone, false},
        {"pyrello.background-sync",
         R"({"method":"*","path":"/api/v1/sync/favorites/","times":1000,"respond":{"status":503,"json":{"detail":"Down."}}})",
         exitRetry, true},
        {"pyrello.background-sync", nullptr, exitDone, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.task) + " " + (c.fault ? c.fault : ""));
        server.reset();
        if (c.fault) {
            server.addFault(c.fault);
        }

        EXPECT_EQ(runBackgroundSync(s(c.task)), c.exitCode);

        const QStringList steps = road();
        if (!c.reachesServer) {
            EXPECT_EQ(steps, QStringList{});
            EXPECT_EQ(filesInHome(), QStringList{});
            continue;
        }
        ASSERT_GE(steps.size(), 2);
        EXPECT_TRUE(steps.front().startsWith(u"PUT devices/")) << steps.join(u", ").toStdString();
        EXPECT_EQ(steps.at(1), s("GET favorites/changes"));
        if (c.exitCode == exitRetry) {
            EXPECT_EQ(steps.size(), 2); // nothing after the unavailable favorites
        } else {
            // Every area synced: collections and grill events after favorites.
            EXPECT_TRUE(steps.contains(s("GET recipe-collections/changes"))) << steps.join(u", ").toStdString();
            EXPECT_EQ(steps.back(), s("GET grill-events/changes"));
        }
        EXPECT_EQ(integrityOf(databaseFile()), s("ok"));
    }
}

// While the app runs on the file, a run leaves it alone and asks to come
// again later; once the app has ended, it syncs.
TEST_F(SignedInBackgroundSyncTest, LeavesTheFileToTheOpenAppAndSyncsOnceItHasEnded)
{
    QProcess app;
    QProcessEnvironment environment = appEnvironment();
    environment.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
    app.setProcessEnvironment(environment);
    // The notification agent the app may start outlives it until its own idle
    // time-out; it must not hold the test's output open that long.
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(s(PYRELLO_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(10'000));
    // The app makes its file once its first frame is on screen.
    const bool opened = QTest::qWaitFor([this] { return QFile::exists(databaseFile()); }, 60'000);
    if (!opened) {
        stop(app);
    }
    ASSERT_TRUE(opened) << "the app made no database file";

    const int besideTheApp = runBackgroundSync(s("pyrello.background-sync"));
    const bool appStillRuns = app.state() == QProcess::Running;
    stop(app);
    const int afterTheApp = runBackgroundSync(s("pyrello.background-sync"));

    EXPECT_EQ(besideTheApp, exitRetry);
    EXPECT_TRUE(appStillRuns);
    EXPECT_EQ(afterTheApp, exitDone);
    EXPECT_TRUE(road().contains(s("GET grill-events/changes")));
    EXPECT_EQ(integrityOf(databaseFile()), s("ok"));
}

// An app whose record locks on its database went (a look at the files from
// elsewhere in its process drops them all, as a file dialog's did): a run
// beside it still leaves the file alone, so the app's journal stays where
// the app writes it, and what the app wrote after the run is in the file
// though the app is then killed.
TEST_F(SignedInBackgroundSyncTest, AChangeTheAppWroteAfterARunBesideItOutlivesAKill)
{
    QProcess app;
    app.setProcessEnvironment(appEnvironment());
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(s(PYRELLO_DATABASE_WRITER_HOST), {databaseFile()});
    ASSERT_TRUE(app.waitForStarted(10'000));
    QByteArray printed;
    const auto tell = [&](const QByteArray &line, const QByteArray &answer) {
        printed.clear();
        app.write(line + '\n');
        return QTest::qWaitFor(
            [&] {
                printed += app.readAllStandardOutput();
                return printed.contains(answer) || app.state() != QProcess::Running;
            },
            60'000)
            && printed.contains(answer);
    };
    ASSERT_TRUE(tell("write before", "written"));
    ASSERT_TRUE(tell("look", "looked"));

    const int exitCode = runBackgroundSync(s("pyrello.background-sync"));
    ASSERT_TRUE(tell("write after", "written"));
    app.kill();
    app.waitForFinished(10'000);

    EXPECT_EQ(exitCode, exitRetry);
    EXPECT_EQ(firstValueOf(databaseFile(), "SELECT value FROM app_metadata WHERE key = 'probe'"), s("after"));
    EXPECT_EQ(integrityOf(databaseFile()), s("ok"));
}

TEST_F(SignedInBackgroundSyncTest, AProfileConflictWaitsForThePersonAndLeavesTheGrillEventsAlone)
{
    // A first run makes the file; then the account's profile is cached with
    // an edit queued, and the server has moved on meanwhile.
    ASSERT_EQ(runBackgroundSync(s("pyrello.background-sync")), exitDone);
    const QString scope = AuthSession{kIssuer, s("alice"), std::nullopt, std::nullopt}.accountScopeKey();
    {
        auto database = std::make_shared<PyrelloDatabase>(databaseFile());
        SqliteUserProfileRepository profiles(database);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        runTask(profiles.saveRemote(scope, UserProfile{std::nullopt, s("en"), MeasurementSystem::Metric, 1, now}));
        runTask(profiles.queueUpdate(scope, s("Weekend pitmaster"), 1, s("en"), MeasurementSystem::Metric,
                                     s("5c0f1d3e-8a4b-4c2d-9e6f-7a8b9c0d1e2f"), now));
        runTask(database->close());
    }
    server.reset();
    server.addFault(
        R"({"method":"PUT","path":"/api/v1/profile","times":1,"respond":{"status":409,"json":{"detail":"Stale."}}})");

    EXPECT_EQ(runBackgroundSync(s("pyrello.background-sync")), exitDone);

    const QStringList steps = road();
    EXPECT_TRUE(steps.contains(s("PUT v1/profile"))) << steps.join(u", ").toStdString();
    EXPECT_EQ(steps.back(), s("GET v1/profile")) << steps.join(u", ").toStdString();
    EXPECT_FALSE(steps.contains(s("GET grill-events/changes")));

    auto database = std::make_shared<PyrelloDatabase>(databaseFile());
    const auto state = runTask(SqliteUserProfileRepository(database).load(scope));
    runTask(database->close());
    ASSERT_TRUE(state && state->pending);
    EXPECT_TRUE(state->pending->requiresResolution);
    EXPECT_EQ(state->pending->displayName, s("Weekend pitmaster"));
    EXPECT_EQ(integrityOf(databaseFile()), s("ok"));
}

// A name given on another device comes to this one with the next run, with
// nothing queued here.
TEST_F(SignedInBackgroundSyncTest, TheRunTakesTheProfileAnotherDeviceGave)
{
    QNetworkAccessManager network;
    QNetworkRequest rename(server.baseUrl().resolved(QUrl(s("api/v1/profile"))));
    rename.setRawHeader("Authorization", "Bearer alice-token");
    rename.setHeader(QNetworkRequest::ContentTypeHeader, s("application/json"));
    const QByteArray renamed =
        R"({"displayName":"Pit boss","expectedVersion":1,"locale":"hu","measurementSystem":"metric"})";
    ASSERT_EQ(blockingHttpCall(network, rename, "PUT", renamed).status, 200);

    ASSERT_EQ(runBackgroundSync(s("pyrello.background-sync")), exitDone);

    const QString scope = AuthSession{kIssuer, s("alice"), std::nullopt, std::nullopt}.accountScopeKey();
    auto database = std::make_shared<PyrelloDatabase>(databaseFile());
    const auto state = runTask(SqliteUserProfileRepository(database).load(scope));
    runTask(database->close());
    ASSERT_TRUE(state.has_value()) << road().join(u", ").toStdString();
    EXPECT_EQ(state->cached.displayName, s("Pit boss"));
    EXPECT_EQ(state->cached.locale, s("hu"));
    EXPECT_EQ(state->cached.version, 2);
    EXPECT_FALSE(state->pending.has_value());
}

// The run switches the stores to the restored session's account before it
// syncs: what it pulls is the account's, and nothing is left signed out.
TEST_F(SignedInBackgroundSyncTest, PulledFavoritesAreStoredUnderTheSignedInAccount)
{
    server.addChanges(s("alice"), s("favorites"), 2);

    ASSERT_EQ(runBackgroundSync(s("pyrello.background-sync")), exitDone);

    const QString scope = AuthSession{kIssuer, s("alice"), std::nullopt, std::nullopt}.accountScopeKey();
    auto database = std::make_shared<PyrelloDatabase>(databaseFile());
    SqliteFavoriteRepository favorites(database, std::make_shared<SystemClock>(), std::make_shared<RandomUuidSource>());
    const QSet<QString> signedOut = runTask(favorites.getFavoriteRecipeIds());
    runTask(favorites.activateAccountScope(scope));
    const QSet<QString> account = runTask(favorites.getFavoriteRecipeIds());
    runTask(database->close());
    EXPECT_EQ(signedOut, QSet<QString>{});
    EXPECT_EQ(account, (QSet<QString>{s("elsewhere-1"), s("elsewhere-2")}));
}

// More changes waiting in one area than a run may pull: the run ends, as
// failed, instead of waiting forever.
TEST_F(SignedInBackgroundSyncTest, APullBeyondTheSafetyPageLimitEndsTheRunAsFailed)
{
    for (const char *area : {"favorites", "collections", "grillEvents"}) {
        SCOPED_TRACE(area);
        server.reset(true);
        addAliceToken();
        server.addChanges(s("alice"), QString::fromLatin1(area), 20'001);
        QByteArray errorOutput;

        EXPECT_EQ(runBackgroundSync(s("pyrello.background-sync"), &errorOutput), exitFailed);

        EXPECT_TRUE(errorOutput.contains("BackgroundSyncTaskFailed")) << errorOutput.toStdString();
        EXPECT_EQ(integrityOf(databaseFile()), s("ok"));
    }
}

// A server that keeps the profile's answer alive a byte at a time, never
// silent for long: the run's requests end with the time they have, and the
// run asks to come again later instead of waiting for the whole answer.
TEST_F(SignedInBackgroundSyncTest, AProfileAnswerDrippedPastTheRunsTimeEndsTheRunAsRetryLater)
{
    // 60 s of drip; the run's requests have 10 s.
    server.addFault(R"({"method":"GET","path":"/api/v1/profile","dripBytes":1,"dripIntervalMs":100,"padTo":600})");

    EXPECT_EQ(runBackgroundSync(s("pyrello.background-sync"), nullptr, 10), exitRetry);

    // The dripped answer was never taken, and nothing came after it.
    EXPECT_EQ(firstValueOf(databaseFile(), "SELECT COUNT(*) FROM cached_account_profiles"), s("0"));
    const QStringList steps = road();
    EXPECT_FALSE(steps.contains(s("GET grill-events/changes"))) << steps.join(u", ").toStdString();
    EXPECT_EQ(integrityOf(databaseFile()), s("ok"));
}

} // namespace
