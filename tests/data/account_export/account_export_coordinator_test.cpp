/*
 * Runs the account export coordinator end to end over a seeded database, a loopback server and
 * fake synchronisations, then inspects what reached the saver. The fixture signs alice in; a test
 * sets its hook, fault, session or dismissal before the export starts. The synchronisation fakes
 * share one journal, so its steps show what ran and in which order, and a hook can throw or swap
 * the session in the middle of the preflight. The saved ZIP is read back by python3, independently
 * of the code that wrote it. The last test needs no fixture and checks the file name's date.
 */
#include "account_export_fixture.h"
#include "support/utf8.h"

#include "data/services/account_export/account_export_coordinator.h"
#include "data/services/account_export/account_export_sync_preflight.h"
#include "data/services/account_export/device_account_export_service.h"
#include "data/services/account_export/http_account_export_server_api.h"
#include "data/services/account_export/sqlite_device_account_export_repository.h"
#include "data/services/http/network_module_sync_transport.h"
#include "data/services/profile/profile_sync_service.h"
#include "data/services/sync/favorite_sync_service.h"
#include "data/services/sync/grill_event_sync_service.h"
#include "data/services/sync/recipe_collection_sync_service.h"

#include "support/fake_auth_gateway.h"
#include "support/fake_favorite_sync_service.h"
#include "support/sync_test_server.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>

namespace {

// Each synchronisation names itself in the journal, then runs the test's hook.
using SyncHook = std::function<void(const QString &step)>;

// The fakes hold this by reference, so it has to outlive every coordinator built over them.
struct SyncJournal
{
    QStringList steps;
    SyncHook hook;

    void run(const QString &step)
    {
        // Recorded before the hook runs, so a step whose hook throws still counts as started.
        steps << step;
        // Calling an empty std::function would throw and look like a failed synchronisation.
        if (hook) {
            hook(step);
        }
    }
};

// The favorites run names itself in the journal.
std::shared_ptr<FakeFavoriteSyncService> journalFavorites(SyncJournal &journal)
{
    auto favorites = std::make_shared<FakeFavoriteSyncService>();
    // This callback gets no scope, so the step is the bare name, unlike those of the other three
    // fakes.
    favorites->onRun = [&journal] { journal.run(s("favorites")); };
    return favorites;
}

// The hook runs inside the coroutine, so what it throws is kept in the task and rethrown where the
// task is awaited, as a real failure would be.
class JournalCollections final : public RecipeCollectionSyncService
{
public:
    explicit JournalCollections(SyncJournal &journal)
        : _journal(journal)
    {
    }
    bool isConfigured() const override { return true; }
    QCoro::Task<> synchronize(QString scope) override
    {
        // The scope follows the name: tests can compare the whole step to check the account, or
        // match its beginning to pick a synchronisation.
        _journal.run(s("collections ") + scope);
        co_return;
    }
    QCoro::Task<> dispose() override { co_return; }

private:
    SyncJournal &_journal;
};

class JournalProfile final : public ProfileSyncService
{
public:
    explicit JournalProfile(SyncJournal &journal)
        : _journal(journal)
    {
    }
    bool isConfigured() const override { return true; }
    QCoro::Task<ProfileSyncResult> synchronize(QString scope) override
    {
        _journal.run(s("profile ") + scope);
        // A default result is enough here, since the tests look at the journal and at whether the
        // run threw.
        co_return ProfileSyncResult{};
    }
    QCoro::Task<> dispose() override { co_return; }

private:
    SyncJournal &_journal;
};

// Last in the preflight's order, so its step is missing when an earlier synchronisation throws.
class JournalGrillEvents final : public GrillEventSyncService
{
public:
    explicit JournalGrillEvents(SyncJournal &journal)
        : _journal(journal)
    {
    }
    bool isConfigured() const override { return true; }
    QCoro::Task<GrillEventSyncResult> synchronize(QString scope) override
    {
        _journal.run(s("grill events ") + scope);
        co_return GrillEventSyncResult{};
    }
    QCoro::Task<> dispose() override { co_return; }

private:
    SyncJournal &_journal;
};

// Keeps what it was asked to save; dismisses when told to.
class RecordingSaver final : public AccountExportFileSaver
{
public:
    // Runs the writer at once into memory, and does so before looking at the dismissal, so that a
    // test can still read the archive of a dismissed export.
    QCoro::Task<AccountExportSaveResult> save(AccountExportArchiveWriter write, QString suggestedName) override
    {
        saves << suggestedName;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        write(out);
        savedBytes = out.data();
        if (dismiss) {
            co_return AccountExportSaveResult{AccountExportSaveStatus::Dismissed, QString()};
        }
        // The path is made up from the suggested name; nothing is written there.
        co_return AccountExportSaveResult{AccountExportSaveStatus::Saved, s("/chosen/") + suggestedName};
    }

