/*
 * Tests the settings card that lists an account's synchronization devices and detaches them, with
 * fakes in place of the server, the sign-in and the preference store. The fixture fills the fake
 * service with three devices and signs in alice. A test then changes the fakes, opens the card,
 * clicks widgets found by object name and reads the visible texts back. Events must be settled
 * after each click before the result is read. The last test drives the whole settings screen
 * instead, to check how detaching this installation interacts with the account card and the
 * favorites' revocation steps.
 */
#include "ui/settings/widgets/sync_devices_settings_card.h"

#include "data/services/auth/auth_gateway.h"
#include "data/services/sync/devices/favorites_device_revocation.h"
#include "data/services/sync/http/favorite_sync_errors.h"
#include "fake_device_management_service.h"
#include "fake_preferences_store.h"
#include "l10n/app_localizations.h"
#include "settings_screen_models.h"
#include "settle.h"
#include "ui/settings/texts/sync_devices_texts.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/view_models/app_settings_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"
#include "ui/settings/view_models/sync_devices_view_model.h"

#include "support/fake_auth_gateway.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The ids of the two devices that are not this installation. They also enter the object names of
// the detach buttons, through detachKey().
const QString tablet = QStringLiteral("6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a0b");
const QString phone = QStringLiteral("1e2d3c4b-5a69-4788-9a6b-5c4d3e2f1a0b");

// 14:07 local time on 5 March 2026, and a morning a year earlier.
const QDateTime afternoon = QDateTime(QDate(2026, 3, 5), QTime(14, 7), Qt::LocalTime).toUTC();
// Both times are set in local time and then converted to UTC, so a text written in local time
// shows the same clock reading in whatever zone the tests run.
const QDateTime morning = QDateTime(QDate(2025, 11, 20), QTime(9, 30), Qt::LocalTime).toUTC();

// Finds a descendant by object name and type, at whatever depth. The result is null when there is
// none, and callers that click it directly rely on the widget being there.
template<typename T = QWidget>
T *find(const QWidget &root, const QString &key)
{
    return root.findChild<T *>(key);
}

QString textOf(const QWidget &root, const QString &key)
{
    // A missing label and a hidden one both give an empty string, so comparing with QString()
    // checks that no text is on view. Visibility is taken relative to `root`, so it does not
    // depend on `root` itself being shown.
    const auto *label = find<QLabel>(root, key);
    return label && label->isVisibleTo(&root) ? label->text() : QString();
}

bool shown(const QWidget &root, const QString &key)
{
    // False for a missing widget as well as a hidden one. A test that needs the widget to be gone
    // compares find() with nullptr instead.
    const QWidget *widget = find(root, key);
    return widget && widget->isVisibleTo(&root);
}

QString detachKey(const QString &deviceId)
{
    // Takes the key from the list item itself, so the tests follow its way of deriving keys. Only
    // the id is filled in; the other fields stay empty.
    return QStringLiteral("detach-device-") + SyncDeviceListItem{SyncDevice{deviceId, {}, {}, {}, {}}, false}.semanticKey();
}

// The texts of the labels under `root`, visible ones only.
QStringList labelTexts(const QWidget &root)
{
    QStringList texts;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&root) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

// The card gets a raw pointer to `model`, so the card must be destroyed before the model is
// replaced or the fixture goes away. The tests keep the card in a local variable for that reason.
class SyncDevicesCardTest : public ::testing::Test
{
public:
    // Also called by hand between the cases of the status test, to put back the session and the
    // inventory that a case removed.
    void SetUp() override
    {
        prepareUiForTest(QStringLiteral("en"));
        // The entries cover the naming rules: an upper-case platform with a blank name, a name
        // with spaces around it, and an unknown platform with no name at all. The two times are
        // when the device was added and when it was last active; only the tablet has them differ,
        // so swapping them would show.
        service->inventories.insert(
            alice.accountScopeKey(),
            {{SyncDevice{tablet, QStringLiteral("IOS"), QStringLiteral("   "), morning, afternoon},
              SyncDevice{thisInstallation, QStringLiteral("linux"), QStringLiteral("  Kitchen laptop "), morning,
                         morning},
              SyncDevice{phone, QStringLiteral("tv"), std::nullopt, morning, morning}},
             thisInstallation});
        gateway->setSession(alice);
    }

    // The tile test ends in Hungarian, so the language is put back for whatever runs next.
    void TearDown() override { prepareUiForTest(QStringLiteral("en")); }

