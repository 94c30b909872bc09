/*
 * Drives the profile settings card through its line edit and buttons, with a view model over fakes
 * behind it, and checks texts, tone, visibility and enabled state. open() builds model and card
 * and runs initialize() to its end, so a test arranges the starting state in the fixture before it
 * and changes failures or gates after it. Widgets are found by object name. A click only starts
 * the work, so spinEventLoop() has to run before the results are checked. Tests that loop over
 * cases drop the card before the model it points to.
 */
#include "ui/settings/widgets/profile_settings_card.h"

#include "l10n/app_localizations.h"
#include "ui/core/widgets/message_bar.h"

#include "profile_fixture.h"

#include "support/task_helpers.h"
#include "support/ui_test_setup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ProfileSettingsCardTest : public ::testing::Test
{
protected:
    void SetUp() override { prepareUiForTest(QStringLiteral("en")); }

    // The card is built and shown before the model is initialized, so the loaded profile has to
    // reach it through the model's changes and not through its constructor.
    void open()
    {
        model = f.make();
        card = std::make_unique<ProfileSettingsCard>(model.get());
        card->resize(700, 420);
        card->show();
        runTask(model->initialize());
    }

    // The key must be the object name of an existing child of type T. findChild() gives null
    // otherwise, and the helpers below use the result directly.
    template<typename T = QWidget>
    T *child(const char *key) const
    {
        return card->findChild<T *>(QLatin1String(key));
    }

    // Asks whether the widget would show if the card did, so the answer does not depend on the
    // state of the card's own window.
    bool shown(const char *key) const { return child(key)->isVisibleTo(card.get()); }
    QLineEdit *field() const { return child<QLineEdit>("profile-display-name"); }
    QString status() const
    {
        // A hidden label reads as empty text, which is how the ready case below expects no
        // message.
        auto *label = child<QLabel>("profile-status");
        return label->isVisibleTo(card.get()) ? label->text() : QString();
    }
    QString statusTone() const { return child("profile-status")->property("textTone").toString(); }

    ProfileFixture f;
    // Stands between the fixture and the card on purpose: members are destroyed in reverse order,
    // so the card goes before the model whose bare pointer it was given.
    std::unique_ptr<ProfileViewModel> model;
    std::unique_ptr<ProfileSettingsCard> card;
};

TEST_F(ProfileSettingsCardTest, TypingIsNeverResetButAChangedProfileIs)
{
    // Fetch and push both fail, so the model starts from the cached name and the save further down
    // stays queued.
    f.api->failure = std::make_exception_ptr(ProfileUnavailable(QStringLiteral("down")));
    f.sync->failure = f.api->failure;
    f.cache(QStringLiteral("Ada"), 2);
    open();
    ASSERT_EQ(field()->text(), QStringLiteral("Ada"));

    field()->setFocus();
    // Puts the cursor behind "Ada" without selecting anything, so the typed text is appended and
    // does not replace the name.
    field()->end(false);
    QTest::keyClicks(field(), QStringLiteral(" Lovelace"));
    Q_EMIT model->changed(); // the card refreshes without a new profile
    EXPECT_EQ(field()->text(), QStringLiteral("Ada Lovelace"));

    QTest::keyClick(field(), Qt::Key_Return); // the done key saves; the push fails offline
    spinEventLoop();
    EXPECT_EQ(model->status(), ProfileStatus::Queued);
    EXPECT_EQ(status(), QStringLiteral("Your edit is safely queued on this device and will synchronize "
                                       "automatically when the network returns."));
    EXPECT_EQ(field()->text(), QStringLiteral("Ada Lovelace"));
    // After the save the field is edited again: the "!" is text that the model does not hold, and
    // a refresh without a new profile must leave it there.
    QTest::keyClicks(field(), QStringLiteral("!"));
    Q_EMIT model->changed();
    EXPECT_EQ(field()->text(), QStringLiteral("Ada Lovelace!"));

    // Back online, another device's name arrives with the refresh.
    f.api->failure = nullptr;
    f.sync->failure = nullptr;
    f.sync->conflictWith.reset();
    f.api->serverProfile = ProfileFixture::profileNamed(QStringLiteral("Countess"), 9);
    runTask(model->retry());
    // This time the profile itself changed, so its name replaces the text in the field, the
    // unsaved "!" included.
    EXPECT_EQ(field()->text(), QStringLiteral("Countess"));
    // The cursor ends up behind the new name: "Countess" has 8 characters, the same number the
    // counter shows.
    EXPECT_EQ(field()->cursorPosition(), 8);
    EXPECT_EQ(child<QLabel>("profile-display-name-counter")->text(), QStringLiteral("8/100"));
}

