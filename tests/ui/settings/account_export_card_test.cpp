/*
 * Tests the account export from four sides: how the view model sorts failures into kinds, what the
 * settings card shows, where the card stands on the settings screen, and how the file saver
 * writes. The first three run over a fake coordinator that records each call, can be held at a
 * gate and then returns a set result or throws a set failure. The saver tests use real files in a
 * temporary folder, with a coroutine in place of the save dialog. Language is application-wide
 * state, so tests that depend on it set it first.
 */
#include "ui/settings/widgets/account_export_settings_card.h"

#include "data/services/account_export/account_export_server_api.h"
#include "data/services/account_export/account_export_sync_preflight.h"
#include "data/services/account_export/device_account_export_exception.h"
#include "data/services/auth/auth_gateway.h"
#include "fake_preferences_store.h"
#include "l10n/app_localizations.h"
#include "settings_screen_models.h"
#include "settle.h"
#include "support/utf8.h"
#include "ui/settings/settings_screen.h"
#include "ui/settings/texts/account_export_texts.h"
#include "ui/settings/view_models/account_export_view_model.h"
#include "ui/settings/view_models/app_settings_view_model.h"
#include "ui/settings/view_models/auth_view_model.h"
#include "ui/settings/widgets/native_account_export_file_saver.h"

#include "support/fake_auth_gateway.h"
#include "support/gate.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include <QCoreApplication>
#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

namespace t = texts::account_export;

// Ends each export with the set result or failure, after its gate.
class FakeAccountExportCoordinator final : public AccountExportCoordinator
{
public:
    // The call is recorded before the gate, so a test can see one that is still waiting. An entry
    // is the kind, the subject and the language, as in "complete ada en".
    QCoro::Task<AccountExportResult> create(AuthSession session, bool includeServerComponent, QString uiLocale) override
    {
        calls << (includeServerComponent ? s("complete ") : s("offline ")) + session.subject + u' ' + uiLocale;
        co_await gate.passed();
        // Looked at only after the gate, so a failure set while the export waits still counts. It
        // takes precedence over result.
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return result;
    }

    Gate gate;
    QStringList calls;
    AccountExportResult result{AccountExportSaveStatus::Saved, s("complete")};
    // Null lets the export succeed. A set failure stays for later calls until the test replaces
    // it.
    std::exception_ptr failure;
};

// Which kind each failure of an export becomes, for a complete and an offline export.
TEST(AccountExportViewModel, EachFailureBecomesItsKind)
{
    using Kind = AccountExportFailureKind;
    using Reason = AccountExportServerFailureReason;
    struct Case
    {
        const char *name;
        std::exception_ptr error;
        Kind complete;
        Kind offline;
    };
    // The text is the same for each reason, so only the reason can decide the kind.
    const auto server = [](Reason reason) {
        return std::make_exception_ptr(AccountExportServerException(reason, s("x")));
    };
    // The two expected kinds differ only in the last two rows: a cancelled step-up and an
    // unrecognised error are Authorization for a complete export but Failed for an offline one.
    const Case cases[] = {
        {"account changed", std::make_exception_ptr(AccountExportAccountChanged()), Kind::AccountChanged,
         Kind::AccountChanged},
        {"server: account changed", server(Reason::AccountChanged), Kind::AccountChanged, Kind::AccountChanged},
        {"server: unavailable", server(Reason::Unavailable), Kind::Unavailable, Kind::Unavailable},
        {"server: rate limited", server(Reason::RateLimited), Kind::Unavailable, Kind::Unavailable},
        {"server: unauthenticated", server(Reason::Unauthenticated), Kind::Authorization, Kind::Authorization},
        {"server: forbidden", server(Reason::Forbidden), Kind::Authorization, Kind::Authorization},
        {"server: protocol", server(Reason::Protocol), Kind::Failed, Kind::Failed},
        {"device part", std::make_exception_ptr(DeviceAccountExportException(s("x"))), Kind::Failed, Kind::Failed},
        {"saving", std::make_exception_ptr(AccountExportFileSaveException()), Kind::Failed, Kind::Failed},
        {"cancelled step-up", std::make_exception_ptr(AccountExportAuthorizationFailed(s("cancelled"))),
         Kind::Authorization, Kind::Failed},
        {"anything else", std::make_exception_ptr(std::runtime_error("x")), Kind::Authorization, Kind::Failed},
    };
    // One view model serves all cases, so each export starts with the failure of the one before
    // still in place and has to replace it.
    const auto coordinator = std::make_shared<FakeAccountExportCoordinator>();
    AccountExportViewModel viewModel(coordinator);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake keeps this, so the complete and the offline export below end in the same
        // exception.
        coordinator->failure = c.error;

        runTask(viewModel.createComplete(sessionOf(s("ada")), s("en")));
        EXPECT_EQ(viewModel.status(), AccountExportStatus::Failed);
        EXPECT_EQ(viewModel.failure(), c.complete);

        runTask(viewModel.createOffline(sessionOf(s("ada"))));
        EXPECT_EQ(viewModel.failure(), c.offline);
    }
}

class AccountExportCardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This language is the "en" that shows up in the recorded calls of complete exports.
        prepareUiForTest(s("en"));
        card.resize(700, 600);
        card.show();
        settleWithDeletes();
    }

    // Clicks the button with this object name and lets the resulting work settle, so with an open
    // gate the export has ended on return. A disabled button ignores the click.
    void tap(const char *key)
    {
        auto *button = card.findChild<QPushButton *>(s(key));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settleWithDeletes();
    }

    // Empty stands for no label as well as for a hidden one. isVisibleTo asks whether the label
    // would show if the card did, so the state of the window itself does not matter.
    QString status() const
    {
        const auto *label = card.findChild<QLabel *>(s("account-export-status"));
        return label && label->isVisibleTo(&card) ? label->text() : QString();
    }

    // Reads the dynamic property "failed" of the panel rather than its painted colours; an unset
    // property counts as false. The panel must already exist.
    bool panelInErrorColours() const
    {
        return card.findChild<QWidget *>(s("account-export-status-panel"))->property("failed").toBool();
    }

    bool enabled(const char *key) const { return card.findChild<QPushButton *>(s(key))->isEnabled(); }

    std::shared_ptr<FakeAccountExportCoordinator> coordinator = std::make_shared<FakeAccountExportCoordinator>();
    AccountExportViewModel viewModel{coordinator};
    std::optional<AuthSession> session = sessionOf(s("ada"));
    // The order of these members matters: the view model is built from the coordinator and the
    // card from the view model's address, and the card is destroyed first. The card asks for the
    // session through the lambda, so it sees the value the member has at that moment.
    AccountExportSettingsCard card{&viewModel, [this] { return session; }};
};

TEST_F(AccountExportCardTest, ASecondTapWhileWorkingIsIgnored)
{
    // Holds the export at work until the gate opens below.
    coordinator->gate.close();
    EXPECT_TRUE(status().isEmpty()); // idle: no panel

    tap("account-export-complete");
    EXPECT_EQ(status(), localized(t::working));
    EXPECT_TRUE(card.findChild<QWidget *>(s("account-export-progress"))->isVisibleTo(&card));
    EXPECT_FALSE(enabled("account-export-complete"));
    EXPECT_FALSE(enabled("account-export-offline"));
    // Goes past the disabled buttons to test the view model's own guard. It must finish while the
    // gate is closed, which a call that reached the coordinator could not do.
    runTask(viewModel.createOffline(*session)); // ignored at once
    tap("account-export-complete");

    coordinator->gate.open();
    settleWithDeletes();
    // A single entry: neither the direct call nor the second tap started another export.
    EXPECT_EQ(coordinator->calls, QStringList{s("complete ada en")});
    EXPECT_EQ(viewModel.status(), AccountExportStatus::Saved);
    EXPECT_TRUE(enabled("account-export-complete"));
    EXPECT_FALSE(card.findChild<QWidget *>(s("account-export-progress"))->isVisibleTo(&card));
}