    std::unique_ptr<SyncDevicesSettingsCard> openCard(std::shared_ptr<DeviceManagementService> devices = nullptr)
    {
        // Replaces the model of an earlier call. Without an argument the fixture's own service is
        // used.
        model = std::make_unique<SyncDevicesViewModel>(devices ? devices : service, gateway);
        // The list is loaded before the card exists, so failures and inventories must be arranged
        // before openCard() is called.
        runTask(model->initialize());
        auto card = std::make_unique<SyncDevicesSettingsCard>(model.get());
        card->resize(720, 900);
        card->show();
        settleWithDeletes();
        return card;
    }

    // Declared before `model`, as is the gateway, so that the model is destroyed first.
    std::shared_ptr<FakeDeviceManagementService> service = std::make_shared<FakeDeviceManagementService>();
    std::shared_ptr<FakeAuthGateway> gateway = std::make_shared<FakeAuthGateway>();
    std::unique_ptr<SyncDevicesViewModel> model;
    AuthSession alice = sessionOf(QStringLiteral("alice"));
};

TEST_F(SyncDevicesCardTest, ShowsEachStatusInBothLanguagesWithRetryOnlyWhereItHelps)
{
    const struct
    {
        const char *name;
        // Runs after SetUp() and before the card opens, so it shapes the first load.
        std::function<void(SyncDevicesCardTest &)> arrange;
        const char *english;
        const char *hungarian;
        bool retry;
    } cases[] = {
        {"signed out", [](SyncDevicesCardTest &t) { t.gateway->setSession(std::nullopt); },
         "Sign in to view and detach your synchronization devices.",
         "Jelentkezz be a szinkronizáló eszközeid megtekintéséhez és leválasztásához.", false},
        {"empty", [](SyncDevicesCardTest &t) { t.service->inventories.clear(); },
         "This account has no active synchronization devices.",
         "Ehhez a fiókhoz nem tartozik aktív szinkronizáló eszköz.", false},
        {"401", [](SyncDevicesCardTest &t) { t.service->loadFailure = std::make_exception_ptr(FavoriteSyncUnauthenticated()); },
         "Your session is no longer valid. Sign in again to manage devices.",
         "A munkamenet már nem érvényes. Az eszközök kezeléséhez jelentkezz be újra.", true},
        {"410 on listing",
         [](SyncDevicesCardTest &t) {
             // Unlike 401 and 403, this failure offers no retry: its text asks for a sign-out and
             // a new sign-in.
             t.service->loadFailure = std::make_exception_ptr(FavoriteSyncDeviceRevoked(QStringLiteral("gone"), 410));
         },
         "This installation ID was revoked. Sign out, then explicitly sign in again to replace it safely.",
         "Ezt a telepítési azonosítót visszavonták. A biztonságos cseréhez jelentkezz ki, majd kifejezetten jelentkezz "
         "be újra.",
         false},
        {"403",
         [](SyncDevicesCardTest &t) {
             t.service->loadFailure = std::make_exception_ptr(FavoriteSyncForbidden(QStringLiteral("no"), 403));
         },
         "Your session does not grant device synchronization access. Sign in again with the required permission.",
         "A munkamenet nem ad eszközszinkronizálási jogosultságot. Jelentkezz be újra a szükséges engedéllyel.", true},
        {"offline",
         [](SyncDevicesCardTest &t) {
             t.service->loadFailure = std::make_exception_ptr(FavoriteSyncUnavailable(QStringLiteral("time-out")));
         },
         "The device list is unavailable while the service or network is offline.",
         "Az eszközlista nem érhető el, amíg a szolgáltatás vagy a hálózat offline.", true},
        {"malformed",
         [](SyncDevicesCardTest &t) {
             t.service->loadFailure = std::make_exception_ptr(FavoriteSyncProtocolException(QStringLiteral("bad")));
         },
         "The device list could not be read safely.", "Az eszközlistát nem sikerült biztonságosan beolvasni.", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The signed-out case clears the session and the empty case clears the inventories;
        // without this call the later cases would start from that state.
        SetUp();
        // SetUp() leaves the failure alone, so it is cleared here, or one case's error would reach
        // the next.
        service->loadFailure = nullptr;
        c.arrange(*this);
        const auto card = openCard();

        EXPECT_EQ(textOf(*card, "sync-devices-status"), QString::fromUtf8(c.english));
        EXPECT_EQ(shown(*card, "sync-devices-retry"), c.retry);
        // The card stays open while the language changes, so this checks that a status already on
        // view is translated again, not only one set at opening.
        prepareUiForTest(QStringLiteral("hu"));
        EXPECT_EQ(textOf(*card, "sync-devices-status"), QString::fromUtf8(c.hungarian));
        // Besides ending the case, this leaves English in place for the check after the loop.
        prepareUiForTest(QStringLiteral("en"));
    }

    // Without an identity provider: disabled, and nothing is asked.
    service->log.clear();
    // Alice is still signed in from the last case, so the text comes from the disabled service and
    // not from a missing session.
    const auto disabled = openCard(std::make_shared<DisabledDeviceManagementService>());
    EXPECT_EQ(textOf(*disabled, "sync-devices-status"),
              QStringLiteral("Configure sign-in to manage synchronization devices."));
    EXPECT_FALSE(shown(*disabled, "sync-devices-retry"));
    EXPECT_TRUE(service->log.isEmpty());
}

TEST_F(SyncDevicesCardTest, RetryReloadsTheList)
{
    service->loadFailure = std::make_exception_ptr(FavoriteSyncUnavailable(QStringLiteral("time-out")));
    const auto card = openCard();
    // Cleared only after the card has opened with the error, so the first load fails and the one
    // started by the button succeeds.
    service->loadFailure = nullptr;

    find<QPushButton>(*card, "sync-devices-retry")->click();
    settleWithDeletes();

    EXPECT_FALSE(shown(*card, "sync-devices-status"));
    // A tile on view shows that the list really arrived, not just that the status was hidden.
    EXPECT_TRUE(shown(*card, detachKey(thisInstallation)));
}

TEST_F(SyncDevicesCardTest, TilesNameEachDeviceMarkThisInstallationAndShowItsTimes)
{
    const auto card = openCard();

    // The texts are looked for among a tile's labels, so a tile may hold more than is listed. The
    // blank name gives way to "iPhone or iPad device", "  Kitchen laptop " loses its outer spaces,
    // and the platform "tv" becomes "Unknown".
    const struct
    {
        QString id;
        QStringList english;
        QStringList hungarian;
        bool current;
    } tiles[] = {
        {tablet,
         {"iPhone or iPad device", "iPhone or iPad", "Added " + syncDeviceTime(morning, true),
          "Last active " + syncDeviceTime(afternoon, true)},
         {"iPhone vagy iPad eszköz", "iPhone vagy iPad"},
         false},
        {thisInstallation, {"Kitchen laptop", "This installation", "Linux"}, {"Kitchen laptop", "Ez a telepítés"}, true},
        {phone, {"Unknown device", "Unknown"}, {"Ismeretlen eszköz", "Ismeretlen"}, false},
    };
    // Takes the detach button's direct parent as the tile, so moving the button into a nested
    // container would narrow what is read. The tile is looked up anew on each call, which also
    // holds if the language change rebuilds the tiles.
    const auto tileOf = [&card](const QString &id) {
        return find(*card, detachKey(id))->parentWidget();
    };
    for (const auto &tile : tiles) {
        SCOPED_TRACE(tile.id.toStdString());
        const QStringList shownTexts = labelTexts(*tileOf(tile.id));
        for (const QString &text : tile.english) {
            EXPECT_TRUE(shownTexts.contains(text)) << text.toStdString() << " in " << shownTexts.join('|').toStdString();
        }
        EXPECT_EQ(shown(*tileOf(tile.id), "sync-device-current-chip"), tile.current);
        // The caption belongs to a button, so labelTexts() does not cover it.
        EXPECT_EQ(find<QPushButton>(*card, detachKey(tile.id))->text(), u"Detach");
    }

    prepareUiForTest(QStringLiteral("hu"));
    settleWithDeletes();
    for (const auto &tile : tiles) {
        const QStringList shownTexts = labelTexts(*tileOf(tile.id));
        for (const QString &text : tile.hungarian) {
            EXPECT_TRUE(shownTexts.contains(text)) << text.toStdString();
        }
    }
    EXPECT_EQ(find<QPushButton>(*card, detachKey(tablet))->text(), u"Leválasztás");
}

TEST(SyncDeviceTimeTest, WritesTheLanguagesMediumDateAndTheClockOfTheSystem)
{
    const struct
    {
        const char *language;
        // Passed in by the caller and independent of the language: 14:07 becomes "2:07 PM" in
        // English and "2:07 du." in Hungarian.
        bool use24Hour;
        const char *expected;
    } cases[] = {
        {"en", true, "Mar 5, 2026, 14:07"},
        {"en", false, "Mar 5, 2026, 2:07 PM"},
        {"hu", true, "2026. márc. 5., 14:07"},
        {"hu", false, "2026. márc. 5., 2:07 du."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.use24Hour ? " 24" : " 12"));
        prepareUiForTest(QString::fromLatin1(c.language));
        EXPECT_EQ(syncDeviceTime(afternoon, c.use24Hour), QString::fromUtf8(c.expected));
    }
    // This test has no fixture and so no TearDown(); it restores English itself.
    prepareUiForTest(QStringLiteral("en"));
}

