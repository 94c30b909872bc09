// The account journeys on the whole application: machines with homes and
// keyrings of their own (one keyring daemon on the private session bus; a
// machine's entries are in it only while that machine runs), the loopback
// identity provider reached through a scripted browser, and the loopback
// account API. Each machine is the composition root over its home, driven
// by clicks and typing on what the person sees.

#include "machine.h"
#include "support/utf8.h"

#include "app/pyrello_app.h"
#include "core/registry.h"
#include "data/services/auth/oidc_auth_gateway.h"
#include "data/repositories/recipe_repository.h"
#include "data/services/sync/foreground_sync_host.h"
#include "l10n/app_localizations.h"
#include "routing/grill_event_timeline_location.h"
#include "routing/recipe_detail_location.h"
#include "routing/route_paths.h"
#include "routing/router.h"
#include "ui/core/widgets/segmented_button.h"
#include "ui/settings/texts/profile_texts.h"
#include "ui/settings/view_models/account_export_view_model.h"
#include "ui/settings/view_models/app_settings_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"
#include "ui/settings/widgets/account_erasure_settings_card.h"

#include "support/identity_provider_test_server.h"
#include "support/node_test_server.h"
#include "support/sync_test_server.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include <QCalendarWidget>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

const QString kAccount = AccountServers::kAccount;

// The files under `folder` that hold any of the tokens of `session` (the
// sign-in's keyring entry), each with the token it holds.
QStringList filesHoldingTokensOf(const QString &folder, const QByteArray &session)
{
    const QJsonObject blob = QJsonDocument::fromJson(session).object();
    QList<std::pair<QString, QByteArray>> tokens;
    for (const QString &key : {s("accessToken"), s("refreshToken"), s("idToken")}) {
        const QByteArray token = blob.value(key).toString().toUtf8();
        EXPECT_GE(token.size(), 16) << "the session holds no " << key.toStdString();
        if (!token.isEmpty()) {
            tokens.append({key, token});
        }
    }
    QStringList holding;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) {
            holding.append(file.fileName() + s(": unreadable"));
            continue;
        }
        const QByteArray bytes = file.readAll();
        for (const auto &[key, token] : tokens) {
            if (bytes.contains(token)) {
                holding.append(file.fileName() + s(": ") + key);
            }
        }
    }
    return holding;
}