    // One name for each call, so an empty list shows that the export never got as far as saving.
    QStringList saves;
    QByteArray savedBytes;
    bool dismiss = false;
};

// The entry names and the manifest of a ZIP, as python3's zipfile reads them.
struct ZipContents
{
    QStringList names;
    QJsonObject manifest;
};

// Writes the bytes to a temporary file, lets python3 print the names and the manifest as one JSON
// object, and parses that. Failed expectations here don't stop the function: output that isn't
// JSON ends as empty contents, and the caller's own checks then run on those.
ZipContents readWithPython(const QByteArray &zip)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(s("export.zip")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(zip);
    // Closing flushes the buffered bytes, which the other process would otherwise miss.
    file.close();
    QProcess python;
    // The arguments go to the process as a list, without a shell, so neither the script nor the
    // path needs quoting. With -c, the path becomes sys.argv[1].
    python.start(s("python3"),
                 {s("-c"), s("import json, sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "print(json.dumps({'names': z.namelist(), 'manifest': json.loads(z.read('manifest.json'))}))"),
                  file.fileName()});
    // Also false when python3 could not be started.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    ZipContents contents;
    for (const QJsonValue &name : result.value("names").toArray()) {
        contents.names << name.toString();
    }
    contents.manifest = result.value("manifest").toObject();
    return contents;
}

// Keeps the manifest's order, which the tests compare. A manifest without issues gives an empty
// list.
QStringList issuesOf(const ZipContents &zip)
{
    QStringList issues;
    for (const QJsonValue &issue : zip.manifest.value("issues").toArray()) {
        issues << issue.toString();
    }
    return issues;
}

// The whole export over a real database file with a photo, the loopback API
// for the server part, journalled synchronisations and a recording saver.
class AccountExportCoordinatorTest : public AccountExportFixture
{
protected:
    void SetUp() override
    {
        AccountExportFixture::SetUp();
        seedEveryTable();
        addPhoto(s("photo-1"), 5, QByteArray("JPEGa"));
        // The token registered here must be the one the gateway hands out below, and it carries
        // the export scope.
        server.addToken(s("alice-token"), s("alice"), {s("account:export")});
        gateway->setSession(alice);
        gateway->setAccessToken(s("alice-token"));
    }

    // Each call wires new services over the same gateway, journal, server and saver, so what a
    // test set on those before or after the call takes effect when the export runs.
    DefaultAccountExportCoordinator coordinator()
    {
        auto preflight = std::make_shared<AccountExportSyncPreflight>(
            gateway, journalFavorites(journal), std::make_shared<JournalCollections>(journal),
            std::make_shared<JournalProfile>(journal), std::make_shared<JournalGrillEvents>(journal));
        auto device = std::make_shared<DeviceAccountExportService>(
            std::make_shared<SqliteDeviceAccountExportRepository>(database, clock), photoOpener());
        // The local name hides the test server, hence this->server. The API takes the gateway by
        // reference, so the fixture's pointer has to keep it alive.
        auto server = std::make_shared<HttpAccountExportServerApi>(
            this->server.baseUrl(), *gateway,
            std::make_shared<NetworkModuleSyncTransport>(QStringLiteral(PYRELLO_NETWORK_MODULE)));
        return DefaultAccountExportCoordinator(AccountExportCoordinatorDependencies{
            gateway, preflight, device, server, std::make_shared<const AccountExportArchiveBuilder>(), saver});
    }

    AccountExportResult create(bool complete)
    {
        // Kept in a local so that the coordinator outlives the task run on it.
        DefaultAccountExportCoordinator exporter = coordinator();
        return runTask(exporter.create(alice, complete, s("hu")));
    }

    const AuthSession alice = sessionOf(s("alice"));
    SyncTestServer server;
    std::shared_ptr<FakeAuthGateway> gateway = std::make_shared<FakeAuthGateway>();
    SyncJournal journal;
    std::shared_ptr<RecordingSaver> saver = std::make_shared<RecordingSaver>();
};

TEST_F(AccountExportCoordinatorTest, ACompleteExportSynchronisesDownloadsAndSavesACompleteArchive)
{
    const AccountExportResult result = create(true);

    EXPECT_EQ(result.saveStatus, AccountExportSaveStatus::Saved);
    EXPECT_EQ(result.completeness, s("complete"));
    const QString scope = alice.accountScopeKey();
    // The order is part of what is checked, and each scoped step must carry alice's key.
    EXPECT_EQ(journal.steps, (QStringList{s("favorites"), s("collections ") + scope, s("profile ") + scope,
                                          s("grill events ") + scope}));
    // The clock stands at 2027-01-15T09:00Z.
    EXPECT_EQ(saver->saves, QStringList{s("pyrello-account-export-2027-01-15.zip")});
    const ZipContents zip = readWithPython(saver->savedBytes);
    EXPECT_TRUE(zip.names.contains(s("server/server-canonical.json"))) << zip.names.join(u' ').toStdString();
    EXPECT_EQ(zip.manifest.value("completeness").toString(), s("complete"));
    EXPECT_TRUE(issuesOf(zip).isEmpty());
}

TEST_F(AccountExportCoordinatorTest, AFailedSynchronisationMarksTheArchiveAndTheExportGoesOn)
{
    journal.hook = [](const QString &step) {
        if (step.startsWith(u"profile")) {
            // Favorites and collections have passed by now, so the journal ends at three steps and
            // grill events never start.
            throw StateError(s("network down"));
        }
    };

    const AccountExportResult result = create(true);

    EXPECT_EQ(result.saveStatus, AccountExportSaveStatus::Saved);
    EXPECT_EQ(result.completeness, s("incomplete"));
    EXPECT_EQ(journal.steps.size(), 3); // the first failure ends the preflight
    const ZipContents zip = readWithPython(saver->savedBytes);
    EXPECT_EQ(issuesOf(zip), QStringList{s("sync-preflight-failed")});
    // A failed synchronisation costs only completeness: the server part is still downloaded.
    EXPECT_TRUE(zip.names.contains(s("server/server-canonical.json")));
}

// Another account signing in (or signing out) at any synchronisation stops
// the export as an account change, never as a failed synchronisation.
TEST_F(AccountExportCoordinatorTest, AnAccountChangeDuringThePreflightStopsTheExportWithoutAFile)
{
    for (const char *at : {"favorites", "collections", "profile", "grill events"}) {
        for (const bool signOut : {false, true}) {
            SCOPED_TRACE(std::string(at) + (signOut ? " sign-out" : " account change"));
            // The previous round left bob or nobody signed in, so alice has to be put back before
            // each of the eight rounds.
            gateway->setSession(alice);
            journal.steps.clear();
            journal.hook = [this, at, signOut](const QString &step) {
                if (step.startsWith(QString::fromUtf8(at))) {
                    // The cast gives both branches a common type; std::nullopt and a plain session
                    // have none.
                    gateway->setSession(signOut ? std::nullopt : std::optional<AuthSession>(sessionOf(s("bob"))));
                }
            };
            DefaultAccountExportCoordinator exporter = coordinator();

            expectThrows<AccountExportAccountChanged>(exporter.create(alice, true, s("en")));

            // The saver isn't reset between rounds, so this covers the earlier rounds too.
            EXPECT_TRUE(saver->saves.isEmpty());
            EXPECT_TRUE(server.requests().isEmpty());
        }
    }
}

TEST_F(AccountExportCoordinatorTest, AFailedDownloadEndsTheCompleteExportWithoutAFile)
{
    // Unlike a failed synchronisation, a failed download isn't turned into an incomplete archive:
    // the 503 surfaces as Unavailable and nothing is saved.
    server.addFault(R"({"method":"GET","path":"/api/v1/account/export/","respond":{"status":503,"body":""}})");
    DefaultAccountExportCoordinator exporter = coordinator();

    const AccountExportServerException error =
        expectThrows<AccountExportServerException>(exporter.create(alice, true, s("en")));

    EXPECT_EQ(error.reason(), AccountExportServerFailureReason::Unavailable);
    EXPECT_TRUE(saver->saves.isEmpty());
}

TEST_F(AccountExportCoordinatorTest, AnOfflineExportSkipsTheServerAndIsMarkedIncomplete)
{
    // The dismissal changes only the save status; completeness is still reported from the archive.
    saver->dismiss = true;

    const AccountExportResult result = create(false);

    EXPECT_EQ(result.saveStatus, AccountExportSaveStatus::Dismissed);
    EXPECT_EQ(result.completeness, s("incomplete"));
    EXPECT_TRUE(journal.steps.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(gateway->stepUpCount(), 0);
    const ZipContents zip = readWithPython(saver->savedBytes);
    EXPECT_FALSE(zip.names.contains(s("server/server-canonical.json")));
    // Two issues, in this order: one for the request to stay offline, one for the server part that
    // is absent as a result.
    EXPECT_EQ(issuesOf(zip), (QStringList{s("offline-export-requested"), s("server-component-unavailable")}));
}

TEST_F(AccountExportCoordinatorTest, AnExportForAnAccountNoLongerSignedInStartsNothing)
{
    gateway->setSession(sessionOf(s("bob")));
    DefaultAccountExportCoordinator exporter = coordinator();

    // The export asked for is an offline one, so the account is checked even when no server is
    // involved.
    expectThrows<AccountExportAccountChanged>(exporter.create(alice, false, s("en")));

    EXPECT_TRUE(journal.steps.isEmpty());
    EXPECT_TRUE(saver->saves.isEmpty());
}

// The name carries the UTC date, whatever the local offset.
TEST(AccountExportFileName, IsDatedInUtc)
{
    struct Case
    {
        QDateTime at;
        const char *name;
    };
    // In UTC these are 21:30 on 31 December, 22:30 on 31 December and 04:30 on 1 January. The
    // second falls back a day and a year, the third moves forward, so using the local date would
    // fail both.
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::OffsetFromUTC, 2 * 3600),
         "pyrello-account-export-2026-12-31.zip"},
        {QDateTime(QDate(2027, 1, 1), QTime(0, 30), Qt::OffsetFromUTC, 2 * 3600),
         "pyrello-account-export-2026-12-31.zip"},
        {QDateTime(QDate(2026, 12, 31), QTime(23, 30), Qt::OffsetFromUTC, -5 * 3600),
         "pyrello-account-export-2027-01-01.zip"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DefaultAccountExportCoordinator::suggestedFileName(c.at), s(c.name));
    }
}

} // namespace
