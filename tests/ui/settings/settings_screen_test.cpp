/*
 * Checks the settings page as a person meets it: which cards it shows, where they stand, what Tab
 * reaches and how a choice travels from a click through the view model to the store and back as a
 * saving bar or an error. The fixture builds the view models over fakes, moves them into a screen
 * and keeps a share of the settings model to look at. Writes end only when a test ends them, and
 * sign-ins come from a fake gateway, so each state can be held and examined. One test reads real
 * database files instead, and the first covers the choice control on its own.
 */
#include "ui/settings/settings_screen.h"

#include "core/local_data_status.h"
#include "data/local/pyrello_database.h"
#include "data/repositories/grill_profile_repository.h"
#include "data/repositories/sqlite_app_preferences_repository.h"
#include "data/repositories/sqlite_grill_profile_repository.h"
#include "data/services/account_export/account_export_coordinator.h"
#include "data/stores/local_recipe_repository.h"
#include "data/services/auth/auth_gateway.h"
#include "fake_preferences_store.h"
#include "l10n/app_localizations.h"
#include "settings_screen_models.h"
#include "settle.h"
#include "ui/core/widgets/segmented_button.h"
#include "ui/settings/view_models/app_settings_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"
#include "ui/settings/widgets/adaptive_single_choice.h"
#include "core/clock.h"

#include "support/fake_account_erasure_coordinator.h"
#include "support/fake_auth_gateway.h"
#include "support/fake_profile_services.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// Stands in where a grill card has to exist but its content does not matter: the list is empty and
// writes succeed without keeping anything.
class NoGrillProfiles final : public GrillProfileRepository
{
public:
    QCoro::Task<std::vector<GrillProfile>> loadAll() override { co_return {}; }
    QCoro::Task<> save(GrillProfile) override { co_return; }
    QCoro::Task<> setPrimary(QString, QDateTime) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

TEST(AdaptiveSingleChoiceTest, TakesItsFormFromTheWidthAndTextScale)
{
    prepareUiForTest();
    // The cases stand close to the limits. From 480 wide the choice is segmented even at scale
    // 3.0. Below that the scale counts: 320 at 1.3 is still segmented, 479 at 1.31 is stacked. At
    // 300 it is stacked even with text scaled down to 0.8.
    const struct
    {
        int width;
        qreal scale;
        bool segmented;
    } cases[] = {{1000, 1.0, true}, {400, 1.0, true}, {400, 1.5, false}, {300, 1.0, false},
                 {300, 0.8, false},  {320, 1.3, true}, {479, 1.31, false}, {480, 3.0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.scale));
        QVariant picked;
        // "hu" is the current choice, and a pick is handed to the callback, which leaves it in
        // picked.
        AdaptiveSingleChoice choice(QStringLiteral("settings-language"),
                                    {{QStringLiteral("system"), QStringLiteral("system"), QStringLiteral("System"), std::nullopt},
                                     {QStringLiteral("hu"), QStringLiteral("hu"), QStringLiteral("Magyar"), std::nullopt},
                                     {QStringLiteral("en"), QStringLiteral("en"), QStringLiteral("English"), std::nullopt}},
                                    QStringLiteral("hu"), [&picked](const QVariant &value) { picked = value; });
        choice.setTextScale(c.scale);
        choice.resize(c.width, 200);
        choice.show();
        settle();

        // The form not in use must be absent and not merely hidden, so the search for it has to
        // give null.
        EXPECT_EQ(choice.findChild<QWidget *>(QStringLiteral("settings-language-segmented")) != nullptr, c.segmented);
        EXPECT_EQ(choice.findChild<QWidget *>(QStringLiteral("settings-language-stacked")) != nullptr, !c.segmented);
        // The option rows looked for below belong to the stacked form.
        if (c.segmented) {
            continue;
        }
        for (const char *id : {"system", "hu", "en"}) {
            auto *row = choice.findChild<ClickableWidget *>(QStringLiteral("settings-language-option-") + id);
            ASSERT_NE(row, nullptr) << id;
            EXPECT_EQ(row->isChecked(), qstrcmp(id, "hu") == 0) << id;
        }
        // The row clicked is not the checked one, so the pick is a real change from "hu" to "en".
        QTest::mouseClick(choice.findChild<QWidget *>(QStringLiteral("settings-language-option-en")), Qt::LeftButton);
        EXPECT_EQ(picked, QVariant(QStringLiteral("en")));
    }
}

class SettingsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(QStringLiteral("en")); }
    // The retry test, among others, ends with a write still open, so the saves behind it are run
    // to their end here.
    void TearDown() override { _store->finishPending(); }

    std::unique_ptr<SettingsScreen> open(const AppPreferences &loaded = {},
                                         std::optional<Failure> loadFailure = std::nullopt, bool withGrills = false)
    {
        // The fixture keeps a share of the model, so a test can compare what the screen shows with
        // what the model holds.
        _settings = std::make_shared<AppSettingsViewModel>(_store, loaded, loadFailure);
        SettingsViewModels models = settingsScreenModels(_settings);
        // These two cards exist only when the screen is given their view models, so a test that
        // looks for them asks for them here.
        if (withGrills) {
            models.grillProfiles = std::make_unique<GrillProfileViewModel>(
                std::make_shared<NoGrillProfiles>(), std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc()),
                std::make_shared<RandomUuidSource>());
            models.contentPackage = std::make_unique<ContentPackageViewModel>(LocalRecipeRepository::bundled());
        }
        // The models are handed over for good: the screen owns them from here, and the shared
        // settings model stays reachable through the fixture.
        auto screen = std::make_unique<SettingsScreen>(std::move(models));
        screen->resize(1000, 900);
        screen->show();
        return screen;
    }

    // The screen's models with the profile and erasure cards, following `gateway`.
    SettingsViewModels accountCardModels(const std::shared_ptr<FakeAuthGateway> &gateway)
    {
        _settings = std::make_shared<AppSettingsViewModel>(_store, AppPreferences{}, std::nullopt);
        auto auth = std::make_shared<AuthViewModel>(gateway);
        // The account model is started and finished before any card is built on it, so a session
        // the test has set on the gateway beforehand is there when the page opens.
        runTask(auth->initialize());
        // The view model and its sync service get the same repository, so both work on one set of
        // profiles.
        auto profiles = std::make_shared<FakeUserProfileRepository>();
        SettingsViewModels models = settingsScreenModels(_settings, auth, gateway);
        models.profile = std::make_unique<ProfileViewModel>(ProfileViewModelDependencies{
            profiles, std::make_shared<FakeProfileApi>(), std::make_shared<FakeProfileSyncService>(profiles), gateway,
            std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc()), std::make_shared<RandomUuidSource>()});
        models.erasure = std::make_unique<AccountErasureViewModel>(std::make_shared<FakeAccountErasureCoordinator>());
        return models;
    }

    // False both for a widget that was never made and for one that is hidden. Tests that need to
    // tell the two apart search for the widget themselves and compare with null.
    static bool shown(QWidget &screen, const char *key)
    {
        auto *widget = screen.findChild<QWidget *>(QLatin1String(key));
        return widget && widget->isVisibleTo(&screen);
    }

    std::shared_ptr<FakePreferencesStore> _store = std::make_shared<FakePreferencesStore>();
    std::shared_ptr<AppSettingsViewModel> _settings;
};

TEST_F(SettingsScreenTest, ShowsTheChosenValuesAndSystemForAnUnknownLanguage)
{
    auto screen = open({QStringLiteral("de"), AppThemePreference::Dark});

    auto *language = screen->findChild<SegmentedButton *>(QStringLiteral("settings-language-segmented"));
    auto *theme = screen->findChild<SegmentedButton *>(QStringLiteral("settings-theme-segmented"));
    ASSERT_TRUE(language && theme);
    // Segment 0 is System: the page shows the unknown "de" as following the system, not as one of
    // the two languages.
    EXPECT_EQ(language->selectedIndex(), 0);
    // The theme segments run System, Light, Dark, so index 2 is the loaded Dark.
    EXPECT_EQ(theme->selectedIndex(), 2);
    // The languages are named in their own words, so "Magyar" stands there although the page is in
    // English.
    EXPECT_EQ(language->segment(1)->label(), QStringLiteral("Magyar"));
    EXPECT_EQ(language->segment(2)->label(), QStringLiteral("English"));
}

TEST_F(SettingsScreenTest, PlacesTheCardsOfTheOtherFeaturesWhileSignedOut)
{
    auto screen = open({}, std::nullopt, true);

    for (const char *key : {"account-settings-card", "grill-profile-settings-card", "sync-devices-card",
                            "content-package-card"}) {
        EXPECT_TRUE(shown(*screen, key)) << key;
    }
    // The same settings without the two optional view models: their cards are not made at all,
    // rather than made and hidden.
    SettingsScreen plain(settingsScreenModels(_settings));
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("grill-profile-settings-card")), nullptr);
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("content-package-card")), nullptr);
}