// The number of rows in `table` of the database file at `path`, or -1.
int rowsIn(const QString &path, const char *table)
{
    sqlite3 *connection = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table;
        if (sqlite3_prepare_v2(connection, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            rows = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    return rows;
}

class AccountJourneysTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { keyringStart = AccountServers::startKeyring(); }
    static void TearDownTestSuite() { AccountServers::stopKeyring(); }

    void SetUp() override
    {
        ASSERT_EQ(keyringStart, QString());
        prepareUiForTest();
    }

    void TearDown() override { prepareUiForTest(); }

    // Signs in through the account card of the settings screen; the browser
    // signs the provider's account in and lands on the app's loopback page.
    void signInThroughSettings(Machine &machine)
    {
        machine.router().go(routes::settings);
        const auto auth = machine.registry().get<AuthViewModel>();
        ASSERT_TRUE(settleUntil([&] { return auth->status() == AuthStatus::SignedOut; }));
        ASSERT_TRUE(machine.click(s("account-sign-in")));
        ASSERT_TRUE(settleUntil([&] { return auth->status() == AuthStatus::SignedIn; }))
            << "status " << int(auth->status());
        EXPECT_EQ(auth->session()->subject, kAccount);
        EXPECT_EQ(browserRelay.browser.landingStatus, 200);
        EXPECT_TRUE(settleUntil([&] { return machine.shown(s("account-sign-out")) != nullptr; }));
    }

    // A machine started again finds its session in its keyring.
    void expectSignedInAtStart(Machine &machine)
    {
        const auto auth = machine.registry().get<AuthViewModel>();
        ASSERT_TRUE(settleUntil([&] { return auth->status() == AuthStatus::SignedIn; }))
            << "status " << int(auth->status());
    }

    // The sync pass of a return to the foreground, waited for.
    static void syncInForeground(Machine &machine)
    {
        const auto host = machine.registry().get<ForegroundSyncHost>();
        if (!settleUntil([&] { return host->isForeground(); })) {
            machine.window()->activateWindow();
        }
        ASSERT_TRUE(settleUntil([&] { return host->isForeground() && !host->isPassRunning(); }));
        host->requestPass();
        ASSERT_TRUE(settleUntil([&] { return !host->isPassRunning(); }));
    }

    // Plans `recipeId` for tomorrow at 18:00 through its page's timing sheet.
    static void planTomorrowAt18(Machine &machine, const QString &recipeId)
    {
        machine.router().go(recipeDetailLocation(recipeId));
        ASSERT_TRUE(machine.click(s("recipe-detail-plan-timing")));
        auto *date = machine.waitFor<QPushButton>(s("timing-plan-date"));
        ASSERT_NE(date, nullptr);
        const QString dateBefore = date->text();
        ASSERT_TRUE(machine.click(s("timing-plan-date")));
        auto *calendar = machine.waitFor<QCalendarWidget>(s("planner-date-picker-calendar"));
        ASSERT_NE(calendar, nullptr);
        // Late in the evening the sheet already proposes tomorrow; its date then stays.
        const QDate tomorrow = QDate::currentDate().addDays(1);
        const bool proposedTomorrow = calendar->selectedDate() == tomorrow;
        calendar->setSelectedDate(tomorrow);
        ASSERT_TRUE(machine.click(s("planner-picker-ok")));
        ASSERT_TRUE(settleUntil([&] { return proposedTomorrow || date->text() != dateBefore; }));
        ASSERT_TRUE(machine.click(s("timing-plan-time")));
        auto *time = machine.waitFor<QTimeEdit>(s("planner-time-picker-edit"));
        ASSERT_NE(time, nullptr);
        time->setTime(QTime(18, 0));
        ASSERT_TRUE(machine.click(s("planner-picker-ok")));
        ASSERT_TRUE(machine.click(s("timing-plan-save")));
        ASSERT_TRUE(settleUntil([&] { return !machine.shown(s("timing-plan-sheet")); }));
    }

    // Opens the event's timeline and moves the whole schedule `minutes` later.
    static void shiftEvent(Machine &machine, const QString &eventId, int minutes)
    {
        machine.router().go(grillEventTimelineLocation(eventId));
        ASSERT_TRUE(machine.click(s("grill-event-shift-schedule")));
        ASSERT_TRUE(machine.click(s("grill-event-shift-") + QString::number(minutes)));
        ASSERT_TRUE(machine.click(s("grill-event-shift-confirm")));
        ASSERT_TRUE(settleUntil([&] { return !machine.shown(s("grill-event-shift-dialog")); }));
    }

    // Whether the event's timeline comes to show `time` ("18:30") as its
    // serving time in its hero; what it shows otherwise.
    static ::testing::AssertionResult timelineShows(Machine &machine, const QString &eventId, const char *time)
    {
        machine.router().go(grillEventTimelineLocation(eventId));
        QWidget *hero = nullptr;
        if (settleUntil([&] {
                hero = machine.shown(s("grill-event-timeline-hero"));
                return hero && Machine::labelsOf(hero).contains(s(time));
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the timeline shows " << Machine::labelsOf(hero).toStdString();
    }

    // Picks the `index`-th choice of the settings' segmented `key`.
    static void chooseInSettings(Machine &machine, const QString &key, int index)
    {
        machine.router().go(routes::settings);
        auto *choice = machine.waitFor<SegmentedButton>(key);
        ASSERT_NE(choice, nullptr);
        ASSERT_LT(index, choice->count());
        Machine::clickOn(choice->segment(index));
    }

    // What a Python script prints, given `arguments` (its errors after it).
    static QByteArray python(const QString &script, const QStringList &arguments)
    {
        QProcess process;
        process.start(s("python3"), QStringList{s("-c"), script} + arguments);
        if (!process.waitForFinished(60'000)) {
            process.kill();
            process.waitForFinished();
        }
        return process.readAllStandardOutput() + process.readAllStandardError();
    }

    // The names in the ZIP archive at `path` and its manifest's completeness,
    // read by Python's zipfile, which also checks every entry's digest
    // against the manifest: "completeness|name name …".
    static QString readArchive(const QString &path)
    {
        return QString::fromUtf8(python(s(R"PY(
import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
manifest = json.loads(z.read('manifest.json'))
for f in manifest['files']:
    data = z.read(f['path'])
    assert len(data) == f['byteLength'] and hashlib.sha256(data).hexdigest() == f['sha256'], f['path']
print(manifest['completeness'] + '|' + ' '.join(i.filename for i in z.infolist()), end='')
)PY"), {path}));
    }

    // One entry of the ZIP archive at `path`, as bytes.
    static QByteArray archiveEntry(const QString &path, const QString &name)
    {
        return python(s("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))"),
                      {path, name});
    }

    // The account API's requests so far, "GET favorites/changes", … (for
    // the messages of failures).
    std::string road()
    {
        QStringList steps;
        for (const LoggedSyncRequest &request : api.requests()) {
            if (request.listener == u"main") {
                steps << request.method + QLatin1Char(' ') + request.path.section(QLatin1Char('/'), -2);
            }
        }
        return steps.join(u", ").toStdString();
    }

    // The answer of the account API to a request of the account with a token
    // of the test's own.
    int apiStatusForAccount(const QString &path)
    {
        api.addToken(s("probe-token"), kAccount, {s("profile:read")});
        QNetworkAccessManager network;
        QNetworkRequest request(api.baseUrl().resolved(QUrl(path)));
        request.setRawHeader("Authorization", "Bearer probe-token");
        return blockingHttpCall(network, request, "GET").status;
    }

    // Another device of the account renames it to `name` on the account API.
    void renameOnAnotherDevice(const QString &name, int expectedVersion)
    {
        api.addToken(s("other-device-token"), kAccount, {s("profile:write")});
        QNetworkAccessManager network;
        QNetworkRequest request(api.baseUrl().resolved(QUrl(s("api/v1/profile"))));
        request.setRawHeader("Authorization", "Bearer other-device-token");
        request.setHeader(QNetworkRequest::ContentTypeHeader, s("application/json"));
        const QJsonObject body{{s("displayName"), name},
                               {s("expectedVersion"), expectedVersion},
                               {s("locale"), s("en")},
                               {s("measurementSystem"), s("metric")}};
        ASSERT_EQ(blockingHttpCall(network, request, "PUT", QJsonDocument(body).toJson()).status, 200) << road();
    }

    static inline QString keyringStart;
    AccountServers servers;
    IdentityProviderTestServer &provider = servers.provider;
    SyncTestServer &api = servers.api;
    BrowserRelay &browserRelay = servers.browserRelay;
};

TEST_F(AccountJourneysTest, WhatOneMachineSavesTheOtherShowsAndAnEditOnBothIsOneConflictResolvedOnTheSecond)
{
    Machine a(s("a"));
    Machine b(s("b"));

    // Machine A: signed in, a favorite from the library, a folder made from a
    // recipe's page, and two recipes at 18:00 saved as one grill event.
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(signInThroughSettings(a));
    a.shot(s("01-settings-signed-in"));
    // A name for the account, saved while the profile service is down,
    // waits on A.
    auto *nameOnA = a.waitFor<QLineEdit>(s("profile-display-name"));
    ASSERT_NE(nameOnA, nullptr);
    ASSERT_TRUE(settleUntil([&] { return nameOnA->isEnabled(); }));
    api.addFault(
        R"({"method":"PUT","path":"/api/v1/profile","times":1,"respond":{"status":503,"json":{"detail":"Down."}}})");
    QTest::keyClicks(nameOnA, s("Weekend pitmaster"));
    ASSERT_TRUE(a.click(s("profile-save")));
    EXPECT_TRUE(settleUntil([&] {
        return Machine::labelsOf(a.shown(s("profile-settings-card"))).contains(localized(texts::profile::queued));
    })) << Machine::labelsOf(a.shown(s("profile-settings-card"))).toStdString();
    EXPECT_EQ(rowsIn(a.databaseFile(), "pending_account_profile_updates"), 1);
    const QList<RecipeSummary> catalog = runTask(a.registry().get<RecipeRepository>()->fetchRecipeSummaries());
    ASSERT_GE(catalog.size(), 4);
    const QString favorite = catalog.at(2).id;
    const QString filed = catalog.at(3).id;

    a.router().go(routes::discover);
    ASSERT_TRUE(a.click(s("favorite-toggle-") + favorite));

    a.router().go(recipeDetailLocation(filed));
    ASSERT_TRUE(a.click(s("recipe-detail-save-to-folder")));
    ASSERT_TRUE(a.click(s("collection-picker-new-folder")));
    auto *name = a.waitFor<QLineEdit>(s("collection-name-field"));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, s("Smoke house"));
    ASSERT_TRUE(a.click(s("collection-dialog-create")));
    ASSERT_TRUE(settleUntil([&] { return !a.shown(s("create-recipe-collection-dialog")); }));
    ASSERT_TRUE(a.click(s("collection-picker-done")));

    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(a, catalog.at(0).id));
    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(a, catalog.at(1).id));
    a.router().go(routes::planner);
    ASSERT_TRUE(a.click(s("grill-run-save-event")));
    ASSERT_TRUE(a.click(s("grill-event-create-confirm")));
    QWidget *open = a.waitFor(s("grill-event-open-"), true);
    ASSERT_NE(open, nullptr);
    const QString eventId = open->objectName().mid(QStringLiteral("grill-event-open-").size());
    a.shot(s("02-planner-event"));

    ASSERT_NO_FATAL_FAILURE(syncInForeground(a));
    EXPECT_EQ(rowsIn(a.databaseFile(), "pending_account_profile_updates"), 0) << "the name stayed queued: " << road();
    a.stop();
    // Signed in and synced, A keeps its tokens in the keyring alone: nothing
    // it left in its home (the database and its journals, settings, the
    // reminders' schedule, the agent's autostart entry) holds one.
    ASSERT_TRUE(a.keyring().contains(OidcAuthGateway::kRegularNamespace));
    const QStringList holding =
        filesHoldingTokensOf(a.homePath(), a.keyring().value(OidcAuthGateway::kRegularNamespace));
    EXPECT_TRUE(holding.isEmpty()) << holding.join(u'\n').toStdString();

    // Machine B: its own home, signed out until the person signs in there;
    // the account's favorite, folder and event come down.
    ASSERT_NO_FATAL_FAILURE(b.start());
    ASSERT_NO_FATAL_FAILURE(signInThroughSettings(b));
    auto *nameOnB = b.waitFor<QLineEdit>(s("profile-display-name"));
    ASSERT_NE(nameOnB, nullptr);
    EXPECT_TRUE(settleUntil([&] { return nameOnB->text() == s("Weekend pitmaster"); }))
        << "B shows the name " << nameOnB->text().toStdString();
    // Renamed on another device while B shows it: B's next pass brings the new name.
    ASSERT_NO_FATAL_FAILURE(renameOnAnotherDevice(s("Pit boss"), 2));
    ASSERT_NO_FATAL_FAILURE(syncInForeground(b));
    EXPECT_TRUE(settleUntil([&] { return nameOnB->text() == s("Pit boss"); }))
        << "B shows the name " << nameOnB->text().toStdString();
    b.router().go(routes::collection);
    ASSERT_TRUE(b.waitFor(s("favorite-toggle-") + favorite)) << "the favorite did not come to B";
    QWidget *folder = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        for (QWidget *tile : b.window()->findChildren<QWidget *>()) {
            if (tile->isVisible() && tile->accessibleName().startsWith(s("Smoke house"))) {
                folder = tile;
            }
        }
        return folder != nullptr;
    })) << "the folder did not come to B";
    b.shot(s("03-collection-synced"));
    Machine::clickOn(folder);
    EXPECT_TRUE(b.waitFor(s("favorite-toggle-") + filed)) << "the folder came without its recipe";
    // Timing plans stay on the device they were made on: the event shows on
    // B's planner once B has plans of its recipes too.
    EXPECT_EQ(rowsIn(b.databaseFile(), "grill_events"), 1) << road();
    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(b, catalog.at(0).id));
    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(b, catalog.at(1).id));
    b.router().go(routes::planner);
    QWidget *synced = b.waitFor(s("grill-event-open-") + eventId);
    b.shot(s("04-planner-synced"));
    ASSERT_TRUE(synced) << "the event did not come to B: " << road();
    EXPECT_TRUE(timelineShows(b, eventId, "18:00"));
    b.shot(s("05-timeline-synced"));

    // Both edit the event: B first, before it syncs again; then A, which
    // syncs its edit first.
    ASSERT_NO_FATAL_FAILURE(shiftEvent(b, eventId, 30));
    EXPECT_TRUE(timelineShows(b, eventId, "18:30"));
    b.stop();

    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(expectSignedInAtStart(a));
    ASSERT_NO_FATAL_FAILURE(shiftEvent(a, eventId, 15));
    ASSERT_NO_FATAL_FAILURE(syncInForeground(a));
    a.router().go(routes::planner);
    ASSERT_TRUE(a.waitFor(s("grill-event-open-") + eventId));
    EXPECT_FALSE(a.shown(s("grill-event-conflicts-section"))) << "A's edit went first and meets nothing";
    a.stop();

    // B again: its edit meets A's. One conflict, reviewed and resolved by
    // keeping B's version.
    ASSERT_NO_FATAL_FAILURE(b.start());
    ASSERT_NO_FATAL_FAILURE(expectSignedInAtStart(b));
    ASSERT_NO_FATAL_FAILURE(syncInForeground(b));
    b.router().go(routes::planner);
    QWidget *review = b.waitFor(s("grill-event-conflict-review-"), true);
    ASSERT_NE(review, nullptr) << "no conflict on B";
    EXPECT_EQ(review->objectName(), s("grill-event-conflict-review-") + eventId);
    int reviews = 0;
    for (QWidget *widget : b.window()->findChildren<QPushButton *>()) {
        reviews += widget->isVisible() && widget->objectName().startsWith(s("grill-event-conflict-review-"));
    }
    EXPECT_EQ(reviews, 1);
    b.shot(s("05-planner-conflict"));
    ASSERT_TRUE(b.click(review->objectName()));
    QWidget *mine = b.waitFor(s("grill-event-conflict-local-version"));
    QWidget *theirs = b.waitFor(s("grill-event-conflict-remote-version"));
    ASSERT_TRUE(mine && theirs);
    EXPECT_TRUE(Machine::labelsOf(mine).contains(s("18:30"))) << Machine::labelsOf(mine).toStdString();
    EXPECT_TRUE(Machine::labelsOf(theirs).contains(s("18:15"))) << Machine::labelsOf(theirs).toStdString();
    b.shot(s("06-conflict-comparison"));
    ASSERT_TRUE(b.click(s("grill-event-conflict-keep-local")));
    ASSERT_TRUE(b.click(s("grill-event-conflict-confirm")));
    ASSERT_TRUE(settleUntil([&] { return !b.shown(s("grill-event-conflicts-section")); }))
        << "the conflict stayed: " << b.message().toStdString();
    b.shot(s("07-conflict-resolved"));
    ASSERT_NO_FATAL_FAILURE(syncInForeground(b));
    EXPECT_TRUE(timelineShows(b, eventId, "18:30"));
    b.stop();

    // A takes B's choice with its next pass.
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(expectSignedInAtStart(a));
    ASSERT_NO_FATAL_FAILURE(syncInForeground(a));
    EXPECT_TRUE(timelineShows(a, eventId, "18:30"));
    a.router().go(routes::planner);
    ASSERT_TRUE(a.waitFor(s("grill-event-open-") + eventId));
    EXPECT_FALSE(a.shown(s("grill-event-conflicts-section")));
    a.stop();
}

