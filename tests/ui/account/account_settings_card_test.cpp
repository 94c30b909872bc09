#include "ui/settings/widgets/account_settings_card.h"

#include "core/async.h"
#include "l10n/app_localizations.h"
#include "ui/settings/view_models/auth_view_model.h"

#include "support/fake_auth_gateway.h"
#include "support/gate.h"
#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include "ui/core/widgets/centred_column.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QString signedOutText =
    QStringLiteral("Sign in to keep your profile and favorites synchronized across devices.");
const QString inProgressText = QStringLiteral("Secure sign-in is in progress…");

class AccountSettingsCardTest : public ::testing::Test
{
protected:
    // Two tests switch the shared Localization to Hungarian, so each test asks for English again
    // before it compares texts.
    void SetUp() override { prepareUiForTest(QStringLiteral("en")); }

    // The model comes first because the card takes a raw pointer to it. Calling this again within
    // a test replaces both, giving a fresh card on whatever the gateway holds by then.
    void open(std::shared_ptr<AuthGateway> gateway)
    {
        _model = std::make_unique<AuthViewModel>(std::move(gateway));
        _card = std::make_unique<AccountSettingsCard>(_model.get());
        _card->resize(700, 240);
        _card->show();
    }

    QString statusText() const { return _card->findChild<QLabel *>(QStringLiteral("account-status"))->text(); }

    // The action buttons shown, by key.
    QStringList buttons() const
    {
        // Shown keys come out in the order of the array below, so a comparison with a one-entry
        // list also proves that the other two buttons are hidden. Each button must exist even
        // while hidden, because the findChild result is used without a null check.
        QStringList shown;
        for (const char *key : {"account-sign-in", "account-sign-out", "account-retry"}) {
            if (_card->findChild<QPushButton *>(QLatin1String(key))->isVisibleTo(_card.get())) {
                shown << QLatin1String(key);
            }
        }
        return shown;
    }

    QPushButton *button(const char *key) const { return _card->findChild<QPushButton *>(QLatin1String(key)); }

    bool progressShown() const
    {
        return _card->findChild<QWidget *>(QStringLiteral("account-progress"))->isVisibleTo(_card.get());
    }

    // Members are destroyed in reverse order, so the card goes before the model it points to.
    std::shared_ptr<FakeAuthGateway> _gateway = std::make_shared<FakeAuthGateway>();
    std::unique_ptr<AuthViewModel> _model;
    std::unique_ptr<AccountSettingsCard> _card;
};

TEST_F(AccountSettingsCardTest, ABuildWithoutAccountsShowsItsTextAndNoButton)
{
    open(std::make_shared<DisabledAuthGateway>());
    runTask(_model->initialize());

    EXPECT_EQ(statusText(), QStringLiteral("Sign-in has not been configured for this build yet."));
    EXPECT_TRUE(buttons().isEmpty());
    EXPECT_FALSE(progressShown());

    // Nothing in the model changes here: the language switch alone has to renew both the status
    // and the title. Posted events are delivered first, for updates that travel through the event
    // queue.
    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(statusText(), QStringLiteral("A bejelentkezés ehhez a buildhez még nincs konfigurálva."));
    EXPECT_EQ(_card->findChild<QLabel *>(QStringLiteral("account-title"))->text(),
              QStringLiteral("Fiók és szinkronizálás"));
}

TEST_F(AccountSettingsCardTest, ARestoredSessionGoesFromInProgressStraightToSignedIn)
{
    Gate initializing;
    initializing.close();
    _gateway->setInitializeGate(&initializing);
    AuthSession restored = sessionOf(QStringLiteral("subject-1"));
    restored.displayName = QStringLiteral("Kovács Anna");
    _gateway->setRestoredSession(restored);
    open(_gateway);
    // Collects the status text at each changed signal. The single entry expected below means that
    // neither the start of initialization nor a passing signed-out state may emit one of its own.
    QStringList texts;
    QObject::connect(_model.get(), &AuthViewModel::changed, _card.get(), [&] { texts << statusText(); });

    // Started with detach, since the gate is still closed and the state has to be read while the
    // task is pending.
    detach(_model->initialize());
    EXPECT_EQ(statusText(), inProgressText);
    EXPECT_TRUE(progressShown());
    EXPECT_TRUE(buttons().isEmpty());
    initializing.open();
    spinEventLoop();

    EXPECT_EQ(texts, QStringList{QStringLiteral("Signed in as Kovács Anna")});
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("account-sign-out")});
    EXPECT_FALSE(progressShown());
}