TEST_F(SettingsScreenTest, ShowsSavingThenTheErrorAndRetryStartsAgain)
{
    auto screen = open();
    // Nothing saved yet: neither the saving bar nor the error is made.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("preferences-saving")), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("preferences-save-error")), nullptr);

    auto *language = screen->findChild<SegmentedButton *>(QStringLiteral("settings-language-segmented"));
    // The page is 1000 wide, so the choice is segmented, and segment 2 is English.
    QTest::mouseClick(language->segment(2), Qt::LeftButton);
    EXPECT_EQ(_settings->locale(), AppLocale(QStringLiteral("en")));
    // The bar appears within the click itself, without waiting for events, because the model
    // reports saving as soon as the write is requested.
    EXPECT_TRUE(shown(*screen, "preferences-saving"));
    EXPECT_FALSE(shown(*screen, "preferences-save-error"));

    _store->finish(0, true);
    // The failed write resumes the save through queued signals, so the page learns of it only once
    // events have been processed.
    settle();
    EXPECT_FALSE(shown(*screen, "preferences-saving"));
    ASSERT_TRUE(shown(*screen, "preferences-save-error"));
    auto *message = screen->findChild<QWidget *>(QStringLiteral("preferences-save-error"))->findChild<QLabel *>();
    EXPECT_EQ(message->text(), QStringLiteral("This device's language or appearance could not be saved. The current "
                                              "choice may be lost after restarting the app."));

    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("preferences-save-retry")), Qt::LeftButton);
    EXPECT_TRUE(shown(*screen, "preferences-saving"));
    EXPECT_FALSE(shown(*screen, "preferences-save-error"));
    // The second "locale:en" is the retry. It saves the language first and the theme after it, and
    // since this language write is still open, no theme write has started.
    EXPECT_EQ(_store->calls, (QStringList{"locale:en", "locale:en"}));
}

TEST_F(SettingsScreenTest, AFailedLoadAtStartUpShowsTheErrorOnTheFirstVisit)
{
    // The failure is handed to the model before the screen exists, so the page has to read the
    // state when it is built and cannot rely on a signal.
    auto screen = open({}, Failure{FailureKind::Storage, QStringLiteral("unreadable")});

    EXPECT_TRUE(shown(*screen, "preferences-save-error"));
    EXPECT_FALSE(shown(*screen, "preferences-saving"));
}