TEST_F(AccountJourneysTest, AnExportedAccountIsErasedWithThisDevicesHistoryKeepingLanguageAndTheme)
{
    Machine a(s("a"));
    ASSERT_NO_FATAL_FAILURE(a.start());
    const auto settings = a.registry().get<AppSettingsViewModel>();
    // English and dark, chosen in the settings (the system's language here
    // is neither English nor Hungarian, so the app would speak Hungarian).
    ASSERT_EQ(Localization::instance().locale().languageCode(), s("hu"));
    ASSERT_NO_FATAL_FAILURE(chooseInSettings(a, s("settings-language-segmented"), 2)); // English
    ASSERT_NO_FATAL_FAILURE(chooseInSettings(a, s("settings-theme-segmented"), 2));    // dark
    ASSERT_TRUE(settleUntil([&] {
        return Localization::instance().locale().languageCode() == u"en" && settings->themeMode() == ThemeMode::Dark;
    }));

    // Signed in, with a favorite that syncs, and history of this device: a
    // timing plan and the shopping list.
    ASSERT_NO_FATAL_FAILURE(signInThroughSettings(a));
    const QList<RecipeSummary> catalog = runTask(a.registry().get<RecipeRepository>()->fetchRecipeSummaries());
    ASSERT_GE(catalog.size(), 2);
    const QString favorite = catalog.at(1).id;
    const QString planned = catalog.at(0).id;
    a.router().go(routes::discover);
    ASSERT_TRUE(a.click(s("favorite-toggle-") + favorite));
    ASSERT_NO_FATAL_FAILURE(planTomorrowAt18(a, planned));
    a.router().go(recipeDetailLocation(planned));
    ASSERT_TRUE(a.click(s("recipe-detail-add-shopping")));
    ASSERT_TRUE(settleUntil([&] { return rowsIn(a.databaseFile(), "shopping_list_items") > 0; }));
    ASSERT_NO_FATAL_FAILURE(syncInForeground(a));
    ASSERT_EQ(rowsIn(a.databaseFile(), "timing_plans"), 1);

    // The complete export, through the settings card, into the test's folder.
    a.router().go(routes::settings);
    ASSERT_TRUE(a.click(s("account-export-complete")));
    auto *exportStatus = a.waitFor<QLabel>(s("account-export-status"));
    ASSERT_NE(exportStatus, nullptr);
    ASSERT_TRUE(settleUntil([&] { return !a.exportSaver()->savedPaths().isEmpty(); }))
        << exportStatus->text().toStdString();
    ASSERT_TRUE(settleUntil([&] { return !a.shown(s("account-export-progress")); }));
    a.shot(s("11-export-saved"));
    const QString archive = a.exportSaver()->savedPaths().constLast();
    EXPECT_TRUE(archive.endsWith(s(".zip"))) << archive.toStdString();
    EXPECT_EQ(readArchive(archive).toStdString(),
              "complete|manifest.json device/device-supplement.json server/server-canonical.json");
    const QJsonObject server = QJsonDocument::fromJson(archiveEntry(archive, s("server/server-canonical.json"))).object();
    EXPECT_EQ(server.value(s("account")).toString(), kAccount);
    EXPECT_TRUE(QJsonDocument(server).toJson().contains(favorite.toUtf8())) << "the server copy lacks the favorite";
    EXPECT_TRUE(archiveEntry(archive, s("device/device-supplement.json")).contains(planned.toUtf8()))
        << "the device part lacks the timing plan";

    // Erased, with "erase on this device", through the erasure dialog; the
    // erasure signs in again at the provider, asking for its scope.
    ASSERT_EQ(apiStatusForAccount(s("api/v1/profile")), 200);
    const qsizetype authorizations = provider.authorizationRequests().size();
    ASSERT_TRUE(a.click(s("account-erasure-open")));
    ASSERT_TRUE(a.click(s("account-erasure-erase-device")));
    auto *word = a.waitFor<QLineEdit>(s("account-erasure-confirmation"));
    ASSERT_NE(word, nullptr);
    QTest::keyClicks(word, AccountErasureDialog::confirmationWord());
    a.shot(s("12-erasure-confirm"));
    ASSERT_TRUE(a.click(s("account-erasure-confirm")));
    ASSERT_TRUE(a.waitFor(s("account-erasure-completed")))
        << Machine::labelsOf(a.shown(s("account-erasure-failure"))).toStdString();
    a.shot(s("13-erasure-completed"));
    const QJsonArray requests = provider.authorizationRequests();
    ASSERT_EQ(requests.size(), authorizations + 1);
    EXPECT_TRUE(requests.last().toObject().value(s("scope")).toString().split(u' ').contains(s("account:delete")));
    ASSERT_TRUE(a.click(s("account-erasure-close")));

    // Signed out, the server account gone, this device's history gone.
    const auto auth = a.registry().get<AuthViewModel>();
    EXPECT_TRUE(settleUntil([&] { return auth->status() == AuthStatus::SignedOut; })) << int(auth->status());
    EXPECT_TRUE(a.waitFor(s("account-sign-in")));
    EXPECT_EQ(apiStatusForAccount(s("api/v1/profile")), 401);
    a.stop();
    EXPECT_TRUE(a.keyring().isEmpty()) << a.keyring().keys().join(u", ").toStdString();
    for (const char *table : {"favorite_states", "recipe_collection_items", "timing_plans", "shopping_list_items",
                              "grill_events"}) {
        EXPECT_EQ(rowsIn(a.databaseFile(), table), 0) << table;
    }

    // The next start is in English and dark, signed out.
    prepareUiForTest(s("hu"));
    ASSERT_NO_FATAL_FAILURE(a.start());
    EXPECT_EQ(Localization::instance().locale().languageCode(), s("en"));
    EXPECT_EQ(a.registry().get<AppSettingsViewModel>()->themeMode(), ThemeMode::Dark);
    a.router().go(routes::settings);
    EXPECT_TRUE(a.waitFor(s("account-sign-in")));
    a.shot(s("14-restart-signed-out"));
    a.stop();
}

} // namespace