// The panel's text and colours for each way an export ends.
TEST_F(AccountExportCardTest, ThePanelTellsHowTheLastExportEnded)
{
    // The button picks the kind of export; text and error are what the panel must then show. The
    // result counts only where failure is null, since the fake throws before it returns one.
    struct Case
    {
        const char *name;
        const char *button;
        AccountExportResult result;
        std::exception_ptr failure;
        Tr text;
        bool error;
    };
    // The text for a saved archive follows the completeness in the result, not the button:
    // "complete with issues" taps the complete button and still expects savedIncomplete. A
    // cancelled step-up reads as authorization after a complete export and as a plain failure
    // after an offline one.
    const Case cases[] = {
        {"dismissed", "account-export-complete", {AccountExportSaveStatus::Dismissed, s("complete")}, nullptr,
         t::dismissed, false},
        {"complete", "account-export-complete", {AccountExportSaveStatus::Saved, s("complete")}, nullptr,
         t::savedComplete, false},
        {"offline", "account-export-offline", {AccountExportSaveStatus::Saved, s("incomplete")}, nullptr,
         t::savedIncomplete, false},
        {"complete with issues", "account-export-complete", {AccountExportSaveStatus::Saved, s("incomplete")},
         nullptr, t::savedIncomplete, false},
        {"cancelled step-up, complete", "account-export-complete", {},
         std::make_exception_ptr(AccountExportAuthorizationFailed(s("cancelled"))), t::authorization, true},
        {"same error, offline", "account-export-offline", {},
         std::make_exception_ptr(AccountExportAuthorizationFailed(s("cancelled"))), t::failed, true},
        {"rate limited", "account-export-complete", {},
         std::make_exception_ptr(
             AccountExportServerException(AccountExportServerFailureReason::RateLimited, s("Slow down."))),
         t::unavailable, true},
        {"account changed", "account-export-offline", {}, std::make_exception_ptr(AccountExportAccountChanged()),
         t::accountChanged, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both are set for every case, because the fake keeps its values from one call to the
        // next.
        coordinator->result = c.result;
        coordinator->failure = c.failure;

        tap(c.button);

        EXPECT_EQ(status(), localized(c.text));
        EXPECT_EQ(panelInErrorColours(), c.error);
        // Once an export has ended, exactly one of failure and lastResult is set. The failing
        // cases follow the successful ones on the same view model, so a result left from an
        // earlier case would show here.
        EXPECT_EQ(viewModel.failure().has_value(), c.error);
        EXPECT_EQ(viewModel.lastResult().has_value(), !c.error);
    }
}

TEST_F(AccountExportCardTest, TheCardSpeaksHungarian)
{
    coordinator->result = {AccountExportSaveStatus::Dismissed, s("complete")};
    // The export ends while the interface is still English, so the switch below has to translate a
    // message that is already on the panel.
    tap("account-export-complete");
    prepareUiForTest(s("hu"));
    settleWithDeletes();

    EXPECT_EQ(status(), s("Nem történt fájlmentés."));
    EXPECT_EQ(card.findChild<QPushButton *>(s("account-export-offline"))->text(), s("Inkább offline export készítése"));
    EXPECT_EQ(card.findChild<QLabel *>(s("account-export-title"))->text(), s("Saját fiókarchívum"));
    // The language outlives this fixture, so it is put back for whatever runs next in the process.
    prepareUiForTest(s("en"));
}

TEST(AccountExportSettingsPlacement, TheCardFollowsTheDevicesCardOnlyWhileSignedIn)
{
    prepareUiForTest(s("en"));
    auto store = std::make_shared<FakePreferencesStore>();
    auto gateway = std::make_shared<FakeAuthGateway>();
    auto auth = std::make_shared<AuthViewModel>(gateway);
    // No session has been set on the gateway yet, so the screen starts signed out.
    runTask(auth->initialize());
    SettingsViewModels models = settingsScreenModels(
        std::make_shared<AppSettingsViewModel>(store, AppPreferences{}, std::nullopt), auth, gateway);
    // The test keeps its own pointer, as the models are moved into the screen and the recorded
    // calls are read later.
    auto coordinator = std::make_shared<FakeAccountExportCoordinator>();
    models.accountExport = std::make_unique<AccountExportViewModel>(coordinator);
    SettingsScreen screen(std::move(models));
    screen.resize(1000, 1400);
    screen.show();
    settleWithDeletes();
    // Looks the card up anew each time and treats a missing card like a hidden one, so it works
    // before sign-in and after sign-out.
    const auto shownCard = [&screen] {
        const auto *card = screen.findChild<QWidget *>(s("account-export-settings-card"));
        return card && card->isVisibleTo(&screen);
    };
    EXPECT_FALSE(shownCard());

    // The session changes while the screen is open; the card has to appear without the screen
    // being built again.
    gateway->setSession(sessionOf(s("ada")));
    settleWithDeletes();
    ASSERT_TRUE(shownCard());
    const auto *card = screen.findChild<QWidget *>(s("account-export-settings-card"));
    const auto *devices = screen.findChild<QWidget *>(s("sync-devices-card"));
    // y is measured inside the parent widget, so this comparison relies on both cards having the
    // same parent.
    EXPECT_LT(devices->y(), card->y());
    // Tab reaches the card's controls after those above the devices card
    // (which has none of its own to reach here), before the language choice
    // below them.
    const auto inLanguageChoice = [](const QWidget *w) {
        // Climbs through the ancestors, because a tab stop may be an inner part of the language
        // control whose own name lacks the prefix.
        for (; w; w = w->parentWidget()) {
            if (w->objectName().startsWith(s("settings-language"))) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(giveKeyboardTo(&screen));
    QStringList order;
    for (QWidget *w : tabStopsFrom(&screen)) {
        // The first match wins, so a widget inside one of the cards is never judged by its
        // position. Widgets that match nothing give an empty string and are left out.
        const QString part = devices->isAncestorOf(w)  ? s("devices")
                             : card->isAncestorOf(w)   ? s("export")
                             : inLanguageChoice(w)     ? s("language")
                             : standsAbove(w, devices) ? s("above")
                                                       : QString();
        // Neighbouring stops in the same part are folded into one, so the number of controls does
        // not matter: above, above, export, export, language becomes "above export language". A
        // part that came back later would be listed again and fail the comparison.
        if (!part.isEmpty() && (order.isEmpty() || order.last() != part)) {
            order << part;
        }
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), "above export language");
    QTest::mouseClick(card->findChild<QPushButton *>(s("account-export-offline")), Qt::LeftButton);
    settleWithDeletes();
    // createOffline is given no language, so the entry ends with the space that stands before it.
    EXPECT_EQ(coordinator->calls, QStringList{s("offline ada ")});

    gateway->setSession(std::nullopt);
    settleWithDeletes();
    EXPECT_FALSE(shownCard());
    store->finishPending();
}

// An archive of the given bytes, written in pieces as the export writes its own.
AccountExportArchiveWriter writingArchive(QByteArray bytes)
{
    // The bytes are moved into the closure, so the writer owns them and stays usable after this
    // function returns.
    return [bytes = std::move(bytes)](QIODevice &out) {
        // Steps of 64 KiB: the 1 MiB archive below takes 16 writes, while "PK new" takes one, as
        // mid stops at the end of the data. No bytes means no write.
        for (qsizetype at = 0; at < bytes.size(); at += 64 * 1024) {
            // QIODevice reports a failed write as -1; the exception is how this writer passes that
            // on to the saver.
            if (out.write(bytes.mid(at, 64 * 1024)) < 0) {
                throw StateError(QStringLiteral("short write"));
            }
        }
    };
}

// The file saver writes the whole archive or leaves what was there.
class AccountExportFileSaverTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(s(name)); }

    // The marker keeps a missing or unreadable file apart from an empty one.
    static QByteArray contentsOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    QStringList suggested;
};