TEST_F(ProfileSettingsCardTest, ANameSetPast100CodePointsIsHeldAt100AndSavesWithoutTheLengthError)
{
    f.cache(QStringLiteral("Ada"), 2);
    open();
    field()->setText(QString(101, QLatin1Char('x')));
    // Text set by code is cut as well, so the save below hands the model a name of exactly 100
    // characters and no length error appears.
    EXPECT_EQ(field()->text(), QString(100, QLatin1Char('x')));
    EXPECT_EQ(child<QLabel>("profile-display-name-counter")->text(), QStringLiteral("100/100"));

    QTest::mouseClick(child<QPushButton>("profile-save"), Qt::LeftButton);
    spinEventLoop();

    EXPECT_FALSE(shown("profile-display-name-error"));
    EXPECT_EQ(f.shownName(*model), QString(100, QLatin1Char('x')));

    // Typing stops at 100 code points, a character outside the basic plane counting once.
    field()->clear();
    field()->setFocus();
    QTest::keyClicks(field(), QString(99, QLatin1Char('y')));
    // After 99 letters there is room for one more code point. The first emoji takes it, although
    // it is two UTF-16 units and the text is then 101 units long; the second emoji and the "z" are
    // turned away.
    field()->insert(QStringLiteral("\U0001F525\U0001F525"));
    QTest::keyClicks(field(), QStringLiteral("z"));
    EXPECT_EQ(field()->text(), QString(99, QLatin1Char('y')) + QStringLiteral("\U0001F525"));
}

TEST_F(ProfileSettingsCardTest, EachStatusShowsItsMessageToneAndControls)
{
    struct Case
    {
        const char *name;
        // Runs on a fresh fixture before open(), so it decides what initialize() finds.
        std::function<void(ProfileFixture &)> arrange;
        ProfileStatus status;
        QString english;
        QString hungarian;
        bool error;
        // Checked in both directions: the keys listed here must be shown, and the others in
        // allKeys must be hidden.
        QStringList shownKeys;
        // Compared only when the save button is among the shown keys; the failed case hides the
        // editor.
        bool editable;
    };
    // Makes only the API fail. With a cached profile the model ends in Offline; the last case uses
    // this without a cache and ends in Failed.
    const auto offline = [](ProfileFixture &f) {
        f.api->failure = std::make_exception_ptr(ProfileUnavailable(QStringLiteral("down")));
    };
    const QStringList editor{"profile-display-name", "profile-save"};
    const QList<Case> cases{
        {"ready", [](ProfileFixture &) {}, ProfileStatus::Ready, {}, {}, false, editor, true},
        {"offline",
         [&](ProfileFixture &f) {
             f.cache(QStringLiteral("Ada"));
             offline(f);
         },
         ProfileStatus::Offline,
         QStringLiteral("Showing the last profile saved on this device. Edits are stored locally and synchronized "
                        "later."),
         QStringLiteral("Az eszközre utoljára mentett profil látható. A módosítást helyben elmentjük, és később "
                        "szinkronizáljuk."),
         false, editor, true},
        {"queued",
         [&](ProfileFixture &f) {
             f.cache(QStringLiteral("Ada"));
             f.pend(QStringLiteral("Mine"));
             // Here the push fails and not the fetch, so the pending edit cannot leave the device
             // and the status stays Queued.
             f.sync->failure = std::make_exception_ptr(ProfileUnavailable(QStringLiteral("down")));
         },
         ProfileStatus::Queued,
         QStringLiteral("Your edit is safely queued on this device and will synchronize automatically when the "
                        "network returns."),
         QStringLiteral("A módosítás biztonságosan ezen az eszközön várakozik, és hálózatnál automatikusan "
                        "szinkronizálódik."),
         false, editor, true},
        {"forbidden",
         [](ProfileFixture &f) {
             f.cache(QStringLiteral("Ada"));
             f.api->failure = std::make_exception_ptr(ProfileForbidden(QStringLiteral("no"), 403));
         },
         ProfileStatus::Forbidden,
         QStringLiteral("This sign-in does not grant profile editing. Sign in again with profile access."),
         QStringLiteral("Ez a bejelentkezés nem ad profilírási jogosultságot. Jelentkezz be újra profilhozzáféréssel."),
         true, editor, false},
        {"conflict",
         [](ProfileFixture &f) {
             f.cache(QStringLiteral("Ada"));
             // The edit is stored as already needing a decision, so the model starts in Conflict
             // although no fake fails.
             f.pend(QStringLiteral("Mine"), true);
         },
         ProfileStatus::Conflict,
         QStringLiteral("The profile also changed on another device. Choose which name should be kept."),
         QStringLiteral("A profil közben egy másik eszközön is megváltozott. Válaszd ki, melyik név maradjon meg."),
         true, editor + QStringList{"profile-use-server", "profile-keep-local"}, false},
        {"failed", offline, ProfileStatus::Failed, QStringLiteral("The profile cannot be loaded safely right now."),
         QStringLiteral("A profil most nem tölthető be biztonságosan."), true, {"profile-retry"}, false},
    };
    const QStringList allKeys{"profile-display-name", "profile-save", "profile-use-server", "profile-keep-local",
                              "profile-retry"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended in Hungarian, so the language goes back to English before the next
        // card is built.
        prepareUiForTest(QStringLiteral("en"));
        // New fakes for each case, so no failure, cached profile or pending edit carries over.
        f = ProfileFixture();
        c.arrange(f);
        open();

        ASSERT_EQ(model->status(), c.status);
        EXPECT_EQ(status(), c.english);
        EXPECT_EQ(statusTone(), c.error ? QStringLiteral("error") : QStringLiteral("variant"));
        for (const QString &key : allKeys) {
            EXPECT_EQ(shown(key.toLatin1().constData()), c.shownKeys.contains(key)) << key.toStdString();
        }
        if (c.shownKeys.contains("profile-save")) {
            EXPECT_EQ(field()->isEnabled(), c.editable);
            EXPECT_EQ(child("profile-save")->isEnabled(), c.editable);
        }
        // Switches the language under the open card: the message has to be translated in place,
        // without a new card or another load. The posted events are delivered first so that the
        // card can react.
        Localization::instance().setLocale(AppLocale(QStringLiteral("hu")));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(status(), c.hungarian);
        // The card goes first, since it points to the model.
        card.reset();
        model.reset();
    }
}