TEST_F(SyncDevicesCardTest, DetachAsksFirstThenShowsTheNoticeUntilClosed)
{
    const auto card = openCard();
    // Searches from the card's window and gives an empty list when no dialog is open, so a missing
    // dialog fails the check instead of crashing it.
    const auto dialogText = [&card] {
        const QWidget *dialog = find(*card->window(), "sync-device-detach-dialog");
        return dialog ? labelTexts(*dialog) : QStringList();
    };

    // Cancelled: nothing is revoked.
    find<QPushButton>(*card, detachKey(tablet))->click();
    settleWithDeletes();
    ASSERT_TRUE(dialogText().contains(u"Detach this device?"));
    EXPECT_TRUE(dialogText().contains(u"This device will no longer be allowed to synchronize favorites."));
    find<QPushButton>(*card->window(), "sync-device-detach-cancel")->click();
    // Deletes the closed dialog. Left alive, it would share its object name with the next one, and
    // a later search could return the old dialog.
    settleWithDeletes();
    EXPECT_TRUE(service->log.filter("revoke").isEmpty());

    // This installation's question says what follows.
    find<QPushButton>(*card, detachKey(thisInstallation))->click();
    settleWithDeletes();
    EXPECT_TRUE(dialogText().contains(localized(texts::syncDevices::confirmCurrent)));
    find<QPushButton>(*card->window(), "sync-device-detach-cancel")->click();
    settleWithDeletes();

    // Confirmed, while the server has not answered: a progress on the tile, no other detach.
    Gate gate;
    // Closed before the service gets it, so the revocation is held until gate.open() and the state
    // in between can be examined.
    gate.close();
    service->gate = &gate;
    find<QPushButton>(*card, detachKey(tablet))->click();
    settleWithDeletes();
    find<QPushButton>(*card->window(), "sync-device-detach-confirm")->click();
    settleWithDeletes();
    // Compares the whole filtered list, so a second request or one for another device would fail
    // too.
    EXPECT_EQ(service->log.filter("revoke"), QStringList({"revoke " + tablet}));
    EXPECT_TRUE(shown(*card, "sync-device-revoking"));
    EXPECT_FALSE(find<QPushButton>(*card, detachKey(thisInstallation))->isEnabled());

    gate.open();
    settleWithDeletes();
    // The tile's button must be gone altogether, not merely hidden.
    EXPECT_EQ(find(*card, detachKey(tablet)), nullptr);
    EXPECT_TRUE(find<QPushButton>(*card, detachKey(thisInstallation))->isEnabled());
    EXPECT_EQ(textOf(*card, "sync-device-action-text"), u"The device was detached.");

    find<QToolButton>(*card, "sync-device-action-close")->click();
    settleWithDeletes();
    EXPECT_FALSE(shown(*card, "sync-device-action-message"));
}