// Saved data the app cannot use (a newer version's file, a damaged one): the
// start-up read failed and nothing was saved, so the page names that cause in
// the one notice, at once, with no save error to retry and no grill card to
// save grills through, read from a real file.
TEST_F(SettingsScreenTest, SavedDataThatCannotBeUsedIsNamedForItsCauseNotAsAFailedSave)
{
    const struct
    {
        const char *name;
        QByteArray sql; // empty: the file is random bytes
        QString message;
    } cases[] = {
        {"newer version", "CREATE TABLE later_table (x INTEGER); PRAGMA user_version = 37;",
         QStringLiteral("The saved data on this device comes from a newer version of Pyrello and was left "
                        "unchanged. Update Pyrello to use it.")},
        {"damaged", {},
         QStringLiteral("The saved data on this device is damaged and was left unchanged. Nothing can be read from "
                        "it or saved to it.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("local.sqlite"));
        if (c.sql.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The bytes are all alike and lack the header every SQLite file starts with, so the
            // file exists but cannot be read as a database.
            file.write(QByteArray(4096, '\x5a'));
        } else {
            // The file is made through SQLite directly, so it can carry a table and a schema
            // version that the application's own code did not write.
            sqlite3 *raw = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, c.sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            // Closed before the application opens the same file, so the two connections never
            // meet.
            sqlite3_close(raw);
        }
        // One database object serves both the preferences and the grill profiles, so the cause
        // found by the first read concerns both.
        auto database = std::make_shared<PyrelloDatabase>(path);
        auto preferences = std::make_shared<SqliteAppPreferencesRepository>(database);
        std::optional<Failure> loadFailure;
        try {
            runTask(preferences->load());
        } catch (...) {
            // The exception being handled is turned into a failure here, inside the handler,
            // because it is only current until the handler ends.
            loadFailure = currentFailure();
        }
        _settings = std::make_shared<AppSettingsViewModel>(preferences, AppPreferences{}, loadFailure,
                                                           std::make_shared<LocalDataStatus>());
        SettingsViewModels models = settingsScreenModels(_settings);
        // The grill view model is supplied on purpose: without it the card would be missing
        // anyway, and the check below would show nothing.
        models.grillProfiles = std::make_unique<GrillProfileViewModel>(
            std::make_shared<SqliteGrillProfileRepository>(database),
            std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc()), std::make_shared<RandomUuidSource>());
        auto screen = std::make_unique<SettingsScreen>(std::move(models));
        screen->resize(1000, 900);
        screen->show();

        ASSERT_TRUE(shown(*screen, "local-data-notice"));
        QStringList shownTexts;
        // All labels of the notice are gathered, and the empty or hidden ones left out, so the
        // comparison also fails if a second text appears beside the cause.
        for (const QLabel *label :
             screen->findChild<QWidget *>(QStringLiteral("local-data-notice"))->findChildren<QLabel *>()) {
            if (label->isVisible() && !label->text().isEmpty()) {
                shownTexts.append(label->text());
            }
        }
        EXPECT_EQ(shownTexts, QStringList{c.message});
        EXPECT_FALSE(shown(*screen, "preferences-save-error"));
        EXPECT_FALSE(shown(*screen, "grill-profile-settings-card"));
        // The screen goes first, because its view models work through repositories over this
        // database. The close then ends before the temporary folder is removed at the end of the
        // round.
        screen.reset();
        runTask(database->close());
    }
}

// The save error, made at the first failure, stands under the note and is
// the page's first Tab stop: right after the controls before the page.
TEST_F(SettingsScreenTest, TheSaveErrorTakesItsPlaceOnThePageAndForTab)
{
    _settings = std::make_shared<AppSettingsViewModel>(_store, AppPreferences{}, std::nullopt);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("before"), &window);
    layout->addWidget(before);
    // Made without a parent: adding it to the layout gives it to the window, which deletes it.
    auto *screen = new SettingsScreen(settingsScreenModels(_settings));
    layout->addWidget(screen);
    window.resize(1000, 900);
    ASSERT_TRUE(giveKeyboardTo(&window));
    settle();

    QTest::mouseClick(screen->findChild<SegmentedButton *>(QStringLiteral("settings-language-segmented"))->segment(2),
                      Qt::LeftButton);
    // The error is made by this failure, long after the page and its cards, so its place in the
    // layout and in the Tab order has to be set at that moment.
    _store->finish(0, true);
    settle();
    auto *error = screen->findChild<QWidget *>(QStringLiteral("preferences-save-error"));
    ASSERT_TRUE(error && error->isVisibleTo(&window));
    EXPECT_LT(screen->findChild<QLabel *>(QStringLiteral("settings-title"))->y(), error->y());
    EXPECT_LT(error->y(), screen->findChild<QWidget *>(QStringLiteral("account-settings-card"))->y());
    // Tab from the control before the page goes to Retry, and the next Tab
    // on into the cards below it.
    const QList<QWidget *> stops = tabStopsFrom(before, 2);
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops.first(), screen->findChild<QPushButton *>(QStringLiteral("preferences-save-retry")));
    // The error has one stop, Retry, so the second Tab has to leave it.
    EXPECT_FALSE(error->isAncestorOf(stops.last()));
    EXPECT_LT(error->y(), stops.last()->mapTo(screen, QPoint(0, 0)).y());
}

TEST_F(SettingsScreenTest, RelabelsInPlaceWhenTheLanguageChanges)
{
    auto screen = open();
    // The widgets are looked up once, before the change, and read again after it, so a page that
    // rebuilt itself would not pass.
    auto *title = screen->findChild<QLabel *>(QStringLiteral("settings-title"));
    auto *theme = screen->findChild<SegmentedButton *>(QStringLiteral("settings-theme-segmented"));
    ASSERT_EQ(title->text(), QStringLiteral("Profile and settings"));

    // The language is switched in the localization itself and not through the view model, so
    // nothing is saved and only the relabelling is seen.
    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    settle();

    EXPECT_EQ(title->text(), QStringLiteral("Profil és beállítások"));
    EXPECT_EQ(theme->segment(0)->label(), QStringLiteral("Rendszer"));
    EXPECT_EQ(theme->segment(1)->label(), QStringLiteral("Világos"));
    EXPECT_EQ(screen->findChild<SegmentedButton *>(QStringLiteral("settings-language-segmented"))->segment(1)->label(),
              QStringLiteral("Magyar"));
}