TEST_F(ProfileSettingsCardTest, TheConflictButtonsSettleItEitherWay)
{
    for (const bool keepMine : {true, false}) {
        SCOPED_TRACE(keepMine ? "keep mine" : "use the other device's");
        f = ProfileFixture();
        f.cache(QStringLiteral("Cached"), 2);
        f.pend(QStringLiteral("Mine"), true);
        // Only the cached profile moves on. The edit still expects version 2 while the cache is at
        // version 6, as after a change on another device.
        f.cache(QStringLiteral("Theirs"), 6);
        open();
        // While the conflict is open, the field shows the user's own edit and not the other
        // device's name.
        ASSERT_EQ(field()->text(), QStringLiteral("Mine"));

        QTest::mouseClick(child<QPushButton>(keepMine ? "profile-keep-local" : "profile-use-server"), Qt::LeftButton);
        spinEventLoop();

        EXPECT_EQ(model->status(), ProfileStatus::Ready);
        EXPECT_EQ(field()->text(), keepMine ? QStringLiteral("Mine") : QStringLiteral("Theirs"));
        EXPECT_TRUE(field()->isEnabled());
        EXPECT_FALSE(shown("profile-use-server"));
        EXPECT_FALSE(shown("profile-keep-local"));
        // Keeping the own name sends it once more; taking the other one drops the edit without a
        // push.
        EXPECT_EQ(f.sync->pushed.size(), keepMine ? 1 : 0);
        card.reset();
        model.reset();
    }
}

// A name saved or a conflict settled while the store refuses to write: the
// card says so, and the edit stays in the field.
TEST_F(ProfileSettingsCardTest, AnEditTheStoreRefusesShowsItsMessage)
{
    const struct
    {
        const char *button;
        bool conflict;
    } cases[] = {{"profile-save", false}, {"profile-keep-local", true}, {"profile-use-server", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        f = ProfileFixture();
        f.cache(QStringLiteral("Cached"), 2);
        // The save button needs a profile that can be edited, the other two an open conflict, so
        // the starting state depends on the button.
        if (c.conflict) {
            f.pend(QStringLiteral("Mine"), true);
            f.cache(QStringLiteral("Theirs"), 6);
        }
        open();
        // In a conflict the field is disabled for the user, but setText() still changes it, so all
        // three cases can follow the same text.
        field()->setText(QStringLiteral("Grace"));
        // Set only after open(), so the profile loads normally and the refusal meets the write
        // that the button starts.
        f.store->failure = std::make_exception_ptr(StateError(QStringLiteral("disk full")));

        QTest::mouseClick(child<QPushButton>(c.button), Qt::LeftButton);
        spinEventLoop();

        EXPECT_EQ(model->failure(), (Failure{FailureKind::State, QStringLiteral("disk full")}));
        MessageBar *bar = MessageBar::current(card.get());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), QStringLiteral("Your name could not be stored on this device. Try again."));
        // The refused write must not put the stored name back, or the user would have to type the
        // edit again.
        EXPECT_EQ(field()->text(), QStringLiteral("Grace"));
        card.reset();
        model.reset();
    }
}

TEST_F(ProfileSettingsCardTest, SaveReadsSavingWhileThePushRuns)
{
    f.cache(QStringLiteral("Ada"), 2);
    open();
    // Closed after open(), so initialization is already through and only the push of this save
    // waits. That holds the card in its saving state long enough to look at it.
    f.sync->gate.close();
    field()->setText(QStringLiteral("Grace"));

    QTest::mouseClick(child<QPushButton>("profile-save"), Qt::LeftButton);
    spinEventLoop();

    EXPECT_EQ(child<QPushButton>("profile-save")->text(), QStringLiteral("Saving…"));
    EXPECT_FALSE(child("profile-save")->isEnabled());
    EXPECT_FALSE(field()->isEnabled());
    // Lets the waiting push finish; after another turn of the event loop the button has its usual
    // text again.
    f.sync->gate.open();
    spinEventLoop();
    EXPECT_EQ(child<QPushButton>("profile-save")->text(), QStringLiteral("Save name"));
    EXPECT_EQ(model->status(), ProfileStatus::Ready);
}

} // namespace