TEST_F(AccountSettingsCardTest, TheSignedInLineNamesTheDisplayNameElseTheEmailElseTheSubject)
{
    // Each row drops one more source: with the name, "Anna" wins over the email; without it the
    // email is shown; with neither, the subject "subject-7" remains.
    const struct
    {
        std::optional<QString> name;
        std::optional<QString> email;
        const char *expected;
    } cases[] = {{QStringLiteral("Anna"), QStringLiteral("anna@example.org"), "Signed in as Anna"},
                 {std::nullopt, QStringLiteral("anna@example.org"), "Signed in as anna@example.org"},
                 {std::nullopt, std::nullopt, "Signed in as subject-7"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        AuthSession session = sessionOf(QStringLiteral("subject-7"));
        session.displayName = c.name;
        session.email = c.email;
        _gateway->setSession(session);
        open(_gateway);
        runTask(_model->initialize());

        EXPECT_EQ(statusText(), QString::fromUtf8(c.expected));
    }
}

TEST_F(AccountSettingsCardTest, SignInInTheInterfaceLanguageWithoutAUserEndsSignedOut)
{
    Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
    open(_gateway);
    runTask(_model->initialize());
    ASSERT_EQ(buttons(), QStringList{QStringLiteral("account-sign-in")});
    EXPECT_EQ(button("account-sign-in")->text(), QStringLiteral("Bejelentkezés"));

    // Holds the sign-in open after the click. No sign-in result is set on the gateway, so opening
    // the gate ends the attempt without a user.
    Gate browser;
    browser.close();
    _gateway->setSignInGate(&browser);
    QTest::mouseClick(button("account-sign-in"), Qt::LeftButton);
    EXPECT_EQ(statusText(), QStringLiteral("Biztonságos bejelentkezés folyamatban…"));
    EXPECT_TRUE(buttons().isEmpty());
    browser.open();
    spinEventLoop();

    EXPECT_EQ(_gateway->lastSignInLocale(), QStringLiteral("hu"));
    EXPECT_EQ(_model->status(), AuthStatus::SignedOut);
    EXPECT_EQ(statusText(),
              QStringLiteral("Jelentkezz be, hogy a profilod és a kedvenceid az eszközeid között is szinkronban maradjanak."));
    EXPECT_EQ(buttons(), QStringList{QStringLiteral("account-sign-in")});
}

TEST_F(AccountSettingsCardTest, AfterSigningInFromTheKeyboardFocusStaysInTheCard)
{
    // The card on a settings page, a text field (the grill's name) below it.
    _model = std::make_unique<AuthViewModel>(_gateway);
    // A local, so the card inside it is destroyed before the fixture's model. The fixture's _card
    // stays null in this test, which rules out helpers such as buttons() and statusText().
    QWidget screen;
    const PageScaffold page = makeFramedPageScaffold(&screen, QStringLiteral("settings-scroll"), 760);
    auto *card = new AccountSettingsCard(_model.get(), page.column);
    page.layout->addWidget(card);
    auto *below = new QLineEdit(page.column);
    page.layout->addWidget(below);
    screen.resize(900, 700);
    screen.show();
    screen.activateWindow();
    // QApplication::focusWidget() reports focus in the active window, so the checks below mean
    // nothing until this one is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    runTask(_model->initialize());
    _gateway->setSignInResult(sessionOf(QStringLiteral("subject-1")));
    Gate browser;
    browser.close();
    _gateway->setSignInGate(&browser);

    // Focus starts in the field below, and Shift+Tab steps back from there to the sign-in button,
    // as a keyboard user would reach it.
    QTest::mouseClick(below, Qt::LeftButton);
    QTest::keyClick(below, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), card->findChild<QPushButton *>(QStringLiteral("account-sign-in")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    spinEventLoop();
    // When a focused widget is hidden or disabled, Qt passes focus to the next one in the tab
    // chain, which here could be the text field. Checked both during the sign-in and after it.
    EXPECT_NE(QApplication::focusWidget(), below);
    browser.open();
    spinEventLoop();

    ASSERT_EQ(_model->status(), AuthStatus::SignedIn);
    QWidget *focused = QApplication::focusWidget();
    EXPECT_NE(focused, below);
    // Focus may rest on the card itself or on anything inside it; having no focus widget at all
    // fails too.
    EXPECT_TRUE(focused == card || card->isAncestorOf(focused));
}

TEST_F(AccountSettingsCardTest, AFailedInitialisationOffersRetryWhichInitialisesAgain)
{
    _gateway->setInitializeFailure(QStringLiteral("discovery failed"));
    open(_gateway);
    runTask(_model->initialize());
    EXPECT_EQ(statusText(),
              QStringLiteral("The account service is unavailable right now. Offline recipes remain available."));
    ASSERT_EQ(buttons(), QStringList{QStringLiteral("account-retry")});

    // Set up after the first attempt has failed, so it holds back just the retry. Clearing the
    // failure lets that retry succeed, and with no session to restore it ends signed out.
    Gate initializing;
    initializing.close();
    _gateway->setInitializeGate(&initializing);
    _gateway->setInitializeFailure(std::nullopt);
    _card->setRevokingCurrentInstallation(true); // never disables retry
    QTest::mouseClick(button("account-retry"), Qt::LeftButton);
    EXPECT_EQ(statusText(), inProgressText);
    // One call from runTask above and one from the click.
    EXPECT_EQ(_gateway->initializeCount(), 2);
    initializing.open();
    spinEventLoop();

    EXPECT_EQ(statusText(), signedOutText);
}

TEST_F(AccountSettingsCardTest, SignInAndSignOutAreDisabledWhileThisInstallationIsRevoked)
{
    open(_gateway);
    runTask(_model->initialize());
    _card->setRevokingCurrentInstallation(true);
    EXPECT_FALSE(button("account-sign-in")->isEnabled());
    QTest::mouseClick(button("account-sign-in"), Qt::LeftButton);
    EXPECT_EQ(_gateway->signInCount(), 0);

    // The session changes under a live card, without another initialize: the sign-out button that
    // replaces sign-in must come up disabled as well, because the revocation is still running.
    _gateway->setSession(sessionOf(QStringLiteral("subject-1")));
    ASSERT_EQ(buttons(), QStringList{QStringLiteral("account-sign-out")});
    EXPECT_FALSE(button("account-sign-out")->isEnabled());

    _card->setRevokingCurrentInstallation(false);
    EXPECT_TRUE(button("account-sign-out")->isEnabled());
    QTest::mouseClick(button("account-sign-out"), Qt::LeftButton);
    // Read without spinning the event loop, so the sign-out has to complete within the click
    // itself.
    EXPECT_EQ(statusText(), signedOutText);
}

} // namespace