TEST_F(SettingsScreenTest, ANarrowPageStacksTheChoices)
{
    auto screen = open({QStringLiteral("en"), AppThemePreference::Light});
    screen->setTextScale(1.5);
    // At 420 wide the text scale decides, and 1.5 is too large for segments, so both choices
    // stack.
    screen->resize(420, 900);
    settle();

    auto *english = screen->findChild<ClickableWidget *>(QStringLiteral("settings-language-option-en"));
    auto *dark = screen->findChild<ClickableWidget *>(QStringLiteral("settings-theme-option-dark"));
    ASSERT_TRUE(english && dark);
    EXPECT_TRUE(english->isChecked());

    QTest::mouseClick(dark, Qt::LeftButton);
    EXPECT_EQ(_settings->themeMode(), ThemeMode::Dark);
    // The row follows the model at once, while the write of the new theme is still open.
    EXPECT_TRUE(dark->isChecked());
}

} // namespace

namespace {

// Exports for a page whose cards are only placed, never used.
class UnusedAccountExports final : public AccountExportCoordinator
{
public:
    QCoro::Task<AccountExportResult> create(AuthSession, bool, QString) override
    {
        // Should it be called after all, it answers at once as if the save had been dismissed.
        co_return AccountExportResult{AccountExportSaveStatus::Dismissed, QString()};
    }
};

// The cards of the page, top to bottom, and in the order Tab reaches the
// first control of each.
struct CardOrder
{
    // Object names of the visible cards, in layout order.
    QStringList onPage;
    // A card without a control that Tab can reach is missing here, so this list can be shorter
    // than the other.
    QStringList forTab;
};

// Reads the order in two independent ways: from the items of the page's layout, and from the stops
// a walk with Tab makes. The screen must be shown and its events settled before the call, or cards
// may still be missing.
CardOrder cardOrderOf(SettingsScreen &screen)
{
    CardOrder order;
    const QWidget *content = screen.findChild<QWidget *>(QStringLiteral("settings-content"));
    QList<const QWidget *> cards;
    for (int i = 0; i < content->layout()->count(); ++i) {
        // Null for a layout item that is a spacer or a nested layout, so it is checked before use.
        const QWidget *w = content->layout()->itemAt(i)->widget();
        if (w && w->isVisibleTo(&screen) && w->objectName().endsWith(QStringLiteral("-card"))) {
            cards << w;
            order.onPage << w->objectName();
        }
    }
    EXPECT_TRUE(giveKeyboardTo(&screen));
    for (QWidget *w : tabStopsFrom(&screen)) {
        for (const QWidget *card : cards) {
            // Only the first stop in a card adds its name. Stops in account, account, profile and
            // account would give account, profile.
            if (card->isAncestorOf(w) && !order.forTab.contains(card->objectName())) {
                order.forTab << card->objectName();
            }
        }
    }
    return order;
}

// However the page comes to show an account (a screen opened signed in, as
// after a restart; a sign-in on the open page; a sign-out and in again), its
// cards stand in one order on the page and for Tab.
TEST_F(SettingsScreenTest, TheSignedInCardsStandInOnePlaceHoweverThePageStarts)
{
    const QStringList expected{QStringLiteral("account-settings-card"), QStringLiteral("profile-settings-card"),
                               QStringLiteral("sync-devices-card"), QStringLiteral("account-export-settings-card"),
                               QStringLiteral("account-erasure-card")};
    const struct
    {
        const char *name;
        bool signedInAtOpen;
        bool signOutAndInAgain;
    } cases[] = {{"opened signed in", true, false},
                 {"signed in on the open page", false, false},
                 {"opened signed in, then out and in again", true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto gateway = std::make_shared<FakeAuthGateway>();
        if (c.signedInAtOpen) {
            // Set before the models are built, because building them runs the start of the account
            // model, which is how a restart finds its session.
            gateway->setSession(sessionOf(QStringLiteral("ada")));
        }
        SettingsViewModels models = accountCardModels(gateway);
        // The helper leaves the export card out, so it is added here: the order is checked with
        // all five account and device cards present.
        models.accountExport = std::make_unique<AccountExportViewModel>(std::make_shared<UnusedAccountExports>());
        SettingsScreen screen(std::move(models));
        screen.resize(1000, 900);
        screen.show();
        settle();
        if (!c.signedInAtOpen) {
            // The page is already open and laid out, so the new cards must be put between those
            // that stand there and not at the end.
            gateway->setSession(sessionOf(QStringLiteral("ada")));
            settle();
        }
        if (c.signOutAndInAgain) {
            // Signing out takes the account's cards off the page, and the second sign-in has to
            // bring them back to the same places.
            gateway->setSession(std::nullopt);
            settle();
            gateway->setSession(sessionOf(QStringLiteral("ada")));
            settle();
        }

        const CardOrder order = cardOrderOf(screen);
        // Joined into one string, so a wrong order shows both sequences in full when the check
        // fails.
        EXPECT_EQ(order.onPage.join(u' ').toStdString(), expected.join(u' ').toStdString());
        // The devices card has no control of its own to reach here.
        EXPECT_EQ(order.forTab.join(u' ').toStdString(),
                  "account-settings-card profile-settings-card account-export-settings-card account-erasure-card");
        // The page's title stays the first thing on it.
        EXPECT_EQ(screen.findChild<QWidget *>(QStringLiteral("settings-content"))->layout()->indexOf(
                      screen.findChild<QWidget *>(QStringLiteral("settings-title"))),
                  0);
    }
}

TEST_F(SettingsScreenTest, ShowsTheProfileAndErasureCardsAfterTheAccountCardOnlyWhileSignedIn)
{
    auto gateway = std::make_shared<FakeAuthGateway>();
    SettingsScreen screen(accountCardModels(gateway));
    screen.resize(1000, 900);
    screen.show();
    settle();
    // This check accepts a card that is hidden as well as one not made yet; the erasure card is
    // held to the stricter rule below.
    EXPECT_FALSE(shown(screen, "profile-settings-card"));
    // Signed out, the erasure card has nothing to show: it is made at sign-in.
    EXPECT_EQ(screen.findChild<QWidget *>(QStringLiteral("account-erasure-card")), nullptr);

    gateway->setSession(sessionOf(QStringLiteral("ada")));
    settle();

    ASSERT_TRUE(shown(screen, "profile-settings-card"));
    const QWidget *account = screen.findChild<QWidget *>(QStringLiteral("account-settings-card"));
    const QWidget *profile = screen.findChild<QWidget *>(QStringLiteral("profile-settings-card"));
    const QWidget *devices = screen.findChild<QWidget *>(QStringLiteral("sync-devices-card"));
    // The cards share one parent, so their y positions can be compared directly.
    EXPECT_LT(account->y(), profile->y());
    const QWidget *erasure = screen.findChild<QWidget *>(QStringLiteral("account-erasure-card"));
    ASSERT_TRUE(shown(screen, "account-erasure-card"));
    // Erasure comes last of the account cards, after the devices card.
    EXPECT_LT(profile->y(), devices->y());
    EXPECT_LT(devices->y(), erasure->y());
    EXPECT_TRUE(screen.findChild<QWidget *>(QStringLiteral("profile-display-name"))->isVisibleTo(&screen));
    // Tab reaches its button after the controls above the devices card
    // (which has none of its own to reach), before the language choice
    // below them.
    const QWidget *language = screen.findChild<QWidget *>(QStringLiteral("settings-language-segmented"));
    ASSERT_TRUE(giveKeyboardTo(&screen));
    QStringList order;
    // Each stop is reduced to the part of the page it lies in, and neighbouring stops in the same
    // part count once. Stops of above, above, erasure, language read "above erasure language".
    for (QWidget *w : tabStopsFrom(&screen)) {
        // The order of the questions matters: a stop is first matched to the card that contains
        // it, and only then judged by its position. Stops that match nothing give an empty name
        // and are left out.
        const QString part = devices->isAncestorOf(w)    ? QStringLiteral("devices")
                             : erasure->isAncestorOf(w)  ? QStringLiteral("erasure")
                             : language->isAncestorOf(w) ? QStringLiteral("language")
                             : standsAbove(w, devices)   ? QStringLiteral("above")
                                                         : QString();
        if (!part.isEmpty() && (order.isEmpty() || order.last() != part)) {
            order << part;
        }
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), "above erasure language");

    gateway->setSession(std::nullopt);
    settle();
    // After signing out, the cards may be hidden or gone; either way a person must not see them.
    EXPECT_FALSE(shown(screen, "profile-settings-card"));
    EXPECT_FALSE(shown(screen, "account-erasure-card"));
}

} // namespace