// The favorites' steps, written to a log.
class RecordingFavoritesRevocation final : public FavoritesDeviceRevocation
{
public:
    // Finishes at once after logging. The owner's subject goes into the entry, so the test can
    // tell whose favorites were paused.
    QCoro::Task<> prepareCurrentDeviceRevocationForAccount(AuthSession owner) override
    {
        log << QStringLiteral("pause ") + owner.subject;
        co_return;
    }
    void confirmCurrentDeviceRemoteRevocation() override { log << QStringLiteral("confirm"); }
    // None of the cases below expects this entry, so a call to it fails the comparison of the
    // steps.
    void cancelPreparedCurrentDeviceRevocation() override { log << QStringLiteral("cancel"); }
    QCoro::Task<> completeCurrentDeviceRevocationAfterSignOut() override
    {
        log << QStringLiteral("renew after sign-out");
        co_return;
    }
    // Logs the previous owner, not the account now signed in: with bob signed in, the expected
    // entry is "renew alice".
    QCoro::Task<> completeCurrentDeviceRevocationAfterOwnerSwitch(AuthSession previousOwner) override
    {
        log << QStringLiteral("renew ") + previousOwner.subject;
        co_return;
    }

    QStringList log;
};

TEST_F(SyncDevicesCardTest, DetachingThisInstallationOnTheSettingsScreenEndsAtTheSecurityBoundary)
{
    const QString revokedNotice = QStringLiteral(
        "This installation was detached and its identity was replaced. Sign in again to resume synchronization.");
    const QString signOutIncomplete = QStringLiteral(
        "This installation was detached and synchronization remains disabled, but secure sign-out did not finish. "
        "Sign out manually, then sign in again.");
    const struct
    {
        const char *name;
        // Runs after the detach is confirmed but before the server's answer is let through, so the
        // answer meets the changed state.
        std::function<void(SyncDevicesCardTest &)> whileRevoking;
        // The exact calls in order. The renewal after sign-out is expected only when the sign-out
        // succeeded; both incomplete sign-outs stop at "confirm".
        QStringList favoritesSteps;
        // Counts attempts, so a failed sign-out still gives 1. It is 0 when bob has taken over,
        // since a sign-out then would end his session and not alice's.
        int signOuts;
        QString message;
        const char *accountAction; // the account card's action afterwards
    } cases[] = {
        {"signed out and renewed", [](SyncDevicesCardTest &) {}, {"pause alice", "confirm", "renew after sign-out"}, 1,
         revokedNotice, "account-sign-in"},
        {"the provider's sign-out fails",
         [](SyncDevicesCardTest &t) { t.gateway->setSignOutFailure(QStringLiteral("provider down")); },
         {"pause alice", "confirm"}, 1, signOutIncomplete, "account-retry"},
        {"the sign-out leaves the session", [](SyncDevicesCardTest &t) { t.gateway->setSignOutKeepsSession(true); },
         {"pause alice", "confirm"}, 1, signOutIncomplete, "account-retry"},
        {"another account signed in meanwhile",
         [](SyncDevicesCardTest &t) { t.gateway->setSession(sessionOf(QStringLiteral("bob"))); },
         {"pause alice", "renew alice"}, 0, QString(), "account-sign-out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new gateway for each case resets the sign-out count and the failure settings. It goes
        // into the fixture's member because `whileRevoking` reaches it there.
        gateway = std::make_shared<FakeAuthGateway>();
        gateway->setSession(alice);
        // The same object serves the account card and the device model, which is how a running
        // revocation can hold back the account's buttons.
        auto auth = std::make_shared<AuthViewModel>(gateway);
        runTask(auth->initialize());
        auto favorites = std::make_shared<RecordingFavoritesRevocation>();
        auto store = std::make_shared<FakePreferencesStore>();
        service->revokeResult = {true, false};
        // The previous case's gate was local to its pass of the loop, so the pointer is cleared
        // before the new screen loads its list.
        service->gate = nullptr;
        SettingsViewModels models =
            settingsScreenModels(std::make_shared<AppSettingsViewModel>(store, AppPreferences{}, std::nullopt), auth);
        // Puts in a device model wired to the recorder and to this case's gateway. It must happen
        // before the models are moved into the screen.
        models.syncDevices = makeSyncDevicesViewModel(service, gateway, auth, favorites);
        SettingsScreen screen(std::move(models));
        screen.resize(1000, 1400);
        screen.show();
        settleWithDeletes();
        // Ends the test if the tile is missing, as the click below would otherwise go through a
        // null pointer.
        ASSERT_TRUE(shown(screen, detachKey(thisInstallation)));

        Gate gate;
        gate.close();
        service->gate = &gate;
        find<QPushButton>(screen, detachKey(thisInstallation))->click();
        settleWithDeletes();
        find<QPushButton>(screen, "sync-device-detach-confirm")->click();
        settleWithDeletes();
        // Sign-in and sign-out wait while the revocation runs.
        EXPECT_FALSE(find<QPushButton>(screen, "account-sign-out")->isEnabled());

        c.whileRevoking(*this);
        gate.open();
        settleWithDeletes();

        EXPECT_EQ(favorites->log, c.favoritesSteps);
        EXPECT_EQ(gateway->signOutCount(), c.signOuts);
        // For bob the expected message is empty, meaning that no notice is on view.
        EXPECT_EQ(textOf(screen, "sync-device-action-text"), c.message);
        EXPECT_TRUE(shown(screen, QString::fromLatin1(c.accountAction)));
        // The button must also be usable again, which shows that the wait imposed during the
        // revocation has ended.
        EXPECT_TRUE(find<QPushButton>(screen, QString::fromLatin1(c.accountAction))->isEnabled());
        store->finishPending();
    }
}

} // namespace