TEST_F(AccountExportFileSaverTest, SavesTheWholeArchiveAtTheChosenPathReplacingAnEarlierFile)
{
    const QString chosen = path("archive.zip");
    QFile earlier(chosen);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    // Far longer than the 6 bytes that replace it, so writing over the file without cutting it
    // would leave a tail of "o" and fail the comparison.
    earlier.write(QByteArray(10000, 'o'));
    earlier.close();
    // Takes the place of the save dialog: it notes the suggested name and answers with the chosen
    // path.
    NativeAccountExportFileSaver saver([&](QString name) -> QCoro::Task<std::optional<QString>> {
        suggested << name;
        co_return chosen;
    });

    const AccountExportSaveResult result = runTask(saver.save(writingArchive("PK new"), s("pyrello-account-export.zip")));

    EXPECT_EQ(result.status, AccountExportSaveStatus::Saved);
    EXPECT_EQ(result.path, chosen);
    EXPECT_EQ(suggested, QStringList{s("pyrello-account-export.zip")});
    EXPECT_EQ(contentsOf(chosen), QByteArray("PK new"));
}

TEST_F(AccountExportFileSaverTest, ADismissedDialogWritesNothing)
{
    // An empty optional is the dialog's answer when no path was chosen.
    NativeAccountExportFileSaver saver([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });

    const AccountExportSaveResult result = runTask(saver.save(writingArchive("PK"), s("a.zip")));

    EXPECT_EQ(result.status, AccountExportSaveStatus::Dismissed);
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// A write that fails half-way (the file size limit of the process) leaves the
// earlier file whole and no partial file beside it; so does a folder that is
// not there, and a failing dialog.
TEST_F(AccountExportFileSaverTest, AFailedWriteLeavesTheEarlierFileAndNoPartialArchive)
{
    const QString chosen = path("archive.zip");
    QFile earlier(chosen);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier archive");
    earlier.close();
    NativeAccountExportFileSaver saver([&](QString) -> QCoro::Task<std::optional<QString>> { co_return chosen; });

    // The limit holds for the whole process, so the present value is kept and put back right after
    // the save.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an ordinary error that the saver can handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit goes down; an unprivileged process could not raise the hard one again.
    // 4096 bytes are far below the 1 MiB archive, so the write breaks off part of the way.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    // The outcome is only noted here and checked after the limit is lifted, since anything else
    // the process writes to a file falls under the limit too.
    try {
        runTask(saver.save(writingArchive(QByteArray(1 << 20, 'z')), s("archive.zip")));
    } catch (const AccountExportFileSaveException &) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(failed);
    EXPECT_EQ(contentsOf(chosen), QByteArray("earlier archive"));
    // Hidden files are listed as well, so a temporary file left under a dotted name would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{s("archive.zip")});

    // The folder "missing" is never created, so there is nowhere to put the file.
    NativeAccountExportFileSaver nowhere(
        [&](QString) -> QCoro::Task<std::optional<QString>> { co_return path("missing/archive.zip"); });
    expectThrows<AccountExportFileSaveException>(nowhere.save(writingArchive("PK"), s("a.zip")));
    NativeAccountExportFileSaver broken([](QString) -> QCoro::Task<std::optional<QString>> {
        throw StateError(s("no dialog"));
        // Never reached, but it makes the lambda a coroutine: the exception is then stored in the
        // task and thrown when that is awaited, not out of the call itself.
        co_return std::nullopt;
    });
    expectThrows<AccountExportFileSaveException>(broken.save(writingArchive("PK"), s("a.zip")));
}

} // namespace
